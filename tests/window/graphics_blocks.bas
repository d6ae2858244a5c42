' Graphics GET and PUT keep a block of pixels in an array. Each round trip is read back
' with POINT; the results go to the file named on the command line.
DEFINT A-Z
SCREEN 13
OPEN COMMAND$ FOR OUTPUT AS #1
ON ERROR GOTO report
DIM sprite(1 TO 20), grid(0 TO 3, 0 TO 9), small(3)
PSET (1, 1), 4: PSET (2, 1), 9: LINE (1, 2)-(3, 3), 14, BF
GET (1, 1)-(3, 3), sprite
PRINT #1, "block"; sprite(1); sprite(2); sprite(3); sprite(8)
PUT (100, 50), sprite, PSET
PRINT #1, "pset"; POINT(100, 50); POINT(101, 50); POINT(102, 50); POINT(102, 52)
PUT (100, 50), sprite
PRINT #1, "xor"; POINT(100, 50); POINT(101, 50); POINT(102, 52)
PUT (100, 50), sprite, XOR
PRINT #1, "xor again"; POINT(100, 50); POINT(101, 50); POINT(102, 52)
LINE (200, 100)-(202, 102), 3, BF
PUT (200, 100), sprite, AND
PRINT #1, "and"; POINT(200, 100); POINT(201, 100); POINT(202, 102)
LINE (200, 100)-(202, 102), 3, BF
PUT (200, 100), sprite, OR
PRINT #1, "or"; POINT(200, 100); POINT(201, 100); POINT(202, 102)
PUT (210, 100), sprite, PRESET
PRINT #1, "preset"; POINT(210, 100); POINT(211, 100)
PSET (20, 20), 0
PUT STEP(5, 5), sprite, PSET
PRINT #1, "step"; POINT(25, 25); POINT(26, 25); POINT(24, 25)
PSET (1, 1)
GET STEP(0, 0)-STEP(1, 0), small
PRINT #1, "get step"; small(0); small(1)
GET (1, 1)-(3, 3), grid(1, 0)
PRINT #1, "element"; grid(0, 9); grid(1, 0); grid(1, 1)
PUT (150, 20), grid(1, 0), PSET
PRINT #1, "from element"; POINT(150, 20); POINT(151, 20); POINT(152, 22)
GET (1, 1)-(3, 3), undimmed
PRINT #1, "undimmed"; UBOUND(undimmed); undimmed(0)
GET (0, 0)-(9, 9), small
GET (1, 1)-(3, 3), sprite(21)
GET (0, 0)-(400, 10), sprite
PUT (318, 0), sprite, PSET
PRINT #1, "done"
CLOSE #1
END
report:
PRINT #1, "line"; ERL; "error"; ERR
RESUME NEXT
