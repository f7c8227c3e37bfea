#!/bin/sh
# One virtual display (Xvfb) for every test of a ctest run that needs one: `start FILE` starts
# it and writes its name and process to FILE, `stop FILE` ends it. Xvfb picks a free display
# itself (-displayfd), so runs of other build trees at the same time do not take the same one.
set -eu
action="$1"
file="$2"

running() {
  [ -f "$file" ] || return 1
  pid=$(sed -n 2p "$file")
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]
}

case "$action" in
start)
  # A display left by an interrupted run goes first.
  if running; then kill "$pid"; fi
  rm -f "$file" "$file.number"
  # Its own session and no pipe of ctest's, so that the test ends while the display runs on.
  setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 \
    </dev/null >"$file.log" 2>&1 3>"$file.number" &
  pid=$!
  # The number is written once the display takes connections.
  tries=0
  while [ ! -s "$file.number" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$tries" -ge 200 ]; then
      cat "$file.log" >&2
      echo "xvfb_fixture: Xvfb did not start" >&2
      exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
  done
  printf ':%s\n%s\n' "$(tr -d '\n' <"$file.number")" "$pid" >"$file"
  echo "xvfb_fixture: display $(sed -n 1p "$file") (process $pid)"
  ;;
stop)
  if running; then kill "$pid"; fi
  rm -f "$file" "$file.number" "$file.log"
  ;;
*)
  echo "usage: xvfb_fixture.sh start|stop FILE" >&2
  exit 2
  ;;
esac
