' Sequential files: OPEN in both forms, PRINT #, WRITE #, INPUT #, LINE INPUT #, EOF, KILL.
OPEN "notes.txt" FOR OUTPUT AS #1
PRINT #1, "first line"
PRINT #1, 42; -7, "zone"
WRITE #1, "quoted, text", 3.5, -2
CLOSE #1
OPEN "A", #2, "notes.txt"
PRINT #2, "appended"
CLOSE
OPEN "notes.txt" FOR INPUT AS #1
LINE INPUT #1, a$
PRINT "["; a$; "]"
INPUT #1, x, y, z$
PRINT x; y; "["; z$; "]"
INPUT #1, q$, r, s%
PRINT "["; q$; "]"; r; s%
DO WHILE NOT EOF(1)
  LINE INPUT #1, l$
  PRINT "rest: "; l$
LOOP
CLOSE #1
WRITE "on screen", 1.5, -3
n = FREEFILE
PRINT "free"; n
KILL "notes.txt"
ON ERROR GOTO missing
OPEN "notes.txt" FOR INPUT AS #1
PRINT "after the failed OPEN"
END
missing:
PRINT "error"; ERR
RESUME NEXT
