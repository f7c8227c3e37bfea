#!/bin/sh
# The installed window program, from the root folder, draws the game into a PNG.
# Arguments: the build tree.
set -eu
build="$1"
support="$(cd "$(dirname "$0")/../support" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${CMAKE:-cmake}" --install "$build" --prefix "$tmp/prefix" >/dev/null
cd /
# On the run's display when ctest gives one (MF_TEST_DISPLAY_FILE), else on one of its own.
SDL_AUDIODRIVER=dummy sh "$support/on_display.sh" "${MF_TEST_DISPLAY_FILE:-}" \
  "$tmp/prefix/bin/mergefield" --data-dir "$tmp/data" \
  --screenshot "$tmp/shot.png" --frames 30 >/dev/null || fail "the installed mergefield failed"
# The PNG signature.
test "$(head -c 8 "$tmp/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ||
  fail "no PNG written"
