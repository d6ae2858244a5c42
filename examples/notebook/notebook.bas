' the notebook example: a text file of notes and a RANDOM-file address book
'
' Lines typed with LINE INPUT are appended to notebook.txt (OPEN FOR APPEND) until an empty
' line, then listed back with LINE INPUT #; then names and phones go into the RANDOM file
' address.dat (FIELD, LSET, PUT, GET), listed after an empty name. Both files live in the
' program's directory.
10 SCREEN 12
20 PRINT "Notebook (an empty line ends)"
30 OPEN "notebook.txt" FOR APPEND AS #1: CLOSE #1
40 LINE INPUT "> "; entry$
50 IF entry$ = "" THEN 90
60 OPEN "notebook.txt" FOR APPEND AS #1
70 PRINT #1, entry$
80 CLOSE #1: GOTO 40
90 PRINT "The notebook:"
100 OPEN "notebook.txt" FOR INPUT AS #1
110 WHILE NOT EOF(1)
120   LINE INPUT #1, entry$
130   PRINT "  "; entry$
140 WEND
150 CLOSE #1
160 PRINT "Address book (an empty name ends)"
170 OPEN "address.dat" FOR RANDOM AS #2 LEN = 40
180 FIELD #2, 24 AS name$, 16 AS phone$
190 LINE INPUT "Name: "; who$
200 IF who$ = "" THEN 250
210 LINE INPUT "Phone: "; tel$
220 LSET name$ = who$: LSET phone$ = tel$
230 PUT #2, LOF(2) \ 40 + 1
240 GOTO 190
250 PRINT "Addresses:"
260 FOR record& = 1 TO LOF(2) \ 40
270   GET #2, record&
280   PRINT "  "; RTRIM$(name$); " - "; RTRIM$(phone$)
290 NEXT record&
300 CLOSE #2
330 END
