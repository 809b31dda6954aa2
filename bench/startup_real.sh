#!/usr/bin/env bash
# Start-up as the user waits for it: the built program, copied into its own
# program directory and started as a user starts it (its single-instance
# guard, a virtual display with a window manager), timed from the moment it
# is launched until start-up is over and its message queue has run dry (the
# tree shown and filled), with its peak resident memory. Generated tables
# (bench/common: about 10 % folders, tips of 200 bytes to 4 KB, 15 % HTML) of
# each size start:
#   cache    with the tree cache file of an earlier session
#   table    without it: the tree is built from the table
#   noindex  with the cache file but without tips.mdx (built at open)
# beside an empty program directory measured in the same run (first start).
# Prints medians over the runs with min and max, and the difference of each
# median to the empty program's.
#
#   bench/startup_real.sh [SIZES] [RUNS]      defaults: "1000 10000 100000" 5
#
# Environment: BUILD_DIR (default <repo>/build), DATA_DIR where the runs
# start (default /dev/shm), SEED_DIR to keep the generated tables there and
# reuse them in later runs (default: generated afresh and removed), TIPVAULT
# a program to measure instead of building the one in BUILD_DIR.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${TVUI_INNER:-}" ]; then
  exec "$REPO/tests/uidriver/session.sh" "$0" "$@"
fi
SIZES=${1:-"1000 10000 100000"}
RUNS=${2:-5}
BUILD_DIR=${BUILD_DIR:-$REPO/build}
DATA_ROOT=${DATA_DIR:-/dev/shm}
if [ -z "${TIPVAULT:-}" ]; then
  cmake --build "$BUILD_DIR" --target tipvault bench_startup >/dev/null
  TIPVAULT=$BUILD_DIR/app/tipvault
fi
WORK=$(mktemp -d "$DATA_ROOT/tv-startup.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# One start in directory $1; prints "<seconds> <peak MB>".
start_once() {
  local dir=$1 begin end peak
  cp "$TIPVAULT" "$dir/tipvault"
  rm -f "$dir/trace"
  begin=$(date +%s.%N)
  (cd "$dir" && TIPVAULT_STARTUP_TRACE="$dir/trace" timeout 300 ./tipvault >>"$WORK/out.log" 2>&1) || true
  [ -s "$dir/trace" ] || { echo "no trace from a start in $dir" >&2; cat "$WORK/out.log" >&2; exit 1; }
  read -r end peak <"$dir/trace"
  awk -v b="$begin" -v e="$end" -v p="$peak" 'BEGIN { printf "%.3f %.0f\n", e - b, p / 1024 }'
}

# Median, min and max of the first column and the median of the second.
summary() {
  local lines time mem
  lines=$(cat)
  time=$(sort -n <<<"$lines" | awk '{ t[NR] = $1 } END { printf "%.3f %.3f %.3f", t[int((NR + 1) / 2)], t[1], t[NR] }')
  mem=$(awk '{ print $2 }' <<<"$lines" | sort -n | awk '{ m[NR] = $1 } END { printf "%.0f", m[int((NR + 1) / 2)] }')
  echo "$time $mem"
}

row() {  # name entries summary empty_median
  read -r med min max mem <<<"$3"
  awk -v n="$1" -v e="$2" -v med="$med" -v min="$min" -v max="$max" -v mem="$mem" -v base="$4" -v bmem="$5" \
    'BEGIN { printf "%9s %-8s %9.3f %9.3f %9.3f %+10.3f %8d %+9d\n", e, n, med, min, max, med - base, mem, mem - bmem }'
}

measure() {  # seed_dir leave_out... -> summary line
  local seed=$1; shift
  for ((r = 0; r < RUNS; r++)); do
    local dir=$WORK/run
    rm -rf "$dir"; mkdir -p "$dir"
    [ -d "$seed" ] && cp -r "$seed"/. "$dir"/ && rm -f "$dir/.done"
    for f in "$@"; do rm -f "$dir/$f"; done
    start_once "$dir"
  done | summary
}

printf "%9s %-8s %9s %9s %9s %10s %8s %9s\n" entries start "median s" "min s" "max s" "- empty s" "peak MB" "- empty"
empty=$(measure "$WORK/none")
read -r empty_med _ _ empty_mem <<<"$empty"
row empty 0 "$empty" "$empty_med" "$empty_mem"
for n in $SIZES; do
  seed=${SEED_DIR:-$WORK}/seed-$n
  if [ ! -e "$seed/.done" ]; then
    rm -rf "$seed"
    "$BUILD_DIR/bench/bench_startup" --make-table "$n" "$seed"
    start_once "$seed" >/dev/null  # an earlier session: settings, cache file
    rm -f "$seed/tipvault" "$seed/trace"
    [ -z "${SEED_DIR:-}" ] || touch "$seed/.done"
  fi
  cache=$(ls "$seed" | grep -i '\.xml$' | head -1)
  row cache "$n" "$(measure "$seed")" "$empty_med" "$empty_mem"
  row table "$n" "$(measure "$seed" "$cache")" "$empty_med" "$empty_mem"
  row noindex "$n" "$(measure "$seed" tips.mdx)" "$empty_med" "$empty_mem"
done
