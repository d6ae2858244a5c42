# A close request from the window manager (WM_DELETE_WINDOW) ends the game with exit
# code 0, well within a second of the request; so does a close request at start-up.
source "$(dirname "$0")/harness.inc" "$1"
needs howl window_send_close
start_display
for pause in 1.5 0; do
  launch howl "$BIN/howl"
  id=$(wait_window Untitled) || fail "no window titled Untitled"
  sleep "$pause"
  close_and_expect_exit "$id" "after ${pause}s" 1500
done

# Ctrl+Break (Ctrl with the Pause key), which FreeGLUT does not report, ends it the same way.
launch howl "$BIN/howl"
id=$(wait_window Untitled) || fail "no window titled Untitled"
sleep 1
ended=
for _ in 1 2 3; do
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null
  xdotool key ctrl+Pause
  wait_exit 3 && { ended=1; break; }
done
[ -n "$ended" ] || fail "Ctrl+Break did not end the game"
[ "$RC" = 0 ] || fail "Ctrl+Break: exit code $RC"
echo "ok: Ctrl+Break ended the game with exit code 0"
