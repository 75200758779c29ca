#!/usr/bin/env bash
# The speaker on a real sound server: PulseAudio, or PipeWire with its pulse server, with a
# null sink of its own, the game under Xvfb. CPU of the whole process and of each thread, 15 s
# on the title and 15 s in a level, the median of three runs, with the game's own stream and
# SDL's dummy driver side by side, and what the server itself spent meanwhile; then
# bench/speaker.cpp's recording from the sink's monitor: tone lengths and spacing, and the
# key-to-sound latency.
#   bench/speaker.sh [pulseaudio|pipewire]
#   FUSEWALK_BENCH_SDL=1 bench/speaker.sh ...   the same with SDL's drivers in place of ours
#   (on PipeWire its own choice, which is its pulseaudio driver, and its pipewire driver; the
#   recording is of the driver SDL_AUDIODRIVER names, its own choice where none)
# (needs pulseaudio-utils, xvfb, xdotool, libxtst-dev, bc, and pulseaudio or pipewire,
# pipewire-pulse, wireplumber and dbus)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-pulseaudio}
case $kind in
pulseaudio) ;;
pipewire) # its session manager needs a session bus
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || exec dbus-run-session -- "$0" "$@" ;;
*)
    echo "usage: bench/speaker.sh [pulseaudio|pipewire]" >&2
    exit 2
    ;;
esac
. bench/build.sh
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb=
servers=()
cleanup() {
    [ ${#servers[@]} -eq 0 ] || kill "${servers[@]}" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
# usage WHAT COMMAND...: waits up to 10 s for COMMAND to succeed, or says what never came.
await() {
    local what=$1
    shift
    for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return; sleep 0.1; done
    echo "$what never came (10 s)" >&2
    exit 1
}
sink="sink_name=nul rate=48000 channels=1 format=s16le"
if [ "$kind" = pulseaudio ]; then
    pulseaudio --exit-idle-time=-1 -n --load="module-null-sink $sink" \
        --load=module-native-protocol-unix 2>/dev/null &
    servers=($!)
    await "PulseAudio's answer" pactl info
else
    pipewire 2>/dev/null &
    servers=($!)
    await "PipeWire's socket" test -S "$XDG_RUNTIME_DIR/pipewire-0"
    wireplumber 2>/dev/null &
    servers+=($!)
    # Its folder first: the pulse server gives up where another makes it as it starts (pactl).
    mkdir -m 700 -p "$XDG_RUNTIME_DIR/pulse"
    pipewire-pulse 2>/dev/null &
    servers+=($!)
    await "PipeWire's pulse socket" test -S "$XDG_RUNTIME_DIR/pulse/native"
    await "PipeWire's pulse server" pactl info
    pactl load-module module-null-sink $sink >/dev/null
    await "the null sink" pactl set-default-sink nul
fi
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>display.txt >/dev/null 2>&1 &
xvfb=$!
await "Xvfb's display" test -s display.txt
export DISPLAY=:$(cat display.txt)

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
serverTicks() { # all of the server's processes
    local sum=0 p
    for p in "${servers[@]}"; do sum=$((sum + $(ticks "$p"))); done
    echo "$sum"
}
percent() { echo "scale=2; ($2 - $1) * 100 / $hz / $3" | bc; } # BEFORE AFTER SECONDS
# usage PID SECONDS: the process's share of a core, then each thread's, by name, then the
# sound server's.
usage() {
    local pid=$1 seconds=$2 t line
    declare -A before
    for t in /proc/"$pid"/task/*; do before[$t]=$(ticks "$pid/task/${t##*/}"); done
    local a b sa sb
    a=$(ticks "$pid")
    sa=$(serverTicks)
    sleep "$seconds"
    b=$(ticks "$pid")
    sb=$(serverTicks)
    line="process $(percent "$a" "$b" "$seconds")"
    for t in /proc/"$pid"/task/*; do
        line="$line $(cat "$t/comm")=$(percent "${before[$t]:-0}" "$(ticks "$pid/task/${t##*/}")" "$seconds")"
    done
    echo "$line server=$(percent "$sa" "$sb" "$seconds")"
}
# The game's own stream (PipeWire's graph itself on PipeWire, with its pulse-protocol stream
# beside it), then SDL's dummy driver.
ours="the game's own stream"
[ -z "${FUSEWALK_BENCH_SDL:-}" ] || ours="SDL's own choice of driver (built without our streams)"
drivers=(ours dummy)
[ "$kind" = pulseaudio ] || drivers=(ours pulseaudio dummy)
[ -z "${FUSEWALK_BENCH_SDL:-}" ] || [ "$kind" = pulseaudio ] || drivers=(ours pipewire dummy)
for driver in "${drivers[@]}"; do
    : >title.txt
    : >level.txt
    for run in 1 2 3; do
        SDL_AUDIODRIVER=${driver#ours} "$bin/fusewalk" >/dev/null 2>&1 &
        pid=$!
        sleep 3
        usage "$pid" 15 >>title.txt
        timeout 10 xdotool search --sync --name "Fuse Walk" windowfocus --sync >/dev/null 2>&1 ||
            echo "the game's window never took the focus (10 s); keys may go astray" >&2
        xdotool key space
        sleep 2
        usage "$pid" 15 >>level.txt
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done
    case $driver in
    ours) name="$kind, $ours" ;;
    pulseaudio) name="$kind, the game's stream by the pulse protocol" ;;
    pipewire) name="$kind, SDL's pipewire driver" ;;
    dummy) name="SDL's dummy driver" ;;
    esac
    for where in title level; do
        echo "$name, $where (% of a core, median of 3 by the process): $(sort -t' ' -k2 -n $where.txt | sed -n 2p)"
    done
done
"$bin/speaker" "$bin/fusewalk" nul.monitor
