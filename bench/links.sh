#!/usr/bin/env bash
# The length of a shared run's link, as the page and `fusewalk-sim --link` make it: a cleared
# level 1 (tests/sim/clear_level.sim) after no time and after an hour on the title, a game over
# on level 3 (the soak's careful player turned reckless there) and a whole winning game (the
# careful soak player), each a game kept as a run of its own (--record-last).
#   bench/links.sh BUILD_DIR   (a build with the tests: build-test)
set -euo pipefail
build=$(realpath "$1")
sim=$build/fusewalk-sim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$work"
length() { # RUN NAME
    local link
    link=$("$sim" --link "$1" 2>/dev/null) || { echo "$2: no link ($("$sim" --link "$1" 2>&1 | tail -1))"; return; }
    echo "$2: $(stat -c %s "$1") bytes, a link of ${#link} characters ($("$sim" --replay "$1" 2>&1 | tail -1 | sed 's/^[^:]*: [^:]*: //'))"
}
for idle in 0 3600000; do
    mkdir -p "idle-$idle"
    # The hour before its first command, the calendar an hour earlier: the same board.
    awk -v idle="$idle" '/^clock/ {print "clock " $2 - idle / 1000; next}
        !done && !/^(#|$)/ {print "wait " idle; done = 1} {print}' \
        "$here/tests/sim/clear_level.sim" >"idle-$idle/play.sim"
    (cd "idle-$idle" && "$sim" --record-last play.sim >/dev/null)
    length "idle-$idle/last.fwr" "a cleared level 1 after $((idle / 60000)) minutes on the title"
done
mkdir -p soak stumble
FUSEWALK_SOAK_GAMES=1 FUSEWALK_SOAK_KEEP=$work/soak "$build/tests/fusewalk_tests" \
    --gtest_filter='Soak.Careful*' >/dev/null
FUSEWALK_SOAK_GAMES=1 FUSEWALK_SOAK_STUMBLE=3 FUSEWALK_SOAK_KEEP=$work/stumble \
    "$build/tests/fusewalk_tests" --gtest_filter='Soak.Careful*' >/dev/null || true
length stumble/careful-0-1.fwr "a game over on level 3"
length soak/careful-0-1.fwr "a whole winning game"
# Watching the winning game from level 20: run ahead headless to it, as the window and the page
# do; the sim's whole replay of it, worst of five, is what that costs at the most.
worst=0
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$sim" --replay soak/careful-0-1.fwr >/dev/null 2>&1
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$ms" -gt "$worst" ] && worst=$ms
done
echo "the whole winning game replayed headless: at most $worst ms"
