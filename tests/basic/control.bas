' Blocks, loops and jumps.
FOR i = 1 TO 3
  FOR j = 10 TO 30 STEP 10
    PRINT i * j;
  NEXT j, i
PRINT
FOR k = 5 TO 1 STEP -2: PRINT k;: NEXT: PRINT
s = 0.5
FOR x = 0 TO 2 STEP s: PRINT x;: NEXT x: PRINT
n = 0
WHILE n < 3
  n = n + 1
WEND
PRINT "while"; n
DO
  n = n - 1
  IF n = 1 THEN EXIT DO
LOOP
PRINT "do"; n
DO UNTIL n >= 4: n = n + 1: LOOP
DO: n = n * 2: LOOP WHILE n < 20
PRINT "until/while"; n
FOR i = 1 TO 10
  IF i = 4 THEN EXIT FOR
NEXT
PRINT "exit for"; i
FOR v = 1 TO 4
  SELECT CASE v
    CASE 1: PRINT "one";
    CASE 2, 3: PRINT "two or three";
    CASE IS > 3: PRINT "big";
  END SELECT
NEXT
PRINT
SELECT CASE "m"
  CASE "a" TO "f": PRINT "early"
  CASE ELSE: PRINT "late"
END SELECT
IF n > 10 THEN PRINT "yes" ELSE PRINT "no"
IF n < 10 THEN
  PRINT "small"
ELSEIF n < 30 THEN
  PRINT "middle"
ELSE
  PRINT "large"
END IF
k = 2
ON k GOTO first, second
first: PRINT "first"
second: PRINT "second"
ON k GOSUB sub1, sub2
PRINT "back"
GOSUB sub3
PRINT "not reached"
after: PRINT "after"
END
sub1: PRINT "sub1": RETURN
sub2: PRINT "sub2": RETURN
sub3: RETURN after
