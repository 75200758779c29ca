#!/usr/bin/env bash
# The Windows build's libraries, SDL 2, libpng and zlib, from Debian's own source packages of
# the versions pinned below, cross-built with mingw-w64 as static libraries into PREFIX. The
# sources come through an apt setup of this script's own (its sources list, lists and cache
# under WORK), so the machine's apt setup is left as it is; each tarball is checked against its
# pinned hash before it is built.
#   deps.sh WORK PREFIX
set -euo pipefail
work=$(realpath -m "$1") prefix=$(realpath -m "$2")
host=x86_64-w64-mingw32
# name, Debian version, the upstream tarball's SHA-256
PINS=(
    "zlib 1:1.2.13.dfsg-1 71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1"
    "libpng1.6 1.6.39-2+deb12u5 a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441"
    "libsdl2 2.26.5+dfsg-1 b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3"
)
# The licences the zip and the installer ship beside the game's, one a library, from their sources
# (zlib's in its header) and from Debian's record of mingw-w64's (winpthreads, linked in).
licences() {
    local dir=$prefix/licences src=$work/src
    mkdir -p "$dir"
    cp "$src/libsdl2/LICENSE.txt" "$dir/SDL2.txt"
    cp "$src/libpng1.6/LICENSE" "$dir/libpng.txt"
    sed -n '1,/^\*\//p' "$src/zlib/zlib.h" | sed '1d;$d' >"$dir/zlib.txt"
    awk -v RS= -v ORS='\n\n' '/^Files: mingw-w64-libraries\/winpthreads/ || /^License: (expat|BSD-3-clause)\n/' \
        /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$dir/winpthreads.txt"
    for f in SDL2 libpng zlib winpthreads; do
        [ -s "$dir/$f.txt" ] || { echo "deps.sh: no licence text for $f" >&2; exit 1; }
    done
}
if [ -f "$prefix/.done" ] && [ "$(cat "$prefix/.done")" = "${PINS[*]}" ]; then
    [ -s "$prefix/licences/winpthreads.txt" ] || licences
    exit 0
fi

apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/src"
cat > "$apt_dir/sources.list.d/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
     -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
timeout 300 "${apt[@]}" update > "$work/apt.log" 2>&1 ||
    { echo "deps.sh: apt-get update failed (within 300 s); see $work/apt.log" >&2; exit 1; }

cd "$work/src"
for pin in "${PINS[@]}"; do
    read -r name version sum <<< "$pin"
    upstream=${version#*:}
    upstream=${upstream%-*}
    if ! ls "${name}_${upstream}".orig.tar.* > /dev/null 2>&1; then
        timeout 300 "${apt[@]}" source --download-only "$name=$version" >> "$work/apt.log" 2>&1 || {
            echo "deps.sh: Debian's archive no longer has $name $version (see $work/apt.log);" \
                 "pin the version it has now, and its tarball's hash" >&2
            exit 1
        }
    fi
    tarball=$(ls "${name}_${upstream}".orig.tar.*)
    echo "$sum  $tarball" | sha256sum -c --quiet - ||
        { echo "deps.sh: $tarball is not the pinned tarball" >&2; exit 1; }
    rm -rf "$name"
    mkdir "$name"
    tar -xf "$tarball" -C "$name" --strip-components=1
done

jobs=$(nproc)
mkdir -p "$prefix/include" "$prefix/lib"
# zlib's few files straight (Debian's tarball leaves out its makefile for this target)
(cd zlib && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
    inflate inftrees trees uncompr zutil; do $host-gcc -O2 -c $c.c -o $c.o || exit 1; done &&
    $host-ar rcs libz.a ./*.o) > "$work/zlib.log" 2>&1
cp zlib/zlib.h zlib/zconf.h "$prefix/include/"
cp zlib/libz.a "$prefix/lib/"
(cd libpng1.6 && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" && make -j"$jobs" install) \
    > "$work/libpng.log" 2>&1
(cd libsdl2 && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static &&
    make -j"$jobs" install) > "$work/sdl2.log" 2>&1
licences
echo "${PINS[*]}" > "$prefix/.done"
