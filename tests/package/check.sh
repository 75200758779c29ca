#!/usr/bin/env bash
# The Debian package: what it holds and needs, Debian's own checker (lintian), then installed,
# run, validated and purged in a throwaway root with dpkg --root, whose database holds this
# machine's installed packages so that dpkg checks every dependency against them. The
# machine's own packages are never touched: an installed fusewalk stays as it was. No sudo.
#   check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
fail() {
    echo "FAIL: $*"
    exit 1
}
# The machine's fusewalk, if any: its version and its binary's bytes, before and after.
installed() {
    dpkg-query -W -f='${Version} ${Status}\n' fusewalk 2>/dev/null || true
    md5sum /usr/games/fusewalk 2>/dev/null || true
}
before=$(installed)

info=$(dpkg-deb --info "$deb")
echo "$info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends has no $lib: $depends"
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/games/fusewalk ./usr/games/fusewalk-sim \
    ./usr/share/applications/org.example.fusewalk.desktop \
    ./usr/share/metainfo/org.example.fusewalk.metainfo.xml ./usr/share/man/man6/fusewalk.6.gz \
    ./usr/share/man/man6/fusewalk-sim.6.gz \
    ./usr/share/icons/hicolor/scalable/apps/org.example.fusewalk.svg \
    ./usr/share/doc/fusewalk/copyright ./usr/share/doc/fusewalk/changelog.gz; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
for size in 16 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/org.example.fusewalk.png" \
        <<<"$contents" || fail "the package lacks the ${size} px icon"
done
! grep -q "fusewalk_tests\|\.a$" <<<"$contents" || fail "the package holds test files"

# lintian: no error, and no warning but those explained in lintian-explained (a tag, then why).
command -v lintian >/dev/null || fail "lintian not found (./build.sh test installs it)"
explained=$(sed -n 's/^\([a-z0-9-]*\) .*/\1/p' "$here/lintian-explained")
said=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$said"
while read -r level _ tag _; do
    case "$level" in
    E:) fail "lintian: $tag" ;;
    W:) grep -qx "$tag" <<<"$explained" || fail "lintian warns $tag, explained nowhere" ;;
    esac
done <<<"$said"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
# Every package installed here but fusewalk, so that a dependency this machine lacks fails.
awk -v RS= -v ORS='\n\n' '/\nStatus: install ok installed/ && !/^Package: fusewalk\n/' \
    /var/lib/dpkg/status >"$root/var/lib/dpkg/status"
for list in /var/lib/dpkg/info/*.list; do # their files are this machine's, not the root's
    case "${list##*/}" in fusewalk.list | fusewalk:*) continue ;; esac
    : >"$root/var/lib/dpkg/info/${list##*/}"
done
dpkg=(dpkg --root="$root" --force-not-root --log=/dev/null)
export PATH=$PATH:/usr/sbin:/sbin # dpkg wants ldconfig and start-stop-daemon on the PATH
"${dpkg[@]}" -i "$deb" || fail "dpkg refused to install the package"
bin=$root/usr/games/fusewalk
version=$(dpkg-deb -f "$deb" Version)
[ "$("$bin" --version)" = "fusewalk $version" ] || fail "fusewalk --version said '$("$bin" --version)'"
"$bin" --help | grep -q -- "--record" || fail "fusewalk --help: $("$bin" --help 2>&1 | head -3)"
# The sim that came with it checks a run and makes its link.
link=$("$root/usr/games/fusewalk-sim" --link "$here/../runs/quit-record.fwr" 2>/dev/null) ||
    fail "fusewalk-sim --link of a kept run failed"
[[ "$link" == https://*"#run=1.0-L1-2-"* ]] || fail "fusewalk-sim --link printed '$link'"
grep -qx "Exec=/usr/games/fusewalk --user-data-dir" \
    "$root/usr/share/applications/org.example.fusewalk.desktop" || fail "the menu entry's Exec"
desktop-file-validate "$root/usr/share/applications/org.example.fusewalk.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.fusewalk.metainfo.xml"
for page in fusewalk fusewalk-sim; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page of $page: $warnings"
done

"${dpkg[@]}" --purge fusewalk || fail "dpkg could not purge the package"
left=$(find "$root" -mindepth 1 -path "$root/var/lib/dpkg" -prune -o -print | grep -vx "$root/var\|$root/var/lib" || true)
[ -z "$left" ] || fail "purged, the package left: $left"
[ "$(installed)" = "$before" ] || fail "this machine's fusewalk changed: '$before' became '$(installed)'"
echo "the package is good"
