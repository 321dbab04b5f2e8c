#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as QG_BUILD_DIR), with any extra CMake options given.
# A compiler cache (ccache) is used when installed, so that rebuilds of a second tree or clone are quick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QG_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Lets ccache keep the results of files compiled with a precompiled header.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir"
