' A loop made of one GOTO still checks for events: the ON TIMER handler ends the program.
10 ON TIMER(.1) GOSUB 100
20 TIMER ON
30 GOTO 30
100 ticks = ticks + 1
110 PRINT "tick"; ticks
120 IF ticks = 3 THEN END
130 RETURN
