start:
PRINT 1
start:
PRINT 2
