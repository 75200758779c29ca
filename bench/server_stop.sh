#!/usr/bin/env bash
# The game's memory while its PulseAudio server stands stopped (SIGSTOP, as a hung one is) for
# 60 s in a level, on a null sink under Xvfb, and what the game says of it.
#   bench/server_stop.sh FUSEWALK
set -u
game=$(realpath "$1")
work=$(mktemp -d)
cd "$work"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio --exit-idle-time=-1 -n --load="module-null-sink sink_name=nul rate=48000 channels=1" \
    --load=module-native-protocol-unix >server.log 2>&1 &
server=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
Xvfb :$((RANDOM % 100 + 400)) -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>display.txt \
    >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
"$game" >out.txt 2>err.txt &
pid=$!
timeout 10 xdotool search --sync --name "^Fuse Walk$" windowfocus --sync >/dev/null 2>&1 ||
    { echo "server_stop.sh: the game's window did not come up and take the focus within 10 s" >&2; exit 1; }
xdotool key Return
sleep 3
start=$(ps -o rss= -p "$pid")
kill -STOP "$server"
for t in 10 20 30 40 50 60; do
    sleep 10
    echo "the server stopped $t s: the game $(($(ps -o rss= -p "$pid") - start)) KiB larger"
done
kill -CONT "$server"
sleep 2
echo "2 s after it went on: $(($(ps -o rss= -p "$pid") - start)) KiB larger"
kill "$pid"
wait "$pid"
sed 's/^/said: /' err.txt
kill "$xvfb" "$server"
rm -rf "$work"
