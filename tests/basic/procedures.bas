' SUB and FUNCTION: references, values, recursion, STATIC, SHARED, DEF FN.
DECLARE FUNCTION Fact# (n%)
DECLARE SUB Bump (v%)
DIM SHARED calls AS INTEGER
DEF FNsq (x) = x * x
DEF FNgreet$ (n$) = "hi " + n$
a% = 5
Bump a%
PRINT a%
Bump (a%)
PRINT a%
Bump a% + 1
PRINT a%
PRINT Fact#(10); Fact#(1)
PRINT Fib(15)
PRINT FNsq(7); FNgreet$("bob")
CALL Counter: Counter
Counter
PRINT "calls"; calls
PRINT Shout$("quiet")
w$ = "keep"
Change w$
PRINT w$
y = 3: PRINT Twice(y); y
END

SUB Bump (v%)
  v% = v% + 1
  calls = calls + 1
END SUB

FUNCTION Fact# (n%)
  IF n% <= 1 THEN Fact# = 1 ELSE Fact# = n% * Fact#(n% - 1)
END FUNCTION

FUNCTION Fib (n)
  IF n < 2 THEN
    Fib = n
    EXIT FUNCTION
  END IF
  Fib = Fib(n - 1) + Fib(n - 2)
END FUNCTION

SUB Counter STATIC
  count = count + 1
  PRINT "count"; count
END SUB

FUNCTION Shout$ (t$)
  t$ = UCASE$(t$)
  Shout$ = t$ + "!"
END FUNCTION

SUB Change (s$)
  s$ = s$ + "+changed"
END SUB

FUNCTION Twice (BYVAL x)
  x = x * 2
  Twice = x
END FUNCTION
