#!/usr/bin/env bash
# The Debian package: what it holds and needs, then installed with apt, run from PATH, its
# menu entry, AppStream data and manual page validated, and removed without a trace.
#   check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
fail() {
    echo "FAIL: $*"
    exit 1
}

info=$(dpkg-deb --info "$deb")
echo "$info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends has no $lib: $depends"
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/games/fusewalk ./usr/share/applications/org.example.fusewalk.desktop \
    ./usr/share/metainfo/org.example.fusewalk.metainfo.xml ./usr/share/man/man6/fusewalk.6 \
    ./usr/share/icons/hicolor/scalable/apps/org.example.fusewalk.svg \
    ./usr/share/doc/fusewalk/copyright; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
for size in 16 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/org.example.fusewalk.png" \
        <<<"$contents" || fail "the package lacks the ${size} px icon"
done
! grep -q "fusewalk-sim\|fusewalk_tests\|\.a$" <<<"$contents" || fail "the package holds test files"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb"
# Debian's games live in /usr/games, which a desktop session's PATH has.
export PATH=$PATH:/usr/games
[ "$(command -v fusewalk)" = /usr/games/fusewalk ] || fail "fusewalk is not in /usr/games"
grep -qx "Exec=/usr/games/fusewalk --user-data-dir" \
    /usr/share/applications/org.example.fusewalk.desktop || fail "the menu entry's Exec"
version=$(dpkg-deb -f "$deb" Version)
[ "$(fusewalk --version)" = "fusewalk $version" ] || fail "fusewalk --version said '$(fusewalk --version)'"
desktop-file-validate /usr/share/applications/org.example.fusewalk.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.example.fusewalk.metainfo.xml
warnings=$(MANWIDTH=80 man --warnings -l /usr/share/man/man6/fusewalk.6 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq fusewalk
[ ! -e /usr/games/fusewalk ] || fail "/usr/games/fusewalk is left after removal"
[ ! -e /usr/share/applications/org.example.fusewalk.desktop ] || fail "the menu entry is left"
echo "the package is good"
