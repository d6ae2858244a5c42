' the sketch example: a house, a tree, a rainbow and a star drawn with graphics statements
'
' A house under a sun, a tree, a rainbow and a star, drawn in SCREEN 12 inside a framed
' viewport with its own window coordinates (y up), with lines, boxes, circles, arcs, flood
' fills and DRAW strings, and labelled with text at graphics points. It then waits for a key
' and ends.
10 SCREEN 12
20 VIEW (20, 20)-(619, 459), 1, 15
30 WINDOW (0, 0)-(300, 220)
40 LINE (0, 0)-(300, 40), 2, BF
50 CIRCLE (250, 185), 18, 14
60 PAINT (250, 185), 14, 14
70 LINE (40, 40)-(120, 100), 6, B
80 PAINT (80, 70), 4, 6
90 LINE (70, 40)-(90, 75), 0, BF
100 LINE (50, 80)-(62, 92), 15, B, &HCCCC
110 LINE (98, 80)-(110, 92), 15, B, &HCCCC
120 PSET (40, 100), 12
130 DRAW "C12 E80 F80 L160 BM+80,-10 P12,12"
' The crown sits on the trunk: its fill covers the trunk's top inside it.
140 LINE (196, 40)-(204, 56), 6, BF
150 CIRCLE (200, 76), 22, 2, , , 1.6
160 PAINT (200, 76), 10, 2
170 CIRCLE (150, 120), 60, 13, 0, 3.14159
180 CIRCLE (150, 120), 54, 11, 0, 3.14159
190 CIRCLE (30, 185), 14, 14, -.6, -5.7
' The star: a ray cross, then five sides, each turned on by 144 degrees.
200 ray$ = "NU10NR10ND10NL10"
210 arm$ = "R24"
220 PSET (140, 190), 15
230 DRAW "C15 " + ray$ + " BM+60,+10 TA0 " + arm$ + " TA144 " + arm$ + " TA288 " + arm$ + " TA72 " + arm$ + " TA216 " + arm$
240 DRAW "TA0 S8 BM500,280 C14 M+10,-4 M+10,+4 M-10,+4 M-10,-4 BM+10,+0 P14,14"
' Text draws its glyphs in the foreground colour only: the picture shows through around them.
245 GLYPH_MODE 2
250 TEXT_AT 72, 112, "HOME"
260 TEXT_AT 236, 165, "SUN"
270 TEXT_AT 110, 20, "press a key"
280 DO: LOOP WHILE INKEY$ = ""
290 END
