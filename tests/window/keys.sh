# Keys typed into the real window reach INKEY$ and next_key_hit with the right codes (plain,
# Shift, Ctrl, Ctrl+2, an arrow); END then shows "Press any key to continue" on row 30 with the
# rows above unchanged, Shift alone does not end it, and a key ends the process with code 0.
source "$(dirname "$0")/harness.inc" "$1"
start_display
launch keys "$BIN/window_key_probe" echo
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_log "$WORK/keys.out.log" ready || fail "the probe did not start"
# Fully on screen (without a window manager it sits at -1, -1), then focused.
xdotool windowmove --sync "$id" 20 20 2>/dev/null || xdotool windowmove "$id" 20 20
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
