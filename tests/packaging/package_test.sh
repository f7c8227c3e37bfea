#!/bin/sh
# The Debian package CPack makes of the build tree: its files, its control fields and the
# dependencies it declares for every library the programs link.
# Arguments: the build tree and the project's version.
set -eu
build="$1"
version="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb="$tmp/mergefield_${version}_amd64.deb"
test -f "$deb" || fail "no $deb: $(ls "$tmp")"

field() { dpkg-deb -f "$deb" "$1"; }
test "$(field Package)" = mergefield || fail "package name $(field Package)"
test "$(field Version)" = "$version" || fail "version $(field Version)"
test "$(field Section)" = games || fail "section $(field Section)"
field Maintainer | grep -q '<.*@.*>' || fail "maintainer $(field Maintainer)"

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
for file in ./usr/bin/mergefield ./usr/bin/mergefield-sim ./usr/share/mergefield/stats.json \
    ./usr/share/mergefield/levels.json ./usr/share/mergefield/layout.json \
    ./usr/share/mergefield/theme.json \
    ./usr/share/mergefield/sounds/clips.txt ./usr/share/mergefield/sounds/merge.wav \
    ./usr/share/applications/mergefield.desktop \
    ./usr/share/icons/hicolor/scalable/apps/mergefield.svg \
    ./usr/share/man/man6/mergefield.6.gz ./usr/share/man/man6/mergefield-sim.6.gz \
    ./usr/share/doc/mergefield/README.md; do
  grep -qxF "$file" "$tmp/files" || fail "the package lacks $file"
done
# Everything under /usr: nothing in a home folder, nothing the player owns.
if grep -v '^\./usr/' "$tmp/files" | grep -vqx '\./'; then
  fail "files outside /usr: $(grep -v '^\./usr/' "$tmp/files")"
fi
# No maintainer scripts: installing and removing run nothing that could reach a data folder.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort >"$tmp/control"
printf 'control\nmd5sums\n' | diff - "$tmp/control" || fail "control files beyond control and md5sums"

# Every library a program links is a declared dependency, by its Debian package; and what
# they open at run time: OpenGL through SDL, and the interface's font.
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g')
dpkg-deb -x "$deb" "$tmp/root"
for program in mergefield mergefield-sim; do
  exe="$tmp/root/usr/bin/$program"
  ldd "$exe" >"$tmp/ldd"
  for library in $(readelf -d "$exe" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    # By the folder the loader finds it in (x86_64-linux-gnu), not another architecture's.
    path=$(awk -v name="$library" '$1 == name && $3 ~ /^\// {print $3}' "$tmp/ldd")
    test -n "$path" || fail "$program: the loader finds no $library"
    folder=${path%/*}
    package=$(dpkg -S "*/${folder##*/}/$library" 2>/dev/null | head -n 1 | cut -d: -f1)
    test -n "$package" || fail "no Debian package holds $path"
    # The package itself, or a name it provides (libspdlog1.10 provides libspdlog1.10-fmt9).
    names="$package $(dpkg-query -W -f='${Provides}' "$package" | tr ',' '\n' | sed 's/(.*)//')"
    found=""
    for name in $names; do
      if printf '%s\n' "$depends" | grep -qx "$name"; then found=1; fi
    done
    test -n "$found" || fail "$program links $library of $package, which Depends lacks: $depends"
  done
done
for package in libgl1 fonts-dejavu-core; do
  printf '%s\n' "$depends" | grep -qx "$package" || fail "Depends lacks $package: $depends"
done
