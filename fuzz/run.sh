#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a while on its seed corpus,
# several at once (FUZZ_JOBS, default: the number of cores), FUZZ_ROUNDS
# times (default 1; a round reads the corpus the earlier ones grew).
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#   FUZZ_JOBS=6 FUZZ_ROUNDS=3 nice -n 19 fuzz/run.sh 600   # 30 CPU-minutes a target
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

rounds="${FUZZ_ROUNDS:-1}"

run_one() {
  local t="$1" log="$2" work="fuzz/corpus-work/$1"
  mkdir -p "$work" "fuzz/corpus/$t"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/crashes/$t-" -print_final_stats=1 "$work" "fuzz/corpus/$t" \
    >"$log" 2>&1
}

echo "Fuzzing ${#targets[@]} targets for ${seconds}s each, $rounds round(s), $jobs at a time"
declare -A pids=()
runs_of=()
status=0
for r in $(seq 1 "$rounds"); do
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    log="fuzz/crashes/$t.log"
    [ "$rounds" -gt 1 ] && log="fuzz/crashes/$t-$r.log"
    run_one "$t" "$log" &
    pids[$t-$r]=$!
    runs_of+=("$t $r $log")
  done
done
for entry in "${runs_of[@]}"; do
  read -r t r log <<<"$entry"
  if wait "${pids[$t-$r]}"; then result="ok"; else result="FAILED ($log)"; status=1; fi
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n1 | grep -oE '[0-9]+' || echo "?")
  printf '%-12s %-3s %-8s runs=%s cov=%s\n' "$t" "$r" "$result" "$runs" "$cov"
done
exit $status
