#!/bin/sh
# Two `mergefield-sim run` launches on one --data-dir, with another device language the second
# time: the dump's topics move from the first language's pair to the second's, and the device's
# subscriptions are what the data folder keeps.
set -eu
sim="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
launch() {
    printf 'language %s\nclock 2026-03-20T10:00:00+01:00\nframes 6\ndump\n' "$1" |
        "$sim" run - --data-dir "$dir" 2>/dev/null | grep -o '"topics":\[[^]]*\]'
}
test "$(launch es)" = '"topics":["all-es","all-es1"]'
test "$(launch fr)" = '"topics":["all-fr","all-fr1"]'
grep -q '"topics":\["all-fr","all-fr1"\]' "$dir/messaging.json"
