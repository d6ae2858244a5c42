' INPUT and LINE INPUT from standard input; the end of input ends the program.
LINE INPUT "Name: "; n$
INPUT "Age"; age%
INPUT "Two numbers", a, b
PRINT "Hello "; n$; ","; age% + 1; a + b
DO
  LINE INPUT l$
  PRINT "got "; l$
LOOP
