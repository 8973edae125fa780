#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a while on its seed corpus,
# several at once (FUZZ_JOBS, default: the number of cores).
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
# Needs clang and libclang-rt-14-dev. New inputs go to fuzz/corpus-work/NAME
# (not kept); crashes and logs to fuzz/crashes/. Exits non-zero when a
# target found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f" | sed 's/^fuzz_//')")
  done
fi
jobs="${FUZZ_JOBS:-$(nproc)}"
mkdir -p fuzz/crashes

run_one() {
  local t="$1" work="fuzz/corpus-work/$1"
  mkdir -p "$work" "fuzz/corpus/$t"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/crashes/$t-" -print_final_stats=1 "$work" "fuzz/corpus/$t" \
    >"fuzz/crashes/$t.log" 2>&1
}

echo "Fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
declare -A pids=()
status=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
  pids[$t]=$!
done
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then result="ok"; else result="FAILED (fuzz/crashes/$t.log)"; status=1; fi
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "fuzz/crashes/$t.log" | grep -oE '[0-9]+$' || echo "?")
  cov=$(grep -oE 'cov: [0-9]+' "fuzz/crashes/$t.log" | tail -n1 | grep -oE '[0-9]+' || echo "?")
  printf '%-12s %-8s runs=%s cov=%s\n' "$t" "$result" "$runs" "$cov"
done
exit $status
