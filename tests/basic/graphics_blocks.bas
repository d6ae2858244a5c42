' Graphics GET and PUT on the console's text page are the error a text page gives; a file
' number in parentheses keeps GET and PUT the file statements.
ON ERROR GOTO report
DIM block%(10)
GET (0, 0)-(9, 9), block%
PUT STEP(1, 1), block%(2), PSET
OPEN "blocks.dat" FOR RANDOM AS #1 LEN = 2
n% = 513: PUT (1), 1, n%
m% = 0: GET (1), (1), m%
PRINT m%; LOF(1)
CLOSE
KILL "blocks.dat"
END
report:
PRINT "line"; ERL; "error"; ERR
RESUME NEXT
