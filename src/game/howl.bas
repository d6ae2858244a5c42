' Howl in the Hollow: a night on the path from your backyard to the creature's clearing.
' Every statement carries its line number, the number an error report shows after "Line:".
' The main module holds 1 to 232; the function read_timed_command 235 to 275.
DECLARE FUNCTION read_timed_command () AS STRING
DIM SHARED dawn_time AS DOUBLE   ' the moment the night ends, on the scale of TIMER(.001)
DIM command AS STRING            ' the last command, normalised

' ---- Set-up ---------------------------------------------------------------------------------
1 room = 1
3 has_bat = 1
6 SCREEN 12
7 COLOR 7, 0
8 CLS
10 REM The night: ten minutes of real time
11 night_minutes = 10
12 night_seconds = 0
13 night_length = night_minutes * 60 + night_seconds
15 DIM exits(1 TO 8) AS STRING
' The words naming the open directions of each location, read by the compass.
16 exits(1) = "EAST"
17 exits(2) = "SOUTH OR WEST"
18 exits(3) = "NORTH, SOUTH, OR EAST"
19 exits(4) = "NORTH"
20 exits(5) = "WEST OR SOUTH"
21 exits(6) = "NORTH OR SOUTH"
22 exits(7) = "NORTH OR WEST"
23 exits(8) = "EAST"

' ---- Introduction -------------------------------------------------------------------------
25 PRINT ""
26 PRINT ""
27 PRINT "You return home from a hard day at work when you hear someone or something"
28 PRINT "lurking in the darkness. It's as if whatever it is, is lurking in your backyard."
29 PRINT "Do you have what it takes to findout just who or what is lurking back there?"
30 PRINT ""
32 DO: LOOP WHILE INKEY$ = ""
33 dawn_time = TIMER(.001) + night_length

' ---- Main loop: the location screen, then one command -------------------------------------
35 DO
36   CLS
37   PRINT
38   PRINT
39   PRINT "                                                                          "
40   PRINT "                                                                          "
41   PRINT "                                                                          "
42   PRINT "                             Howl in the Hollow                           "
43   PRINT "                                                                          "
44   PRINT "                                 Written by                               "
45   PRINT "                                                                          "
46   PRINT "                                 Ada Brambly"
47   PRINT ""
48   PRINT "                             (c) 2026 Howl Team"
49   PRINT ""
     ' The compass rose: "N", "+" and "S" in column 39, "W" and "E" beside the "+".
50   PRINT SPACE$(38);
51   IF INSTR(exits(room), "NORTH") <> 0 THEN PRINT "N" ELSE PRINT
52   PRINT "*---------------------------------* ";
53   IF INSTR(exits(room), "WEST") <> 0 THEN PRINT "W"; ELSE PRINT " ";
54   PRINT " + ";
55   IF INSTR(exits(room), "EAST") <> 0 THEN PRINT "E"; ELSE PRINT " ";
56   PRINT " *------------------------------------*"
57   PRINT SPACE$(38);
58   IF INSTR(exits(room), "SOUTH") <> 0 THEN PRINT "S" ELSE PRINT
59   PRINT
60   PRINT "If you are stuck just type HELP."
61   PRINT
62   GOSUB 66
63   GOSUB 78
64 LOOP

' ---- describe_location: the text of the current location ----------------------------------
66 REM describe_location
67 IF room = 1 THEN GOSUB 174
68 IF room = 2 THEN GOSUB 179
69 IF room = 3 THEN GOSUB 183
70 IF room = 4 THEN GOSUB 187
71 IF room = 5 THEN GOSUB 192
72 IF room = 6 THEN GOSUB 197
73 IF room = 7 THEN GOSUB 202
74 IF room = 8 THEN GOSUB 207
76 RETURN

' ---- take_command: the prompt, one command and what it does -------------------------------
78 REM take_command
79 PRINT "> ";
80 command = read_timed_command
81 command = LTRIM$(RTRIM$(UCASE$(command)))

82 IF command = "END" OR command = "QUIT" OR command = "EXIT" OR command = "Q" THEN
83   END
   END IF

85 IF command = "HELP" OR command = "H" THEN
86   CLS
87   PRINT "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME..."
88   PRINT
89   PRINT "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION"
90   PRINT "EXAMINE (OBJECT)             - EXAMINE AN OBJECT"
91   PRINT "USE (OBJECT)                 - USE AN OBJECT"
92   PRINT "TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT"
93   PRINT "INVENTORY                    - VIEW YOUR INVENTORY"
94   PRINT "DRINK                        - DRINK BEER"
95   PRINT "UNLOCK                       - UNLOCK DOOR"
96   PRINT "HELP                         - VIEW THIS SCREEN"
97   PRINT "END                          - END GAME"
98   PRINT
99   PRINT "PRESS ANY KEY...": SLEEP
100  DO WHILE INKEY$ <> "": LOOP
101  DO: LOOP WHILE INKEY$ = ""
   END IF

103 IF command = "INVENTORY" OR command = "INV" OR command = "ITEMS" OR command = "I" THEN
104   CLS
105   PRINT "INVENTORY..."
106   PRINT
107   IF has_bat = 1 THEN PRINT "A wooden bat from a local sporting goods storee."
108   PRINT
109   PRINT "PRESS ANY KEY..."
110   DO WHILE INKEY$ <> "": LOOP
111   DO: LOOP WHILE INKEY$ = ""
    END IF

' The moves: the first rule whose location matches moves the player and ends the command.
113 IF command = "GO NORTH" OR command = "NORTH" OR command = "N" THEN
114   IF room = 4 THEN room = 3: GOTO 171
115   IF room = 3 THEN room = 2: GOTO 171
116   IF room = 7 THEN room = 6: GOTO 171
117   IF room = 6 THEN room = 5: GOTO 171
    END IF

119 IF command = "GO EAST" OR command = "EAST" OR command = "E" THEN
120   IF room = 1 THEN room = 2: GOTO 171
121   IF room = 3 THEN room = 5: GOTO 171
122   IF room = 8 THEN room = 7: GOTO 171
    END IF

124 IF command = "GO SOUTH" OR command = "SOUTH" OR command = "S" THEN
125   IF room = 2 THEN room = 3: GOTO 171
126   IF room = 3 THEN room = 4: GOTO 171
127   IF room = 5 THEN room = 6: GOTO 171
128   IF room = 6 THEN room = 7: GOTO 171
    END IF

130 IF command = "GO WEST" OR command = "WEST" OR command = "W" THEN
131   IF room = 2 THEN room = 1: GOTO 171
132   IF room = 5 THEN room = 3: GOTO 171
133   IF room = 7 THEN room = 8: GOTO 171
    END IF

136 IF command = "USE BAT" THEN
137   CLS
138   PRINT "You swing it and have the memories of playing ball when you were"
139   PRINT "a kid."
140   DO WHILE INKEY$ <> "": LOOP
141   DO: LOOP WHILE INKEY$ = ""
    END IF

143 IF command = "EXAMINE SWAMP MONSTER" AND room = 8 THEN
144   CLS
145   PRINT "It stands eight feet tall, covered in moss, and trash. A foul smell"
146   PRINT "lingers around him. It's eye's are a bright red and it's mouth is"
147   PRINT "filled with razor sharp teeth."
148   DO WHILE INKEY$ <> "": LOOP
149   DO: LOOP WHILE INKEY$ = ""
    END IF

151 IF command = "EXAMINE BAT" AND has_bat = 1 THEN
152   CLS
153   PRINT "A wooden bat, made from some sweat shop. Bouth for $9.99 at the"
154   PRINT "sporting goods store."
155   DO WHILE INKEY$ <> "": LOOP
156   DO: LOOP WHILE INKEY$ = ""
    END IF

158 IF command = "USE BAT" AND has_bat = 1 AND room = 8 THEN
159   CLS
160   GOTO 212
    END IF

164 IF command = "RUN AWAY" AND room = 8 THEN
165   CLS
166   GOTO 223
    END IF

171 REM command_done
172 RETURN

' ---- The location texts, one subroutine for each location 1 to 8 -------------------------
174 REM location 1: the backyard
175 PRINT "You are standing in your backyard. The smell of death lingering"
176 PRINT "in the air."
177 RETURN

179 REM location 2: the watched path
180 PRINT "With every step you take, you feel as if you are being watched."
181 RETURN

183 REM location 3: the back alley
184 PRINT "You are standing in the back alley which cuts across the swamp."
185 RETURN

187 REM location 4: the dry river bed
188 PRINT "You are standing at what was river bed. But the recent heat wave"
189 PRINT "has dried it up."
190 RETURN

192 REM location 5: the stench of death
193 PRINT "A strong smell which could only be described as the smell of death"
194 PRINT "lingers in the air. A low growl is heard from the distance."
195 RETURN

197 REM location 6: the weeping widows
198 PRINT "Large weeping widows forge a wall along the muddy path. Whatever is"
199 PRINT "here, it know's that you are upon it's doorstep."
200 RETURN

202 REM location 7: the nesting grounds
203 PRINT "You notice a large field of crushed grass, as if whatever it is you"
204 PRINT "are following has made it's nesting grounds here!"
205 RETURN

207 REM location 8: the creature's clearing
208 PRINT "The creature emerges from the brush and let's out a mighty scream"
209 PRINT "of anger...what will you do?"
210 RETURN

' ---- The endings ----------------------------------------------------------------------------
212 REM ending_victory
213 COLOR 2, 0
214 CLS
215 PRINT "As you swing the bat, the monster doesn't move fast enough."
216 PRINT "The bat breaks in two and the monster drops to the ground."
217 PRINT "You return home, not sure of what had just happened. What a"
218 PRINT "way to end a Friday night."
219 PRINT
220 DO: LOOP WHILE INKEY$ = ""
221 END

223 REM ending_caught
224 COLOR 2, 0
225 CLS
226 PRINT "You drop the bat and quickly make a break for it. Your heart"
227 PRINT "is pounding a mile a minute and before you know it, you trip"
228 PRINT "and fall into a puddle of merky water. The monster jumps on"
229 PRINT "you on devours your soul."
230 PRINT
231 DO: LOOP WHILE INKEY$ = ""
232 END

' ---- read_timed_command: the line typed at the prompt, key by key, while the night clock in
' the second row counts down to dawn; the sunrise ending when the night runs out first.
FUNCTION read_timed_command () AS STRING
DIM discard AS STRING, typed AS STRING
DIM time_left AS DOUBLE
235 prompt_col = POS(0)
236 prompt_row = CSRLIN
237 REM save the screen with the prompt, and empty the key buffers
238 PCOPY 0, 1
240 DO
241   key_hit = NEXT_KEY_HIT
242   discard = INKEY$
243 LOOP UNTIL key_hit = 0 AND INKEY$ = ""

' The input loop: one key and one clock a cycle, 30 cycles a second.
245 DO
246   FRAME_LIMIT 30
247   PCOPY 1, 0
248   LOCATE prompt_row, prompt_col: PRINT typed
250   key_hit = NEXT_KEY_HIT
251   IF key_hit = 8 THEN
252     typed = LEFT$(typed, LEN(typed) - 1)
253   ELSEIF (key_hit >= 65 AND key_hit <= 90) OR (key_hit >= 97 AND key_hit <= 122) OR key_hit = 32 THEN
254     typed = UCASE$(typed + CHR$(key_hit))
      END IF
258   time_left = dawn_time - TIMER(.001)
259   clock_minutes = FIX(time_left / 60)
260   clock_seconds = time_left - clock_minutes * 60
261   LOCATE 2, 32: PRINT USING " ###:##.###"; clock_minutes; clock_seconds
262   IF time_left <= 0 THEN GOTO 270
263   DISPLAY_NOW
265 LOOP UNTIL key_hit = 13
266 read_timed_command = typed
267 DISPLAY_AUTO
268 EXIT FUNCTION

270 REM ending_sunrise
271 CLS
272 PRINT "The sun rises and the monster runs back into the wild. You lose the"
273 PRINT "chance in witnessing this marvel of evolution. Probably for the better."
274 DISPLAY_NOW
275 END
END FUNCTION
