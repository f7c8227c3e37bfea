#!/bin/sh
# Takes one screen of the gallery: plays docs/screens/NAME.txt in the window on the current
# display and writes the last frame as a PNG. A fresh profile each time, the seed and the
# fixed clock of a script, and every frame stepped by the script, so one script gives one
# picture. A line `# window: OPTIONS` in the script adds window options (--splash, ...).
# A line `tap gift` taps the gift wherever the camera shows it: the lines before it are
# played headless first (the sim beside the window's build) for the dump's world.gift_screen.
# By then the window shows the banner in a strip under the game (75 pixels high on a
# 540-wide window), and its script points are in the game's area above it: the headless
# run plays on that area, 540x885, so that the gift stands where the window shows it.
# Usage: render_screen.sh WINDOW SCRIPT OUT.png
set -eu
window="$1"
script="$2"
out="$3"
options=$(sed -n 's/^# window: *//p' "$script" | tr '\n' ' ')
profile=$(mktemp -d "${TMPDIR:-/tmp}/mf-screen.XXXXXX")
trap 'rm -rf "$profile"' EXIT
if grep -q '^tap gift *$' "$script"; then
  sim="$(dirname "$window")/../sim/mergefield-sim"
  at=$({ echo "screen 540 885"; sed '/^tap gift *$/,$d' "$script"; echo dump; } |
    "$sim" run - --memory --seed 1 2>/dev/null | tail -n 1 |
    sed -n 's/.*"gift_screen":\[\([-0-9.e]*\),\([-0-9.e]*\)\].*/\1 \2/p')
  if [ -z "$at" ]; then
    echo "render_screen: $script: no gift on the screen before 'tap gift'" >&2
    exit 1
  fi
  sed "s/^tap gift *\$/tap $at/" "$script" >"$profile/script.txt"
  script="$profile/script.txt"
fi
# Mesa's software renderer always, even on a display with a GPU: the references are its.
# shellcheck disable=SC2086
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$window" --data-dir "$profile" --seed 1 \
  --windowed 540x960 --script "$script" --screenshot "$out" --frames 1 $options \
  >"$profile/log" 2>&1 || {
  # LeakSanitizer's own tracer now and then crashes at exit in a sanitizer build (signal 11
  # while it stops Mesa's threads): the picture was written whole before, and leaks are the
  # window tests' business, so the picture stands.
  if [ -s "$out" ] && grep -q "LeakSanitizer has encountered a fatal error" "$profile/log"; then
    echo "render_screen: $script: LeakSanitizer failed at exit; the picture was taken" >&2
    exit 0
  fi
  echo "render_screen: $script failed:" >&2
  cat "$profile/log" >&2
  exit 1
}
