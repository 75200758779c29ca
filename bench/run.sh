#!/usr/bin/env bash
# The benchmarks: idle CPU, peak memory, start-up to the first window and picture, delay and
# tick accuracy, key-to-screen latency, a level's timer and beeps against the wall clock, all of
# the real binary under Xvfb, and the sim's speed over a whole game. Prints the figures.
# bench/memory.sh (memory over ten minutes) and bench/soak.sh (the long soak) run apart.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    bin=$1
    cpu() { awk "{print \$14 + \$15}" /proc/$1/stat; }
    hz=$(getconf CLK_TCK)
    for i in 1 2 3 4 5; do "$bin/first_window" "$bin/fusewalk"; done | sort -n | sed -n 3p |
        xargs printf "start-up (median of 5): window mapped %s ms, first picture %s ms\n"
    "$bin/fusewalk" >/dev/null & pid=$!
    sleep 2
    # The whole process, and the game'"'"'s own thread apart from the sound card'"'"'s.
    usage() { # what, seconds
        local a b ga gb
        a=$(cpu $pid); ga=$(cpu $pid/task/$pid); sleep $2; b=$(cpu $pid); gb=$(cpu $pid/task/$pid)
        echo "$1: $(echo "scale=2; ($b - $a) * 100 / $hz / $2" | bc) % of a core, the game thread $(echo "scale=2; ($gb - $ga) * 100 / $hz / $2" | bc) %"
    }
    usage "idle CPU on the title screen" 30
    xdotool key space; sleep 2
    usage "CPU while a level waits for keys" 30
    echo "peak memory: $(grep VmHWM /proc/$pid/status | awk "{print \$2}") KiB"
    kill $pid; wait $pid >/dev/null
    "$bin/bench_timing"
    "$bin/key_latency" "$bin/fusewalk" 300
    "$bin/level_clock" "$bin/fusewalk" "$PWD/level-audio.raw"
' _ "$bin"

start=$(date +%s%N)
"$bin/fusewalk-sim" "$OLDPWD/bench/full_game.sim" >/dev/null
end=$(date +%s%N)
echo "fusewalk-sim, a whole game of 241 s virtual time: $(( (end - start) / 1000000 )) ms wall time"
