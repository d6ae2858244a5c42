' the loan example: a table of monthly payments for a principal, a rate and a term
'
' A figure out of range is asked for again; the table is shown a screen at a time, a key
' between screens.
10 SCREEN 12
20 PRINT "Loan payments"
30 PRINT
40 LINE INPUT "Your name: "; who$
50 INPUT "Principal"; principal#
55 IF principal# <= 0 THEN PRINT "Give a principal above 0.": GOTO 50
60 INPUT "Annual rate in percent"; rate!
65 IF rate! < 0 OR rate! > 100 THEN PRINT "Give a rate from 0 to 100.": GOTO 60
70 INPUT "Years"; years%
80 IF years% < 1 OR years% > 100 THEN PRINT "Give 1 to 100 years.": GOTO 70
90 r# = rate! / 1200: months% = years% * 12
100 IF r# = 0 THEN payment# = principal# / months% ELSE payment# = principal# * r# / (1 - (1 + r#) ^ -months%)
110 PRINT
120 PRINT USING "Monthly payment for &: $$########.##"; who$; payment#
130 PRINT
140 PRINT "Year       Interest      Repayment        Balance"
150 balance# = principal#
160 FOR year% = 1 TO years%
170   interest# = 0: repaid# = 0
180   FOR month% = 1 TO 12
190     part# = balance# * r#
200     interest# = interest# + part#: repaid# = repaid# + payment# - part#
210     balance# = balance# - (payment# - part#)
220   NEXT month%
230   IF ABS(balance#) < .005 THEN balance# = 0
240   PRINT USING " ###  ###########.##  ###########.##  ###########.##"; year%; interest#; repaid#; balance#
242   IF CSRLIN < 29 OR year% = years% THEN 250
244   PRINT "Press any key for the next years";
246   DO: LOOP WHILE INKEY$ = ""
248   CLS: PRINT USING "Monthly payment for &: $$########.##"; who$; payment#: PRINT
249   PRINT "Year       Interest      Repayment        Balance"
250 NEXT year%
300 END
