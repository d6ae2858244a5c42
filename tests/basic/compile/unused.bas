' Names the program declares and never uses, a DEF FN that ignores its argument, labels
' no statement jumps to, procedures without a single string: none of it gives a warning.
DIM a AS INTEGER, s AS STRING * 4, t$
SUB Foo (x%, y$)
  DIM b AS LONG, c$, d AS STRING * 3
  STATIC e AS DOUBLE
END SUB
FUNCTION Bar%
  Bar% = 1
END FUNCTION
DEF FNq (z) = 1
ON ERROR GOTO handler
10 GOTO 20
20 PRINT Bar%
unused: END
handler: RESUME NEXT
