#!/usr/bin/env bash
# The real game binary in a real X server: quitting with F10, SIGTERM while it runs, a setting
# changed with a key, and the error when there is no display at all.
set -u
game=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
farewell="Thank you for playing Fuse Walk!"
default_file=$(printf 'Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1')

# No display: one line naming the cause, non-zero status.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" >out.txt 2>err.txt </dev/null
status=$?
[ "$status" -ne 0 ] || fail "no display: status 0"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -qi display err.txt || fail "no display: stderr was '$(cat err.txt)'"
[ ! -e fusewalk.dat ] || fail "no display: a settings file was written"

# SDL's dummy video driver, asked for by name, is a screen of its own: the game runs and a
# SIGTERM ends it as a quit from the title screen does.
rm -f fusewalk.dat
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" >out.txt 2>err.txt </dev/null &
pid=$!
sleep 2 # past start-up, signal handlers in place, even under the sanitizers
kill -TERM $pid
wait $pid
status=$?
[ "$status" -eq 0 ] || fail "dummy driver: status $status, stderr '$(cat err.txt)'"
[ "$(cat out.txt)" = "$farewell" ] || fail "dummy driver: stdout was '$(cat out.txt)'"
[ "$(cat fusewalk.dat 2>/dev/null)" = "$default_file" ] || fail "dummy driver: no settings file"

# Under Xvfb: start the game, wait for its window, run the given steps, check how it ended.
play() {
    local name=$1 steps=$2 expected_file=$3
    rm -f fusewalk.dat out.txt
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" >out.txt 2>err.txt </dev/null & pid=$!
        win=$(xdotool search --sync --onlyvisible --name "Fuse Walk" | head -1)
        xdotool windowfocus --sync "$win" 2>/dev/null
        sleep 0.3
        eval "$2"
        for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
        kill -9 $pid 2>/dev/null && echo "still running" >>err.txt
        wait $pid; echo $? >status.txt' _ "$game" "$steps"
    [ "$(cat status.txt 2>/dev/null)" = 0 ] || fail "$name: status $(cat status.txt 2>/dev/null), stderr '$(cat err.txt)'"
    [ "$(cat out.txt)" = "$farewell" ] || fail "$name: stdout was '$(cat out.txt)'"
    [ "$(cat fusewalk.dat 2>/dev/null)" = "$expected_file" ] || fail "$name: settings file was '$(cat fusewalk.dat 2>/dev/null)'"
}

play "F10 on the title" 'xdotool key F10' "$default_file"
play "SIGTERM" 'kill -TERM $pid' "$default_file"
play "F4 then Esc" 'xdotool key F4; sleep 0.2; xdotool key Escape' "${default_file%1}2"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
echo "0 passed, 1 failed"
exit 1
