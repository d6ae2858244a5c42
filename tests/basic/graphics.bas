' Graphics statements translate and run; on the console's text page each is the error a
' text page gives, reported here through a handler.
ON ERROR GOTO report
SCREEN 12
PSET (40, 50), 12
LINE (0, 0)-(100, 100), 2, BF
LINE -STEP(50, 20), 3
CIRCLE (50, 50), 20, 14, 0, 3.14, .5
PAINT (50, 50), 4, 14
DRAW "U10 R10"
VIEW (10, 10)-(300, 200), 0, 15
WINDOW SCREEN (0, 0)-(100, 100)
PRINT "done"
END
report:
PRINT "line"; ERL; "error"; ERR
RESUME NEXT
