#!/usr/bin/env bash
# Starts the built program in an empty directory under the display, waits
# until its start-up has finished (the tree cache file is written at the end
# of the tree build), checks the data files, and ends it with SIGTERM, which
# closes the window the normal way.
set -euo pipefail
binary="$1"
if [ -z "${DISPLAY:-}" ]; then
  # No display: a virtual one, or the test is reported as skipped (77).
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run: skipped"; exit 77; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work="$(mktemp -d)"
trap 'kill "${openbox_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A window manager activates the window, which starts the start-up sequence.
# One that runs for another display does not count; on a display that has
# one already, openbox ends at once.
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 & openbox_pid=$!
fi
cp "$binary" "$work/tipvault"
"$work/tipvault" >"$work/out.log" 2>&1 & pid=$!
for _ in $(seq 1 600); do
  [ -f "$work/tipvault.XML" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "program ended early"; cat "$work/out.log"; exit 1; }
  sleep 0.1
done
for f in tips.dbf tips.dbt tips.mdx sysvar.dbf tipvault.XML; do
  [ -f "$work/$f" ] || { echo "missing $f"; ls -l "$work"; cat "$work/out.log"; exit 1; }
done
# Header byte 28 marks the production index of the entry table.
[ "$(od -An -tu1 -j28 -N1 "$work/tips.dbf" | tr -d ' ')" = "1" ] || { echo "tips.dbf has no index flag"; exit 1; }
grep -q 'text="My-Data"' "$work/tipvault.XML" || { echo "top node missing"; cat "$work/tipvault.XML"; exit 1; }
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "program did not end"; kill -KILL "$pid"; exit 1; fi
wait "$pid"
# The close wrote the window size into the settings.
[ "$(stat -c %Y "$work/sysvar.dbf")" -ge "$(stat -c %Y "$work/tips.dbf")" ] || { echo "settings not written"; exit 1; }
echo "ok"
