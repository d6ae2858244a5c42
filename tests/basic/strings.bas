' String functions and statements.
s$ = "Hello, World"
PRINT LEN(s$); LEFT$(s$, 5); "|"; RIGHT$(s$, 5); "|"; MID$(s$, 8); "|"; MID$(s$, 8, 3)
PRINT INSTR(s$, "o"); INSTR(6, s$, "o"); INSTR(s$, "z")
PRINT UCASE$(s$); " "; LCASE$(s$)
PRINT "["; LTRIM$("  x  "); "]["; RTRIM$("  x  "); "]"
PRINT "["; SPACE$(3); "]"; STRING$(4, "*"); STRING$(3, 65)
PRINT CHR$(72); CHR$(105); ASC("A"); ASC("abc")
PRINT STR$(42); "|"; STR$(-3.5); "|"; VAL("12.5"); VAL(" -3 "); VAL("1E3"); VAL("abc")
PRINT HEX$(255); " "; HEX$(-1); " "; OCT$(8)
MID$(s$, 1, 5) = "Jelly"
PRINT s$
t$ = s$ + "!" + "?"
PRINT t$; t$ = s$; t$ > s$; "abc" < "abd"
a$ = "one": b$ = "two"
SWAP a$, b$
PRINT a$; " "; b$
PRINT CVI(MKI$(-2)); CVL(MKL$(100000)); CVS(MKS$(1.5)); CVD(MKD$(2.25#))
