' STRING * n keeps its length in arrays, STATIC locals and records: values are cut or padded
' with spaces, whether assigned, read by INPUT, changed by MID$, swapped or set by a SUB.
' STATIC arrays keep their elements from call to call, beside the locals of later calls.
TYPE entry
  tag AS STRING * 4
  n AS INTEGER
END TYPE
DIM SHARED names(1 TO 3) AS STRING * 4
DIM grid(1, 1) AS STRING * 2, e AS entry, spare AS STRING * 6
names(1) = "ab": names(2) = "abcdefg"
PRINT "["; names(1); "]["; names(2); "]["; names(3); "]"; LEN(names(3))
grid(1, 0) = "xyz": PRINT "["; grid(1, 0); "]["; grid(0, 1); "]"
REDIM names(0 TO 1) AS STRING * 4
names(0) = "q": PRINT "["; names(0); "]"; LEN(names(1))
Fill names(1), "long text"
PRINT "["; names(1); "]"
Fill e.tag, "z"
PRINT "["; e.tag; "]"
Fill (e.tag), "copy"
PRINT "["; e.tag; "]"
INPUT e.tag, e.n: PRINT "["; e.tag; "]"; e.n
LINE INPUT e.tag: PRINT "["; e.tag; "]"
MID$(e.tag, 2) = "--------": PRINT "["; e.tag; "]"
spare = "swap": SWAP e.tag, spare
PRINT "["; e.tag; "]["; spare; "]"
CALL Count: CALL Count: CALL Count
CALL Keep: CALL Tally: CALL Keep: CALL Tally: CALL Keep
OPEN "fixed.dat" FOR RANDOM AS #1 LEN = 4
PUT #1, 1, names(0)
GET #1, 1, grid(0, 0)
PRINT "["; grid(0, 0); "]"
CLOSE #1: KILL "fixed.dat"
ERASE names: PRINT "erased"
SUB Count
  STATIC mark AS STRING * 3
  mark = RTRIM$(mark) + "*"
  PRINT "["; mark; "]"; LEN(mark)
END SUB
SUB Fill (s$, text$)
  s$ = text$
END SUB
SUB Keep STATIC
  DIM box(2) AS STRING * 3
  box(1) = RTRIM$(box(1)) + "+"
  PRINT "["; box(1); "]"
  IF RTRIM$(box(1)) = "++" THEN ERASE box
END SUB
SUB Tally
  STATIC seen(2) AS INTEGER
  DIM filler(50) AS DOUBLE
  seen(1) = seen(1) + 1
  FOR i = 0 TO 50: filler(i) = -1: NEXT
  PRINT seen(1)
END SUB
