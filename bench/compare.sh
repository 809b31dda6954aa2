#!/usr/bin/env bash
# Side-by-side benchmark of the entry table: tipvault (tvbench, through the
# table component) against SQLite (sqlite_bench) on one generated data set,
# plus the two baselines: cat of the memo volume for search and std::sort of
# the index keys for reindex.
#
#   bench/compare.sh N [RUNS]
#
# Environment (defaults in brackets):
#   BUILD_DIR    Release build to use; configured and built when needed [<repo>/build-perf]
#   DATA_DIR     where the data set is generated (kept between calls) [/dev/shm/tvbench-data-N]
#   WORK_DIR     where the tables of every operation but the durable ones live [/dev/shm]
#   DURABLE_DIR  where append_durable and replace_durable commit; put it on the real disk [<BUILD_DIR>/bench-durable]
#   DURABLE_CAP  records committed one by one in append_durable, then edited so in replace_durable [10000]
#
# The bulk operations run on tmpfs by default so that they measure the
# engines, not the shared disk; point WORK_DIR at a disk directory to see
# the disk in them too (append: one batch with one commit, as SQLite's one
# transaction).
set -euo pipefail

N=${1:?usage: bench/compare.sh N [RUNS]}
RUNS=${2:-5}
REPO=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build-perf}
SHM=/dev/shm
[ -d "$SHM" ] && [ -w "$SHM" ] || SHM=${TMPDIR:-/tmp}
DATA_DIR=${DATA_DIR:-$SHM/tvbench-data-$N}
WORK_DIR=${WORK_DIR:-$SHM}
DURABLE_DIR=${DURABLE_DIR:-$BUILD_DIR/bench-durable}
DURABLE_CAP=${DURABLE_CAP:-10000}

if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DTV_ENGINE_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" --target tvbench sqlite_bench -j 2 >/dev/null
TVBENCH=$BUILD_DIR/bench/tvbench
SQLITE_BENCH=$BUILD_DIR/bench/sqlite_bench

if [ ! -f "$DATA_DIR/dataset.rec" ] || [ ! -f "$DATA_DIR/ops.txt" ]; then
  echo "generating $N entries into $DATA_DIR" >&2
  "$TVBENCH" --generate "$N" "$DATA_DIR"
fi
mkdir -p "$WORK_DIR" "$DURABLE_DIR"

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
BULK=create,append,reindex,seek,seek_memo,children,kwseek,scan,search,update,delete,pack
for engine in tipvault sqlite; do
  prog=$TVBENCH
  [ $engine = sqlite ] && prog=$SQLITE_BENCH
  echo "running $engine" >&2
  "$prog" "$N" "$DATA_DIR" "$WORK_DIR" --runs "$RUNS" --ops "$BULK" >"$OUT/$engine"
  "$prog" "$N" "$DATA_DIR" "$DURABLE_DIR" --runs "$RUNS" --durable-cap "$DURABLE_CAP" --ops append_durable,replace_durable \
    >>"$OUT/$engine"
done

# Baselines: std::sort of the keys, cat of the memo volume from the page cache.
"$TVBENCH" --sort-keys "$N" "$DATA_DIR" --runs "$RUNS" >"$OUT/baseline"
cat "$DATA_DIR/dataset.rec" >/dev/null
cat_times=()
for _ in $(seq "$RUNS"); do
  t0=$EPOCHREALTIME
  cat "$DATA_DIR/dataset.rec" >/dev/null
  t1=$EPOCHREALTIME
  cat_times+=("$(echo "$t0 $t1" | awk '{printf "%.6f", $2 - $1}')")
done
printf '%s\n' "${cat_times[@]}" | sort -g | awk -v n="$RUNS" '
  { v[NR] = $1 } END { printf "op=search n=1 seconds=%s min=%s max=%s engine=cat\n", v[int(n / 2) + 1], v[1], v[n] }' \
  >>"$OUT/baseline"

echo "N=$N runs=$RUNS work=$WORK_DIR durable=$DURABLE_DIR (append_durable, replace_durable: $DURABLE_CAP commits each)"
awk '
  function field(line, key,   i, parts, kv) {
    split(line, parts, " ")
    for (i in parts) { split(parts[i], kv, "="); if (kv[1] == key) return kv[2] }
    return ""
  }
  {
    op = field($0, "op"); engine = field($0, "engine"); s = field($0, "seconds")
    if (engine == "tipvault") { order[++count] = op; tv[op] = s; n[op] = field($0, "n") }
    else if (engine == "sqlite") sq[op] = s
    else { base[op] = s; basename[op] = engine }
  }
  END {
    printf "%-15s %9s %12s %12s %8s   %s\n", "op", "n", "tipvault s", "sqlite s", "ratio", "baseline"
    for (i = 1; i <= count; ++i) {
      op = order[i]
      ratio = sq[op] > 0 ? tv[op] / sq[op] : 0
      extra = ""
      if (op in base)
        extra = sprintf("%s %.4f s, tipvault/%s %.2f", basename[op], base[op], basename[op], tv[op] / base[op])
      printf "%-15s %9s %12.4f %12.4f %8.2f   %s\n", op, n[op], tv[op], sq[op], ratio, extra
    }
  }' "$OUT/tipvault" "$OUT/sqlite" "$OUT/baseline"
