' ON TIMER: the handler runs between statements, here while the loop sleeps.
ON TIMER(.2) GOSUB tick
TIMER ON
DO WHILE ticks < 3
  SLEEP 1
LOOP
TIMER OFF
PRINT "ticks"; ticks
END
tick:
ticks = ticks + 1
PRINT "tick"; ticks
RETURN
