' Record files: OPEN FOR RANDOM with LEN, FIELD with LSET/RSET, GET and PUT with and without
' a record number and a variable, SEEK (statement and function), LOC, LOF, LOCK/UNLOCK,
' PRINT #n, USING, fixed-length strings, BINARY GET/PUT, and the errors of bad numbers at run time.
OPEN "stock.dat" FOR RANDOM AS #1 LEN = 12
FIELD #1, 8 AS item$, 4 AS count$
FOR i = 1 TO 3
  READ n$, c&
  LSET item$ = n$
  LSET count$ = MKL$(c&)
  PUT #1, i
NEXT
DATA bolts, 120, nuts, 75, washers, 3000
RSET item$ = "gears"
LSET count$ = MKL$(9)
PUT #1
PRINT "records"; LOF(1) \ 12; "next"; SEEK(1); LOC(1)
GET #1, 2
PRINT "["; item$; "]"; CVL(count$)
SEEK #1, 1
GET #1
PRINT "["; RTRIM$(item$); "]"; CVL(count$); "then"; SEEK(1)
GET #1, 4
PRINT "["; item$; "]"; CVL(count$)
LOCK #1, 2 TO 3
UNLOCK #1, 2 TO 3
LOCK #1
UNLOCK #1
' A numeric variable, a string and a fixed-length string in one record each.
x% = -2: y# = 0.125: s$ = "hello": DIM f AS STRING * 6
f = "fixed string"
PUT #1, 5, x%
PUT #1, 6, y#
PUT #1, 7, s$
PUT #1, 8, f
x% = 0: y# = 0: s$ = "": f = ""
GET #1, 5, x%
GET #1, 6, y#
GET #1, 7, s$
GET #1, 8, f
PRINT x%; y#; "["; s$; "]["; f; "]"
CLOSE #1
' BINARY: positions are bytes; SEEK and LOC count from 1 and 0.
OPEN "stock.dat" FOR BINARY AS #2
a$ = SPACE$(5)
GET #2, 13, a$
PRINT "["; a$; "]"; SEEK(2); LOC(2)
b% = 0: GET #2, , b%
PRINT b%; SEEK(2)
PUT #2, 1, x%
SEEK #2, 1
GET #2, , b%
PRINT b%
CLOSE #2
KILL "stock.dat"
' PRINT #n, USING formats into a file as on the screen.
OPEN "report.txt" FOR OUTPUT AS #1
PRINT #1, USING "##.## & !"; 3.14159; "pie"; "yes"
PRINT #1, USING "###"; 7;
PRINT #1, "|"
CLOSE #1
OPEN "report.txt" FOR INPUT AS #1
DO WHILE NOT EOF(1)
  LINE INPUT #1, l$
  PRINT "<"; l$; ">"
LOOP
CLOSE #1
KILL "report.txt"
' Wrong numbers at run time: record 0, FIELD past the record, GET on a sequential file.
ON ERROR GOTO trap
OPEN "bad.dat" FOR RANDOM AS #3 LEN = 4
GET #3, 0
FIELD #3, 3 AS a$, 2 AS b$
LOCK #3, 0
CLOSE #3
OPEN "bad.dat" FOR INPUT AS #3
GET #3, 1
SEEK #3, 0
CLOSE #3
KILL "bad.dat"
END
trap:
PRINT "error"; ERR; "in line"; ERL
RESUME NEXT
