#!/usr/bin/env bash
# Installs what is missing, builds, and starts quillgate (or domain-scanner: scripts/run.sh domain-scanner).
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-quillgate}"
case "$program" in
  quillgate | domain-scanner) ;;
  *) echo "usage: $0 [quillgate|domain-scanner]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
scripts/build.sh
exec scripts/with-display.sh "build/src/apps/$program"
