' DATA, READ and RESTORE.
READ a, b$, c
PRINT a; b$; c
READ d$: PRINT d$
RESTORE more
READ e, f: PRINT e; f
RESTORE
READ a: PRINT a
ON ERROR GOTO done
DO: READ z$: n = n + 1: LOOP
done:
PRINT "read"; n; "error"; ERR
END
DATA 1, "two, with comma", 3.5
DATA unquoted text
more:
DATA 10, 20
