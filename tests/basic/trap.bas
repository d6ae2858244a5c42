' Error trapping: handler, ERR and ERL, RESUME NEXT, RESUME, RESUME line, ERROR.
ON ERROR GOTO handler
10 PRINT "start"
20 ERROR 13
30 PRINT "after 13"
40 x% = 40000
50 PRINT "after overflow"; x%
60 CALL Fails
70 PRINT "after sub"
80 DIM a(5): i = 99
90 PRINT "element"; a(i)
100 PRINT "i is"; i
110 ERROR 200
120 PRINT "skipped"
130 PRINT "resumed at 130"
140 END
handler:
PRINT "error"; ERR; "line"; ERL
IF ERR = 9 AND ERL = 90 THEN i = 2: RESUME
IF ERR = 200 THEN RESUME 130
RESUME NEXT

SUB Fails
  ERROR 9
  PRINT "not here"
END SUB
