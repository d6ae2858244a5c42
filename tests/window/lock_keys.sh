# The lock keys in the real window follow the X server's lock states as it reports their
# changes: CapsLock and NumLock turned on give their codes in the key-hit ring, turned off
# their releases.
source "$(dirname "$0")/harness.inc" "$1"
needs window_key_probe
start_display
launch keys "$BIN/window_key_probe" echo
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_log "$WORK/keys.out.log" ready || fail "the probe did not start"
move_window "$id" 20 20
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
sleep 0.5
for step in "Caps_Lock 100301" "Caps_Lock -100301" "Num_Lock 100300" "Num_Lock -100300"; do
  set -- $step
  xdotool key "$1"
  wait_log "$WORK/keys.out.log" "hit $2" 3 || fail "$1: no 'hit $2': $(grep '^hit' "$WORK/keys.out.log" | tr '\n' '|')"
done
xdotool key q
wait_log "$WORK/keys.out.log" end 5 || fail "the probe did not see q"
echo "ok: CapsLock and NumLock follow the server's lock states"
