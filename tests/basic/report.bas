' An unhandled error is reported with its line; the program ends with status 1.
PRINT "before"
DIM a(3)
a(4) = 1
PRINT "after"
