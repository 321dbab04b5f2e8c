#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all tests on a (virtual) display, then the tests of
# the logic that needs no web engine again under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build.sh
scripts/with-display.sh ctest --test-dir build --output-on-failure

QG_BUILD_DIR=build-sanitize scripts/build.sh -DQG_LOGIC_ONLY=ON -DQG_SANITIZE=ON -DQG_BUILD_BENCH=OFF
# A leak fails its test; scripts/lsan.supp names what third-party libraries leave behind at exit.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  scripts/with-display.sh ctest --test-dir build-sanitize --output-on-failure
