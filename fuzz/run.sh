#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a while on its seed corpus.
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
# New inputs go to fuzz/corpus-work/NAME (not kept); crashes to fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
mkdir -p fuzz/crashes
status=0
for t in "${targets[@]}"; do
  work="fuzz/corpus-work/$t"
  mkdir -p "$work" "fuzz/corpus/$t"
  echo "== $t: ${seconds}s"
  if ! "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="fuzz/crashes/$t-" -print_final_stats=1 "$work" "fuzz/corpus/$t" \
      2>"fuzz/crashes/$t.log"; then
    echo "   FAILED: see fuzz/crashes/$t.log"
    status=1
  fi
  grep -E 'stat::number_of_executed_units|cov:' "fuzz/crashes/$t.log" | tail -n 2 | sed 's/^/   /'
done
exit $status
