#!/usr/bin/env bash
# One real drag from Linux onto the Windows program: velmora.exe runs under Wine, a drag source
# of our own drags a file onto its window through XDND, Wine turns the drop into WM_DROPFILES
# with a Z:\ path, and the file gets its new name on disk.
#   xdnd_drag_test.sh WINE_RUN VELMORA_EXE DRAG_SOURCE
# Needs an X display (xvfb-run) and xdotool; TZ=UTC names the file after its UTC stamp.
set -euo pipefail
wine_run=$1 program=$2 drag_source=$3

[ -n "${DISPLAY:-}" ] || { echo "no X display: run under xvfb-run" >&2; exit 1; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xdnd.XXXXXX")
program_pid=""
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

photo="$folder/holiday photo.jpg"
echo "picture" >"$photo"
touch -d '2024-01-05 09:03:07 UTC' "$photo"
renamed="$folder/20240105090307.jpg"

"$wine_run" "$program" &
program_pid=$!

window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the program's window did not come up" >&2; exit 1; }
sleep 1  # let the window map and paint

eval "$(xdotool getwindowgeometry --shell "$window")"
# A point on ListBox1, two thirds across and down the window: the list takes no files itself,
# so the drop reaches the window.
x=$((X + WIDTH * 2 / 3))
y=$((Y + HEIGHT * 2 / 3))
xdotool mousemove "$x" "$y"
"$drag_source" drop "file://$(printf '%s' "$photo" | sed 's/ /%20/g')" "$x" "$y"

for _ in $(seq 100); do
  [ -e "$renamed" ] && break
  sleep 0.1
done
status=0
if [ -e "$renamed" ] && [ ! -e "$photo" ] && [ "$(cat "$renamed")" = "picture" ]; then
  echo "renamed to $(basename "$renamed")"
else
  echo "the file was not renamed:" >&2
  ls -la "$folder" >&2
  status=1
fi

"$drag_source" close "$window"
exit_status=0
wait "$program_pid" || exit_status=$?
program_pid=""
if [ "$exit_status" -ne 0 ]; then
  echo "the program ended with exit status $exit_status" >&2
  status=1
fi
exit "$status"
