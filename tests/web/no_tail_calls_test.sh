#!/bin/sh
# The page's module must load in browsers without wasm tail calls: its code holds calls but
# no return_call instruction. $1: the module.
set -eu
code="$(wasm-dis "$1")"
calls="$(printf '%s\n' "$code" | grep -c '(call ' || true)"
tails="$(printf '%s\n' "$code" | grep -c 'return_call' || true)"
echo "$1: $calls calls, $tails tail calls"
[ "$calls" -gt 0 ] && [ "$tails" -eq 0 ]
