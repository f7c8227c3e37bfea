#!/bin/sh
# `cmake --install` into a prefix of its own: what it puts there, and the installed programs
# run from another working folder, on content they find from where they stand.
# Arguments: the build tree, the source tree, and the content folder of the configured prefix.
set -eu
build="$1"
source="$2"
configured="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null
bin="$prefix/bin"
share="$prefix/share"

for file in bin/mergefield bin/mergefield-sim share/mergefield/stats.json \
    share/mergefield/levels.json share/mergefield/layout.json share/mergefield/theme.json \
    share/applications/mergefield.desktop share/icons/hicolor/scalable/apps/mergefield.svg \
    share/doc/mergefield/README.md share/doc/mergefield/copyright \
    share/doc/mergefield/changelog.gz share/metainfo/com.mergefield.game.metainfo.xml; do
  test -s "$prefix/$file" || fail "$file is not installed"
done
# The sounds as scripts/synth-sounds made them, every one.
diff -r "$source/content/sounds" "$share/mergefield/sounds" || fail "the installed sounds differ"
for program in mergefield mergefield-sim; do
  page="$share/man/man6/$program.6.gz"
  test -s "$page" || fail "no man page $page (help2man missing? run scripts/setup)"
  gzip -dc "$page" | grep -qF -- '\-\-content\-dir' || fail "$page lacks the options"
  # --help names the lookup, never the source tree's own folder.
  if "$bin/$program" --help | grep -qF "$source"; then fail "$program --help names $source"; fi
done

# A fresh data folder, from the root folder: the first level's summary.
cd /
out=$("$bin/mergefield-sim" --frames 60 --data-dir "$tmp/data" 2>/dev/null) ||
  fail "the installed mergefield-sim failed"
printf '%s\n' "$out" | grep -q '^LEVEL 1/50: 0 coins' || fail "no level summary in: $out"
test -f "$tmp/data/profile.db" || fail "no profile written"

# A folder given that holds nothing: exit 2, naming it.
status=0
err=$("$bin/mergefield-sim" --content-dir /nonexistent 2>&1 >/dev/null) || status=$?
test "$status" -eq 2 || fail "--content-dir /nonexistent exited $status"
printf '%s\n' "$err" | grep -qF /nonexistent || fail "the message does not name the folder: $err"

# Moved away from its content: it names every folder it tried, unless the configured prefix
# holds content, which it then plays on.
mkdir "$tmp/moved"
cp "$bin/mergefield-sim" "$tmp/moved/"
status=0
err=$("$tmp/moved/mergefield-sim" --frames 1 --data-dir "$tmp/moved-data" 2>&1 >/dev/null) ||
  status=$?
if [ -f "$configured/stats.json" ]; then
  test "$status" -eq 0 || fail "the moved program did not use $configured: $err"
else
  test "$status" -eq 2 || fail "the moved program exited $status"
  for folder in "$tmp/moved/content" "$tmp/share/mergefield" "$configured"; do
    printf '%s\n' "$err" | grep -qF "$folder" || fail "the message does not name $folder: $err"
  done
fi
