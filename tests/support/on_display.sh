#!/bin/sh
# Runs a command on the virtual display of the ctest run (xvfb_fixture.sh wrote FILE), or,
# when there is none (a test program run by hand, or listing its tests), under one of its own.
# Usage: on_display.sh FILE COMMAND...
file="$1"
shift
if [ -f "$file" ]; then
  pid=$(sed -n 2p "$file")
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
    DISPLAY=$(sed -n 1p "$file")
    export DISPLAY
    exec "$@"
  fi
fi
exec xvfb-run -a "$@"
