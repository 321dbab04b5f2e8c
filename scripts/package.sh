#!/usr/bin/env bash
# Builds the Debian package as it is shipped: the two programs alone (no tests, no benchmarks) in their own
# build folder (build-package/, or the folder given as QG_PACKAGE_DIR), hardened as Debian builds its
# programs (_FORTIFY_SOURCE=2, the strong stack protector, read-only relocations bound at start-up); then
# cpack, and lintian when installed, which fails the script on any error it finds.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${QG_PACKAGE_DIR:-build-package}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQG_FORTIFY=ON -DQG_FULL_DEBUG_INFO=ON \
  -DQG_BUILD_TESTS=OFF -DQG_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir"
rm -f "$dir"/quillgate_*.deb
(cd "$dir" && cpack)
if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$dir"/quillgate_*.deb
fi
ls "$dir"/quillgate_*.deb
