#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all tests on a (virtual) display, then the tests of
# the logic that needs no web engine again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build.sh
scripts/with-display.sh ctest --test-dir build --output-on-failure

QG_BUILD_DIR=build-sanitize scripts/build.sh -DQG_LOGIC_ONLY=ON -DQG_SANITIZE=ON -DQG_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  scripts/with-display.sh ctest --test-dir build-sanitize --output-on-failure
