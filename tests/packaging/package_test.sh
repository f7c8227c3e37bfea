#!/bin/sh
# The Debian package CPack makes of the build tree: its files, its control fields, the
# dependencies it declares for every library the programs link, its programs run from where
# the package puts them, and Debian's own checks (lintian, appstreamcli) where installed.
# Arguments: the build tree and the project's version.
set -eu
build="$1"
version="$2"
source=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
lintian_pid=""
trap '[ -z "$lintian_pid" ] || kill "$lintian_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb="$tmp/mergefield_${version}_amd64.deb"
test -f "$deb" || fail "no $deb: $(ls "$tmp")"

# Debian's checker, when installed (scripts/setup installs it), takes the longest: it starts
# now and is waited for at the end.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1 &
  lintian_pid=$!
fi

field() { dpkg-deb -f "$deb" "$1"; }
test "$(field Package)" = mergefield || fail "package name $(field Package)"
test "$(field Version)" = "$version" || fail "version $(field Version)"
test "$(field Section)" = games || fail "section $(field Section)"
field Maintainer | grep -q '<.*@.*>' || fail "maintainer $(field Maintainer)"

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
# Debian puts a game's programs in /usr/games, and nothing of ours in /usr/bin.
for file in ./usr/games/mergefield ./usr/games/mergefield-sim ./usr/share/mergefield/stats.json \
    ./usr/share/mergefield/levels.json ./usr/share/mergefield/layout.json \
    ./usr/share/mergefield/theme.json \
    ./usr/share/mergefield/sounds/clips.txt ./usr/share/mergefield/sounds/merge.ogg \
    ./usr/share/applications/mergefield.desktop \
    ./usr/share/icons/hicolor/scalable/apps/mergefield.svg \
    ./usr/share/man/man6/mergefield.6.gz ./usr/share/man/man6/mergefield-sim.6.gz \
    ./usr/share/doc/mergefield/README.md ./usr/share/doc/mergefield/copyright \
    ./usr/share/doc/mergefield/changelog.gz \
    ./usr/share/metainfo/com.mergefield.game.metainfo.xml; do
  grep -qxF "$file" "$tmp/files" || fail "the package lacks $file"
done
if grep -q '^\./usr/bin/' "$tmp/files"; then
  fail "programs in /usr/bin: $(grep '^\./usr/bin/' "$tmp/files")"
fi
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
  exe="$tmp/root/usr/games/$program"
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

# The unpacked programs, from the root folder, on the content they find from /usr/games.
cd /
out=$("$tmp/root/usr/games/mergefield-sim" --frames 60 --data-dir "$tmp/data" 2>/dev/null) ||
  fail "the packaged mergefield-sim failed"
printf '%s\n' "$out" | grep -q '^LEVEL 1/50: 0 coins' || fail "no level summary in: $out"

# The changelog and the metainfo name this version as their latest (a version raised in
# CMakeLists.txt needs an entry in both).
latest=$(gzip -dc "$tmp/root/usr/share/doc/mergefield/changelog.gz" |
  sed -n '1s/^mergefield (\([^)]*\)).*/\1/p')
test "$latest" = "$version" || fail "the changelog's latest entry is $latest, not $version"
metainfo="$tmp/root/usr/share/metainfo/com.mergefield.game.metainfo.xml"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
# The screenshots it lists are the README's own pictures.
for picture in $(sed -n 's|.*<image[^>]*>.*/\(docs/[^<]*\)</image>.*|\1|p' "$metainfo"); do
  test -f "$source/$picture" || fail "the metainfo shows $picture, which is not in the source"
  grep -qF -e "($picture)" -e "src=\"$picture\"" "$source/README.md" ||
    fail "the README does not show $picture"
done
grep -q '<image' "$metainfo" || fail "the metainfo lists no screenshots"

# Debian's checker and AppStream's, when installed (scripts/setup installs both): no error
# nor warning; lintian's informational tags are left to the reader.
if [ -n "$lintian_pid" ]; then
  status=0
  wait "$lintian_pid" || status=$?
  lintian_pid=""
  test "$status" -eq 0 || { cat "$tmp/lintian" >&2; fail "lintian finds errors or warnings"; }
else
  echo "package test: lintian is not installed, so not run (scripts/setup installs it)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" >"$tmp/appstream" 2>&1 ||
    { cat "$tmp/appstream" >&2; fail "appstreamcli does not accept the metainfo"; }
else
  echo "package test: appstreamcli is not installed, so not run (scripts/setup installs appstream)"
fi
