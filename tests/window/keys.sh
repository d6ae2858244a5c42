# Keys typed into the real window reach INKEY$ and next_key_hit with the right codes (plain,
# Shift, Ctrl, Ctrl+2, an arrow); END then shows "Press any key to continue" on row 30 with the
# rows above unchanged, Shift alone does not end it, and a key ends the process with code 0.
# Then keys as the X server delivers them: a held key's auto-repeat, Shift+Tab, and Ctrl with
# Enter, Backspace, Tab and [ released in either order, checked in the key-hit ring, the
# scan-code queue, INKEY$ and the held keys.
source "$(dirname "$0")/harness.inc" "$1"
needs ppm_text window_key_probe
start_display
launch keys "$BIN/window_key_probe" echo
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_log "$WORK/keys.out.log" ready || fail "the probe did not start"
# Fully on screen (without a window manager it sits at -1, -1), then focused.
move_window "$id" 20 20
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
sleep 0.5
# Ctrl+2 is held a moment, as a typist does: the window layer asks which key is down.
for k in a shift+a ctrl+a hold:ctrl+2 Up q; do
  case $k in
    hold:*) xdotool keydown "${k#hold:}"; sleep 0.1; xdotool keyup "${k#hold:}" ;;
    *) xdotool key "$k" ;;
  esac
  sleep 0.1
done
wait_log "$WORK/keys.out.log" end 5 || fail "the probe did not see q"

got=$(grep '^inkey' "$WORK/keys.out.log" | tr '\n' '|')
[ "$got" = "inkey 61|inkey 41|inkey 01|inkey 00 03|inkey 00 48|inkey 71|" ] || fail "INKEY\$ strings: $got"
# Presses in order; releases (whose order against the modifiers' is up to the typist) as a set.
presses=$(grep '^hit [0-9]' "$WORK/keys.out.log" | cut -d' ' -f2 | tr '\n' ' ')
[ "$presses" = "97 100304 65 100306 97 100306 50 18432 113 " ] || fail "key-hit presses: $presses"
releases=$(grep '^hit -' "$WORK/keys.out.log" | cut -d' ' -f2 | grep -vx -- -113 | sort -n | tr '\n' ' ')
[ "$releases" = "-100306 -100306 -100304 -18432 -97 -97 -65 -50 " ] || fail "key-hit releases: $releases"

sleep 0.5  # END's message reaches a frame and the window
import -window "$id" -depth 8 "ppm:$WORK/shot.ppm" 2>/dev/null || fail "no screenshot"
"$BIN/ppm_text" "$WORK/shot.ppm" >"$WORK/screen.txt" || fail "screenshot not readable"
sed -i 's/ *$//' "$WORK/screen.txt"
[ "$(sed -n 30p "$WORK/screen.txt")" = "Press any key to continue" ] \
  || fail "row 30 reads '$(sed -n 30p "$WORK/screen.txt")'"
[ "$(sed -n 1p "$WORK/screen.txt")" = "key probe" ] || fail "row 1 reads '$(sed -n 1p "$WORK/screen.txt")'"

xdotool key shift
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "Shift alone ended the program"
xdotool key x
wait_exit 5 || fail "a key did not end the program"
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok: keys arrive with their codes; END shows its message on row 30 and ends with 0"

launch keys2 "$BIN/window_key_probe" echo
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_log "$WORK/keys2.out.log" ready || fail "the probe did not start"
move_window "$id" 20 20
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
sleep 0.5
snaps=0
# snap: "s" reports the queues and the held keys; each case is checked between two snaps.
snap() {
  xdotool key s
  snaps=$((snaps + 1))
  for _ in $(seq 50); do
    [ "$(grep -c '^snap' "$WORK/keys2.out.log")" -ge "$snaps" ] && return 0
    sleep 0.1
  done
  fail "the probe did not answer snap $snaps"
}
# part N: the probe's lines of case N (after snap N), without the snap key's own codes.
part() {
  awk -v n="$1" '/^snap/ {k++; next} k == n' "$WORK/keys2.out.log" |
    grep -vx -e 'hit 115' -e 'hit -115' -e 'inkey 73'
}
# hold KEY SECONDS [ctrl-first]: Ctrl and KEY down, KEY held, then both up (KEY first, or
# Ctrl first with ctrl-first).
hold() {
  xdotool keydown ctrl keydown "$1"
  sleep "$2"
  if [ "${3:-}" = ctrl-first ]; then xdotool keyup ctrl keyup "$1"; else xdotool keyup "$1" keyup ctrl; fi
}
snap  # empties the queues of what came before
xdotool keydown a; sleep 1; xdotool keyup a; snap
xdotool keydown Insert; sleep 1; xdotool keyup Insert; snap
xdotool key shift+Tab; snap
hold Return 0.1; snap
hold BackSpace 0.1 ctrl-first; snap
hold Tab 0.1; snap
hold bracketleft 0.1 ctrl-first; snap

# A held key: its code repeated in the ring and INKEY$, one release at the end; one make
# and one break code in the scan-code queue; nothing held afterwards.
p=$(part 1)
hits=$(grep '^hit' <<<"$p" | cut -d' ' -f2 | uniq -c | awk '{print $2 "x" ($1 > 3 ? "n" : $1)}' | tr '\n' ' ')
[ "$hits" = "97xn -97x1 " ] || fail "held a: key-hit codes $(grep '^hit' <<<"$p" | tr '\n' ' ')"
[ "$(grep -c '^inkey 61$' <<<"$p")" = "$(grep -c '^hit 97$' <<<"$p")" ] || fail "held a: INKEY\$ $p"
[ "$(grep '^scan' <<<"$p")" = "scan 159 30 158 31" ] || fail "held a: $(grep '^scan' <<<"$p")"
[ "$(grep '^held' <<<"$p")" = "held" ] || fail "held a: $(grep '^held' <<<"$p")"
# Insert held: toggles its state once, on the first press.
p=$(part 2)
[ "$(grep '^hit' <<<"$p" | cut -d' ' -f2 | uniq | tr '\n' ' ')" = "20992 -20992 " ] || fail "held Insert: $p"
[ "$(grep '^held' <<<"$p")" = "held 200012" ] || fail "held Insert: $(grep '^held' <<<"$p")"

# The single presses: INKEY$, the key's press in the ring and nothing held afterwards.
check_press() {  # CASE NAME INKEY PRESS
  local p
  p=$(part "$1")
  [ "$(grep '^inkey' <<<"$p" | tr '\n' '|')" = "inkey $3|" ] || fail "$2: INKEY\$ $(grep '^inkey' <<<"$p" | tr '\n' '|')"
  local presses releases
  presses=$(grep '^hit [0-9]' <<<"$p" | cut -d' ' -f2 | tr '\n' ' ')
  releases=$(grep '^hit -' <<<"$p" | cut -d' ' -f2 | sort -n | tr '\n' ' ')
  [ "$presses" = "$4" ] || fail "$2: key-hit presses $presses"
  local want=
  for c in $4; do want="$want-$c "; done
  [ "$releases" = "$(tr ' ' '\n' <<<"$want" | grep . | sort -n | tr '\n' ' ')" ] || fail "$2: key-hit releases $releases"
  [ "$(grep '^held' <<<"$p")" = "held 200012" ] || fail "$2: $(grep '^held' <<<"$p") after the release"
}
check_press 3 "Shift+Tab" "00 0f" "100304 9 "
check_press 4 "Ctrl+Enter" "0a" "100306 13 "
check_press 5 "Ctrl+Backspace" "7f" "100306 8 "
check_press 6 "Ctrl+Tab" "00 94" "100306 9 "
check_press 7 "Ctrl+[" "1b" "100306 91 "
echo "ok: held keys repeat presses only; Shift+Tab and Ctrl with Enter, Backspace, Tab and [ give their codes"

# Letters beyond ASCII typed into the window arrive as their code page 437 codes (e acute
# 130, u umlaut 129); xdotool types them as their keysyms, which the window reports as Latin-1.
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=
launch keys3 "$BIN/window_key_probe" echo
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_log "$WORK/keys3.out.log" ready || fail "the probe did not start"
move_window "$id" 20 20
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
sleep 0.5
LC_ALL=C.UTF-8 xdotool type --delay 60 "José Müller"
sleep 0.3
xdotool key q
wait_log "$WORK/keys3.out.log" end 5 || fail "the probe did not see q"
got=$(grep '^inkey' "$WORK/keys3.out.log" | cut -d' ' -f2- | tr '\n' ' ')
[ "$got" = "4a 6f 73 82 20 4d 81 6c 6c 65 72 71 " ] || fail "José Müller typed: INKEY\$ $got"
echo "ok: José Müller typed in the window reads as code page 437"
