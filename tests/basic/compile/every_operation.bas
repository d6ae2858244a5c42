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
PRINT SEEK(1); PEEK(0); VARPTR$(a%); VARPTR$(b&); VARPTR$(c!); VARPTR$(d#); VARPTR$(s$)
SEEK #1, 2: KEY 1, "a": POKE 1, 2: DEF SEG: DEF SEG = 0: LSET s$ = "a": RSET s$ = "b"
FIELD #1, 2 AS s$, 3 AS t$: GET #1: PUT #1, 2: GET #1, , a%: PUT #1, 3, s$: GET 1, 1, d#
LOCK #1: LOCK #1, 2: LOCK #1, 2 TO 3: UNLOCK #1, TO 3: UNLOCK 1: PRINT #1, USING "#"; 1
DIM fixed AS STRING * 4: GET #1, , fixed: PUT #1, , fixed
' Records in every place a variable goes.
TYPE inner
  n AS INTEGER
  w AS STRING * 3
END TYPE
TYPE outer
  i AS inner
  l AS LONG
  d AS DOUBLE
  f AS SINGLE
END TYPE
DIM SHARED o AS outer, list(1 TO 2) AS outer
DIM p AS outer
p = o: SWAP p, o: SWAP p.l, o.l: SWAP list(1).i.n, p.i.n
p.i.w = "xyz": LSET p.i.w = "a": RSET list(2).i.w = s$: READ p.i.w, p.d
INPUT p.l, list(1).f: INPUT #1, p.i.n: GET #1, 1, p: PUT #1, , list(2): GET #1, , p.i.w
REDIM list(1 TO 5) AS outer: ERASE list
FOR k = 1 TO 2: list(k).i.n = k: NEXT
Show p, list()
PRINT Total&(list(), p.l); LEN(p); LEN(p.i); LEN(list(1).d)
SUB Show (r AS outer, many() AS outer)
  STATIC seen AS outer
  DIM here AS outer
  here = r: seen = many(1)
  r.i.n = r.i.n + o.i.n
  PRINT r.i.w; here.l; seen.d
END SUB
FUNCTION Total& (many() AS outer, extra&)
  SHARED p AS outer
  Total& = many(1).l + many(2).l + extra& + p.l
END FUNCTION
