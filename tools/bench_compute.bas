' The compute benchmark: a prime sieve, nested FOR loops with SINGLE and DOUBLE
' arithmetic, and string building with MID$ and INSTR. tools/bench_compute_hand.cpp is
' the same program written by hand as a program module.
DEFLNG I-N
DIM sieve(300000) AS INTEGER
FOR pass = 1 TO 60
  FOR i = 2 TO 300000: sieve(i) = 0: NEXT
  count = 0
  FOR i = 2 TO 300000
    IF sieve(i) = 0 THEN
      count = count + 1
      FOR j = i + i TO 300000 STEP i: sieve(j) = 1: NEXT
    END IF
  NEXT
NEXT
PRINT "primes"; count
s! = 0: d# = 0
FOR i = 1 TO 10000
  FOR j = 1 TO 1000
    s! = s! + 1 / (i + j)
    d# = d# + SQR(i * j)
  NEXT
NEXT
PRINT "sums"; s!; d#
t$ = ""
FOR i = 1 TO 1000000
  t$ = t$ + CHR$(65 + i MOD 26)
  IF LEN(t$) > 100 THEN t$ = MID$(t$, 50)
  IF INSTR(t$, "XYZ") > 0 THEN found = found + 1
NEXT
PRINT "found"; found
