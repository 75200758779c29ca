#!/usr/bin/env bash
# The Windows build's CPU under Wine beside the Linux build's, in one run on one Xvfb and one
# PulseAudio server with a null sink: the whole process, 15 s on the title and 15 s in a level,
# with the sound on, off (F3) and muted (--mute). Under Wine the process is the game's own
# (its Windows threads), as the task manager counts it; wineserver's share is told apart.
#   bench/wine_cpu.sh WINDOWS_BUILD LINUX_BUILD   (after ./build.sh test: build-win build-test)
set -euo pipefail
win=$(realpath "$1") linux=$(realpath "$2")
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
    timeout 10 "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
pulseaudio --exit-idle-time=-1 -n --load="module-null-sink sink_name=nul rate=48000 channels=1" \
    --load=module-native-protocol-unix 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
Xvfb :$((RANDOM % 100 + 300)) -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>display.txt >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
"$wine" cmd /c exit 2>/dev/null # the prefix made before anything is measured
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
# usage LABEL PROGRAM ARGS...: the game started, 3 s to settle, then 15 s of title and 15 s of
# level (Enter), each as a share of one core.
measure() {
    local label=$1 pid w a b c
    shift
    mkdir -p "run-$label" && cd "run-$label"
    "$@" >/dev/null 2>&1 </dev/null &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 300); do
        w=$(xdotool search --onlyvisible --name "^Fuse Walk$" 2>/dev/null | head -1) && [ -n "$w" ] && break
        sleep 0.1
    done
    # Under Wine the game's process is the one whose command line names the program.
    local game
    game=$(pgrep -f 'fusewalk\.exe' | tail -1 || true)
    [ -n "$game" ] || game=$pid
    [ -n "$w" ] && timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null ||
        { echo "wine_cpu.sh: $label: the game's window did not come up within 30 s and take the focus within 10 s" >&2; return 1; }
    case $label in *off*) sleep 1; xdotool key F3 ;; esac
    sleep 3
    a=$(ticks "$game")
    sleep 15
    b=$(ticks "$game")
    xdotool key Return
    sleep 3
    b2=$(ticks "$game")
    sleep 15
    c=$(ticks "$game")
    echo "$label: title $(echo "scale=2; ($b - $a) * 100 / $hz / 15" | bc) %, level $(echo "scale=2; ($c - $b2) * 100 / $hz / 15" | bc) % of a core"
    kill "$game" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    cd ..
}
for sound in on off muted; do
    args=()
    [ $sound = muted ] && args=(--mute)
    measure "linux, sound $sound" "$linux/fusewalk" "${args[@]}"
    measure "wine, sound $sound" "$wine" "$win/fusewalk.exe" "${args[@]}"
done
