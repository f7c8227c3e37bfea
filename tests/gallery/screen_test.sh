#!/bin/sh
# One screen of the gallery, taken with this build's window and compared with its reference
# within the gallery's tolerance; on a difference the difference image goes beside the
# picture taken (NAME.diff.png). scripts/screens --update takes the references anew.
# Usage: screen_test.sh WINDOW MF_SCREEN_DIFF SCRIPT REFERENCE OUT.png
set -eu
window="$1"
compare="$2"
script="$3"
reference="$4"
out="$5"
here=$(dirname "$0")
rm -f "$out" "${out%.png}.diff.png"
sh "$here/../../tools/screen_diff/render_screen.sh" "$window" "$script" "$out"
"$compare" "$reference" "$out" --diff "${out%.png}.diff.png"
