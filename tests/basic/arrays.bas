' Arrays: bounds, dimensions, strings, REDIM and ERASE, passing whole arrays.
DIM a(1 TO 5) AS INTEGER, m(2, 3), names$(3)
FOR i = 1 TO 5: a(i) = i * i: NEXT
PRINT a(1); a(5); LBOUND(a); UBOUND(a)
FOR r = 0 TO 2: FOR c = 0 TO 3: m(r, c) = r * 10 + c: NEXT c, r
PRINT m(2, 3); m(1, 0); UBOUND(m, 2)
names$(0) = "ann": names$(3) = "zed"
PRINT names$(0); names$(1); names$(3)
auto(3) = 7
PRINT auto(3); auto(10)
PRINT Total(a())
REDIM a(-2 TO 2) AS INTEGER
PRINT a(-2); LBOUND(a)
ERASE names$
DIM names$(1)
PRINT "["; names$(1); "]"
ON ERROR GOTO oops
PRINT a(3)
END
oops:
PRINT "error"; ERR
RESUME NEXT

FUNCTION Total (v() AS INTEGER)
  t = 0
  FOR i = LBOUND(v) TO UBOUND(v): t = t + v(i): NEXT
  Total = t
END FUNCTION
