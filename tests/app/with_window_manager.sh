#!/usr/bin/env bash
# usage: with_window_manager.sh COMMAND...
# Runs COMMAND on a virtual display with a window manager (openbox), as on
# any desktop: without one, no window is ever activated or given the focus.
if [ -z "${TV_WM_INNER:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
  TV_WM_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
openbox >/dev/null 2>&1 & wm=$!
trap 'kill $wm 2>/dev/null' EXIT
for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
"$@"
