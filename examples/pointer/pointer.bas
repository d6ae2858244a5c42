' the pointer example: where the mouse is, the buttons held and the wheel
'
' It runs on the start-up text screen of 80 columns and 25 rows, so the pointer's position is
' the column and row of the character cell under it. MOUSE_NEXT steps through the pointer's
' events; the wheel counts -1 a notch forward and +1 back. Esc ends it with END.
10 CLS
20 PRINT "Pointer"
30 PRINT "Move the mouse over the window, press its buttons, turn its wheel. Esc ends."
40 LOCATE , , 0
50 DO
60   DO WHILE MOUSE_NEXT
70     column& = CINT(MOUSE_X): row& = CINT(MOUSE_Y)
80     wheel& = wheel& + MOUSE_WHEEL
90   LOOP
100   LOCATE 4, 1: PRINT "Column:"; column&; "   "
110   LOCATE 5, 1: PRINT "Row:   "; row&; "   "
120   LOCATE 6, 1: PRINT "Buttons: ";
130   IF MOUSE_BUTTON(1) THEN PRINT "left "; ELSE PRINT "     ";
140   IF MOUSE_BUTTON(2) THEN PRINT "right "; ELSE PRINT "      ";
150   IF MOUSE_BUTTON(3) THEN PRINT "middle" ELSE PRINT "      "
160   LOCATE 7, 1: PRINT "Wheel: "; wheel&; "   "
170   FRAME_LIMIT 30
180 LOOP UNTIL INKEY$ = CHR$(27)
190 END
