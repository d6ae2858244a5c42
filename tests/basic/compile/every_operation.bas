' Every function and statement of the operation table, once: the module must compile.
a% = 1: b& = 2: c! = 3: d# = 4: s$ = "text"
PRINT ABS(a%); ABS(b&); ABS(c!); ABS(d#); SGN(c!); INT(d#); FIX(c!); CINT(c!); CLNG(d#)
PRINT CSNG(d#); CDBL(c!); SQR(a%); SQR(d#); SIN(c!); COS(d#); TAN(a%); ATN(b&); LOG(c!)
PRINT EXP(d#); RND; RND(-1); TIMER; PMAP(1, 0); POINT(0); POINT(1, 2)
PRINT LEN(s$); LEFT$(s$, 1); RIGHT$(s$, 1); MID$(s$, 2); MID$(s$, 2, 1); INSTR(s$, "x")
PRINT INSTR(2, s$, "x"); LCASE$(s$); UCASE$(s$); LTRIM$(s$); RTRIM$(s$); SPACE$(2)
PRINT STRING$(2, 65); STRING$(2, "a"); CHR$(65); ASC(s$); STR$(a%); STR$(d#); VAL(s$)
PRINT HEX$(a%); HEX$(b&); HEX$(c!); OCT$(a%); OCT$(d#); MKI$(a%); MKL$(b&); MKS$(c!)
PRINT MKD$(d#); CVI("ab"); CVL("abcd"); CVS("abcd"); CVD("abcdefgh"); DATE$; TIME$
PRINT COMMAND$; INKEY$; INPUT$(1); POS(0); CSRLIN; FREEFILE; EOF(1); LOF(1); LOC(1)
PRINT NEXT_KEY_HIT; MOUSE_X; MOUSE_Y; INPUT$(1, #1)
CLS: CLS 1: COLOR 7, 0: COLOR , 1: LOCATE 1, 1: LOCATE , , 1: SCREEN 0: WIDTH 80, 25
PCOPY 0, 1: PALETTE: PALETTE 1, 2: VIEW PRINT 1 TO 20: VIEW PRINT: SLEEP: SLEEP 1
CLOSE: CLOSE #1, 2: KILL "x": CHAIN "x": BEEP: TIMER ON: TIMER OFF: TIMER STOP
DISPLAY_NOW: DISPLAY_AUTO: FRAME_LIMIT 30: DELAY .5: DRAW "U1"
RANDOMIZE: RANDOMIZE 3: WRITE 1, "a": WRITE #1, 1, "a": PRINT #1, 1; "a", 2
READ x: RESTORE: DATA 1
