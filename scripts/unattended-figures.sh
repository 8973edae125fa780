#!/usr/bin/env bash
# The figures for unattended running in TESTING.md, measured through the real
# guidepostd by the reliability tests with the issue's counts (a few minutes;
# not part of CI). Needs a plain build in build/ (or BUILD=dir).
#   scripts/unattended-figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
tests="$build/tests/reliability"
run() { "$@" 2>/dev/null | grep -E '^\[ figures  \]|^\[  FAILED  \]' || true; }
echo "== withdrawals at exit, 2001 objects and the service object, slow TNC"
GP_WITHDRAWALS=2001 run "$tests/test_endings" --gtest_filter='*EveryWithdrawal*'
echo "== SIGTERM under a query flood; CPU after one query with a 1 MB and a 10 MB info text"
run "$tests/test_unattended" --gtest_filter='*Flood*:*HugeInfo*'
echo "== two first starts at once, 100 pairs"
GP_START_PAIRS=100 run "$tests/test_unattended" --gtest_filter='*TwoFirstStarts*'
echo "== 1000 SIGKILLs during first start"
GP_FIRST_START_KILLS=1000 run "$tests/test_unattended" --gtest_filter='*FirstStartKilled*'
echo "== APRS-IS logins that cannot converge"
run "$tests/test_unattended" --gtest_filter='*LoginsThatCannot*'
