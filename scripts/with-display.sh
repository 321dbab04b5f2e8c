#!/usr/bin/env bash
# Runs a command on the current X display, or on a private Xvfb display when none is set.
# With --own, always on a private display: window tests run side by side that way, each with its own keyboard
# focus, pointer, clipboard and hot keys.
set -euo pipefail

own=false
if [ "${1:-}" = "--own" ]; then
  own=true
  shift
fi
if [ -n "${DISPLAY:-}" ] && [ "$own" = false ]; then
  exec "$@"
fi

# Xvfb picks a free display number itself and writes it once it accepts connections, so that two starts at
# the same moment cannot pick the same number.
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$number_file"' EXIT
number=""
for _ in $(seq 1 300); do
  # A whole line: the number is written at once with its line end.
  if IFS= read -r number <"$number_file"; then
    break
  fi
  number=""
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start." >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "Xvfb did not start within 15 seconds." >&2
  exit 1
fi
export DISPLAY=":${number}"
# The command runs as a child that a signal to this script is passed on to, so that the display is stopped
# however the command ends.
"$@" &
command_pid=$!
trap 'kill -TERM "$command_pid" 2>/dev/null || true' TERM INT HUP
status=0
wait "$command_pid" || status=$?
while kill -0 "$command_pid" 2>/dev/null; do
  status=0
  wait "$command_pid" || status=$?
done
exit "$status"
