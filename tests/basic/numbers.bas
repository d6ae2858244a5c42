' Number formatting, types, operators and their precedence.
PRINT 1; -1; 0; 1.5; -0.25; 1E+20; 123456789; 1 / 3; 2# / 3
PRINT 7 \ 2; -7 \ 2; 7 MOD 3; -7 MOD 3; 2 ^ 10; -2 ^ 2; 2 ^ -1
PRINT 1 + 2 * 3; (1 + 2) * 3; 10 - 4 - 3; 2 ^ 3 ^ 2
PRINT 3 > 2; 3 < 2; NOT 0; 5 AND 3; 5 OR 3; 5 XOR 3; -1 EQV 0; 0 IMP 0
PRINT &HFF; &H7FFF; &HFFFF; &O17; 1D2; 1.5#
a% = 32767: b& = 65536: c! = 2.5: d# = 1 / 3#
PRINT a%; b& * 2; c! * 2; d#
PRINT CINT(2.5); CINT(3.5); CINT(-2.5); INT(-1.5); FIX(-1.5); CLNG(100000.4)
PRINT ABS(-3); SGN(-2); SGN(0); SQR(16); EXP(0); LOG(1); ATN(0); COS(0)
x = 10: y = 4
PRINT x / y, x \ y, x MOD y
PRINT "a", "b", "c"
PRINT "zone"; TAB(10); "tab"; SPC(3); "spc"
PRINT 1, 2;
PRINT 3
