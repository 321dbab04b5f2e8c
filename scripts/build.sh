#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as QG_BUILD_DIR), with any extra CMake options given.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QG_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir"
