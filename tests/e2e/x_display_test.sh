#!/usr/bin/env bash
# The program on a real X display, driven by real window-system input: the
# built ovelin on a virtual X server of its own (Xvfb, no window manager),
# mouse and keys sent through the XTEST extension (xdotool), windows read
# back from the server (xdotool, xwininfo). What only a real window system
# shows: Exit ends the program whatever windows are open, and the toolbar
# dragged to a new place is found there by the next start.
#
# usage: x_display_test.sh OVELIN OVELIN_MAKE_SAMPLE
# Exit status 0 when every check held, 77 (skipped) without Xvfb, 1 else.
set -euo pipefail

program=$1
make_sample=$2

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
for tool in xdotool xwininfo dbus-run-session; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAILED: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

# A session bus of the test's own: the program's single-instance name and
# the browser link must not meet a desktop session's.
if [ -z "${OVELIN_X_TEST_OWN_BUS:-}" ]; then
  export OVELIN_X_TEST_OWN_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
xvfb_pid=""
ovelin_pid=""
cleanup() {
  if [ -n "$ovelin_pid" ] && kill -0 "$ovelin_pid" 2>/dev/null; then kill -9 "$ovelin_pid" || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The server takes the first free display number and writes it to fd 3; it
# must not reset when the first run's last client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb OVELIN_ROOT="$work/root"
unset WAYLAND_DISPLAY
echo "display $DISPLAY"

"$make_sample" --no-launcher "$OVELIN_ROOT" >/dev/null

# The program's visible windows, one id a line (xdotool counts the root
# window among any program's).
root_window=$(($(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')))
visible_windows() {
  xdotool search --onlyvisible --pid "$ovelin_pid" '' 2>/dev/null | grep -vx "$root_window" || true
}
window_count() { visible_windows | wc -l; }
count_is() { [ "$(window_count)" -eq "$1" ]; }
# The visible window of the program whose title is $1.
window_named() {
  local id
  for id in $(visible_windows); do
    if [ "$(xdotool getwindowname "$id")" = "$1" ]; then echo "$id"; return 0; fi
  done
  return 1
}
# The toolbar: the program's 86 x 27 window.
toolbar() {
  local id
  for id in $(visible_windows); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" -eq 86 ] && [ "$HEIGHT" -eq 27 ]; then echo "$id"; return 0; fi
  done
  return 1
}
toolbar_place() {
  local id
  id=$(toolbar) || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y"
}
start_program() {
  "$program" >"$work/ovelin.log" 2>&1 &
  ovelin_pid=$!
  wait_for 200 toolbar || { echo "FAILED: no toolbar"; cat "$work/ovelin.log"; exit 1; }
}
# A click of the given button at the toolbar's point x, y.
click_toolbar() {
  local place
  place=$(toolbar_place)
  xdotool mousemove $((${place% *} + $1)) $((${place#* } + $2)) click "$3"
}
# The popup menu, opened on the toolbar's picture, and the keys pressed in it.
menu() {
  local before
  before=$(window_count)
  click_toolbar 43 13 3
  wait_for 50 count_is $((before + 1)) || true
  xdotool key "$@"
}
# Opens every window the toolbar reaches without a modal dialog: the search
# dialog and, by its OK, the found window; the URL list window; the search
# dialog again; the About box (third item from the menu's end).
open_windows() {
  click_toolbar 43 13 1
  wait_for 50 window_named "Find documents with..." || true
  xdotool key Return
  wait_for 100 count_is 2 || true
  menu u
  wait_for 50 count_is 3 || true
  menu s
  wait_for 50 count_is 4 || true
  menu Up Up Up Return
  wait_for 50 count_is 5 || true
}
# Whether the program has ended (a child that ended stays as a zombie until
# it is waited for).
program_gone() {
  local state
  state=$(cut -d ' ' -f 3 "/proc/$ovelin_pid/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}
# Waits for the program to end; sets status to its exit status, or to
# "running" when it does not end.
wait_for_end() {
  status=running
  if wait_for 150 program_gone; then
    status=0
    wait "$ovelin_pid" || status=$?
  else
    kill -9 "$ovelin_pid"
    wait "$ovelin_pid" || true
  fi
}

# First start: drag the toolbar by its picture, open the windows, Ctrl+Q.
start_program
read -r x0 y0 < <(toolbar_place)
xdotool mousemove $((x0 + 43)) $((y0 + 13)) mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((x0 + 43 + step * 30)) $((y0 + 13 + step * 20)); done
xdotool mouseup 1
dragged="$((x0 + 150)) $((y0 + 100))"
check "the toolbar follows the drag" wait_for 30 test "$(toolbar_place)" = "$dragged"
open_windows
check "five windows are open" count_is 5
xdotool windowfocus --sync "$(toolbar)"
xdotool key ctrl+q
wait_for_end
check "Ctrl+Q with five windows open ends the program (status $status)" test "$status" = 0
check "the URL list was saved" test -f "$OVELIN_ROOT/drive_c/OVELIN/OVELIN.URL"

# Second start: the toolbar stands where it was dragged; the menu's Exit
# ends the program with the windows open again.
start_program
check "a second start finds the toolbar where it was dragged" test "$(toolbar_place)" = "$dragged"
open_windows
check "five windows are open again" count_is 5
menu Up Return
wait_for_end
check "Exit from the menu ends the program (status $status)" test "$status" = 0

if [ "$failures" -ne 0 ]; then
  echo "--- program output"
  cat "$work/ovelin.log"
  exit 1
fi
