#!/bin/sh
# `mergefield-sim run --hash`: the hash line follows the dumps on standard output, and the
# same script on the same seed hashes the same; another seed places the bought units elsewhere.
set -eu
sim="$1"
script='store int coin 100
store int level_unlock 2
store string current_team {"positions":[{"type":0,"evolution":0,"index_pos":2}]}
frames 3
dump
click buy_animal
click buy_human
seconds 1
'
play() { printf '%s' "$script" | "$sim" run - --memory --hash "$@" 2>/dev/null; }
a=$(play --seed 7)
b=$(play --seed 7)
c=$(play --seed 8)
test "$a" = "$b"
test "$(printf '%s\n' "$a" | wc -l)" -eq 2
line=$(printf '%s\n' "$a" | tail -n 1)
printf '%s\n' "$line" | grep -Eq '^[{]"hash":"[0-9a-f]{16}","fixed_steps":[0-9]+[}]$'
test "$(printf '%s\n' "$c" | tail -n 1)" != "$line"
# A script that cannot be read plays nothing and hashes nothing.
out=$("$sim" run /nonexistent/script --memory --hash 2>/dev/null) && exit 1
test -z "$out"
