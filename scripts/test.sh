#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test once, on a (virtual) display: the tests of the web
# engine and of the finished programs in the everyday build, then the tests of the logic that needs no web
# engine under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build.sh -DQG_SKIP_SANITIZED_TESTS=ON

# The sanitizer tree builds at the lowest priority while the first tree's tests run, in the processor time
# that the tests leave idle (they wait on pages and timers); the tests keep the processor whenever they want it.
sanitizer_log="$(mktemp)"
trap 'rm -f "$sanitizer_log"' EXIT
(QG_BUILD_DIR=build-sanitize nice -n 19 scripts/build.sh -DQG_LOGIC_ONLY=ON -DQG_SANITIZE=ON \
  -DQG_BUILD_BENCH=OFF >"$sanitizer_log" 2>&1) &
sanitizer_build=$!

# Two tests at a time, each on a display of its own: a window test waits on pages and timers for about half
# its time.
tests_status=0
ctest --test-dir build --output-on-failure --parallel 2 || tests_status=$?
build_status=0
wait "$sanitizer_build" || build_status=$?
if [ "$build_status" -ne 0 ]; then
  cat "$sanitizer_log" >&2
  echo "The sanitizer tree did not build." >&2
  exit "$build_status"
fi
if [ "$tests_status" -ne 0 ]; then
  exit "$tests_status"
fi

# A leak fails its test; scripts/lsan.supp names what third-party libraries leave behind at exit.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel 2
