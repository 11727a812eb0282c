#!/usr/bin/env bash
# bench/frame/window_memory.sh POLYVANE FILE [SETTLE_SECONDS]: the peak resident memory of the
# viewer's window with FILE open and dragged, against that of `polyvane --info FILE`.
#
# The window runs on an Xvfb display of its own (Mesa's software renderer, settings in a
# temporary folder) under /usr/bin/time -v. Once it reports its first frame (POLYVANE_TIMINGS=1)
# it is left SETTLE_SECONDS (default 60) for the reduced mesh to be built, then dragged with
# the left button across the view for a few seconds (the moves draw the reduced mesh), and
# closed with Ctrl+Q. Prints both peaks and the window's peak less --info's, per face.
set -euo pipefail
polyvane=$1 file=$2 settle=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
peak() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }

/usr/bin/time -v "$polyvane" --info "$file" >"$work/info.json" 2>"$work/info.time"
faces=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["faces"])' "$work/info.json")

display=:$((150 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 XDG_CONFIG_HOME=$work/config
POLYVANE_TIMINGS=1 /usr/bin/time -v "$polyvane" "$file" 2>"$work/window.err" &
viewer=$!
until grep -q "first frame shown" "$work/window.err"; do
  kill -0 $viewer 2>/dev/null || { cat "$work/window.err"; exit 1; }
  sleep 0.5
done
sleep "$settle"
window=$(xdotool search --onlyvisible --name '^Polyvane' | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 200 250 mousedown 1
for i in $(seq 1 40); do xdotool mousemove_relative -- 4 1; sleep 0.05; done
xdotool mouseup 1
sleep 2
xdotool key --window "$window" ctrl+q
wait $viewer

info=$(peak "$work/info.time") shown=$(peak "$work/window.err")
echo "faces: $faces"
echo "--info peak: $((info / 1024)) MiB ($((info * 1024 / faces)) bytes a face)"
echo "window peak: $((shown / 1024)) MiB ($((shown * 1024 / faces)) bytes a face)"
echo "window - --info: $(((shown - info) / 1024)) MiB ($(((shown - info) * 1024 / faces)) bytes a face;" \
  "allowed: 16 bytes a face + 64 MiB = $(((16 * faces + 64 * 1048576) / 1048576)) MiB)"
