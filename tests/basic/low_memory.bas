' Low memory through DEF SEG, PEEK and POKE; VARPTR$ references; KEY OFF and KEY n, text$;
' and the errors of values out of range.
DEF SEG = 0
POKE &H4F0, 77
POKE &H4F1, 200
PRINT PEEK(&H4F0); PEEK(&H4F1)
DEF SEG = &H40
PRINT PEEK(&HF0); PEEK(&HF1)
' VARPTR$: the type code, then the offset in the data segment of the value it refers to.
DEF SEG
n% = 513: big& = -2: a$ = "XYZ"
PRINT ASC(VARPTR$(n%)); LEN(VARPTR$(n%)); PEEK(CVI(MID$(VARPTR$(n%), 2)))
PRINT ASC(VARPTR$(big&)); PEEK(CVI(MID$(VARPTR$(big&), 2)) + 3)
PRINT ASC(VARPTR$(a$)); PEEK(CVI(MID$(VARPTR$(a$), 2)))
KEY OFF
KEY 1, "LIST" + CHR$(13)
KEY 30, ""
ON ERROR GOTO trap
POKE 1, 256
PRINT PEEK(70000)
DEF SEG = -40000
KEY 1, STRING$(16, "x")
KEY 40, "a"
DRAW "X" + VARPTR$(a$)
PRINT "done"
END
trap:
PRINT "error"; ERR; "in line"; ERL
RESUME NEXT
