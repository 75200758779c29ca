#!/usr/bin/env bash
# The real game binary, end to end: without a display, on a display that does not exist, on
# SDL's dummy driver, and in a real X server driven with synthetic key presses, both bare and
# under a window manager. Every step waits on what the window shows or on the process's state,
# never on a fixed sleep, and every wait has a limit that names what it waited for. The X
# server takes the first free display (-displayfd), so runs side by side never share one; every
# process started here is ended here, pass or fail.
# Then the speaker on real sound servers, PulseAudio and PipeWire, each with a null sink of its
# own, recorded from the sink's monitor.
#   xvfb_smoke.sh GAME XPROBE SIM IMGCMP TONES
set -u
game=$(realpath "$1")
probe=$(realpath "$2")
sim=$(realpath "$3")
imgcmp=$(realpath "$4")
tones=$(realpath "$5")
farewell="Thank you for playing Fuse Walk!"
defaults=$(printf 'Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1')
muted=$(printf 'Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1')
failures=0
fail() {
    echo "FAIL: $case: $*"
    failures=$((failures + 1))
}

# shellcheck source=until.sh
. "$(dirname "$0")/until.sh"
handlers_installed() { # SIGHUP, SIGINT and SIGTERM caught: bits 0, 1 and 14 of SigCgt
    local mask
    mask=$(awk '/^SigCgt/ {print $2}' "/proc/$pid/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((0x$mask & 0x4003) == 0x4003))
}
gone() { ! kill -0 "$pid" 2>/dev/null; }

# What the X server last said, where the game could not open its window on it.
xvfb_said() {
    grep -q "cannot open a window" err.txt 2>/dev/null || return 0
    echo "; Xvfb said: $(tail -n 5 xvfb.log 2>/dev/null | tr '\n' ' ')"
}
# The end of a run: status 0, the farewell, and the settings file expected.
finish() {
    local before=$failures
    until_ "the game to end" gone || kill -9 "$pid" 2>/dev/null
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "status $status, stderr '$(cat err.txt)'$(xvfb_said)"
    [ "$(cat out.txt)" = "$farewell" ] || fail "stdout was '$(cat out.txt)'"
    [ "$(cat fusewalk.dat 2>/dev/null)" = "$1" ] ||
        fail "settings file was '$(cat fusewalk.dat 2>/dev/null | od -c | head -3)'"
    [ "$failures" -ne "$before" ] || echo "ok: $case"
}

pid= xvfb= wm= servers= recorder=
work=$(mktemp -d)
stop() { # PID: asked to end, then made to
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    for p in $pid $wm $recorder $servers $xvfb; do stop "$p"; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

case="no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$game" >out.txt 2>err.txt </dev/null
status=$?
[ "$status" -eq 1 ] || fail "status $status"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -qi display err.txt || fail "stderr was '$(cat err.txt)'"
[ ! -e fusewalk.dat ] || fail "a settings file was written"

case="a display that does not exist"
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987 timeout 30 "$game" >out.txt 2>err.txt </dev/null
status=$?
[ "$status" -eq 1 ] || fail "status $status"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q ':987' err.txt || fail "stderr was '$(cat err.txt)'"

# SDL's dummy video driver, asked for by name, is a screen of its own: the game runs, and a
# SIGTERM once its handlers are in place ends it as a quit from the title screen does.
case="the dummy driver and SIGTERM"
rm -f fusewalk.dat
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" >out.txt 2>err.txt </dev/null &
pid=$!
until_ "the signal handlers" handlers_installed && kill -TERM "$pid"
finish "$defaults"

case="an X server"
# The first display no X server here has taken: neither its lock file nor its socket in the
# abstract namespace, which a chroot sharing this machine's network sees too (Xvfb -displayfd
# looks at the lock files alone, and a chroot has a /tmp of its own).
start_x() { # [SIZE], 1920x1440 unless given
    local n
    for n in $(seq 0 99); do
        [ -e "/tmp/.X$n-lock" ] && continue
        grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
        rm -f display.txt
        Xvfb ":$n" -displayfd 3 -nolisten tcp -screen 0 "${1:-1920x1440}x24" 3>display.txt >xvfb.log 2>&1 &
        xvfb=$!
        for _ in $(seq 200); do # ten seconds
            if [ -s display.txt ]; then
                export DISPLAY=:$n
                return 0
            fi
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.05
        done
        stop "$xvfb"
        xvfb=
    done
    return 1
}
if ! start_x; then
    echo "FAIL: cannot start Xvfb: $(tail -n 1 xvfb.log 2>/dev/null)"
    exit 1
fi
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

lit() { "$probe" "$win" "$@"; }
title_shown() { [ "$(lit 15 15 15 15)" = 1 ] && [ "$(lit 31 190 88 190)" = 58 ]; }
muted_label() { [ "$(lit 160 191 164 199)" -lt 45 ]; } # "Sound" where "Mute" leaves white
level_shown() { [ "$(lit 120 37 120 37)" = 1 ] && [ "$(lit 540 20 630 20)" = 91 ]; }
marker_on_1_2() { [ "$(lit 143 45 143 47)" = 3 ] && [ "$(lit 151 45 151 47)" = 3 ]; }
key_notice() { [ "$(lit 20 40 372 49)" -gt 3000 ] && [ "$(lit 80 120 300 127)" -gt 0 ]; }
stepped() { marker_on_1_2 || key_notice; }
# The key's notice, if the step found the key: it comes in the same pass as the marker, but
# the marker may be shown a moment before it.
notice_follows() {
    local _
    for _ in $(seq 20); do
        key_notice && return 0
        sleep 0.05
    done
    return 1
}
help_shown() { [ "$(lit 80 20 540 29)" -gt 4400 ]; }
help_gone() { level_shown && [ "$(lit 80 20 80 180)" = 0 ]; }
pause_shown() { [ "$(lit 20 80 412 89)" -gt 3500 ] && [ "$(lit 0 190 639 199)" = 0 ]; }
record_entry() { [ "$(lit 30 30 450 39)" -gt 3500 ] && [ "$(lit 250 68 250 68)" = 1 ]; }
key() { x xdotool key --clearmodifiers "$@"; }
window_shown() { # the window of this copy of the game
    win=$(x xdotool search --all --onlyvisible --pid "$pid" --name "Fuse Walk" 2>/dev/null | head -1)
    [ -n "$win" ]
}
focus() { focus_window "$win"; } # the keys go to this copy's window
launch() { # options: the game in the window, focused
    SDL_AUDIODRIVER=dummy "$game" "$@" >out.txt 2>err.txt </dev/null &
    pid=$!
    until_ "the game's window" window_shown && focus
}

start() { # options
    rm -f fusewalk.dat out.txt err.txt
    launch "$@" && until_ "the signal handlers" handlers_installed
    until_ "the title screen" title_shown
}
mute() {
    key F3
    until_ "the F3 box to offer Sound" muted_label
}
timer_changed() { [ "$(lit 541 21 629 59)" != "$1" ]; }
past_start() { # the timer's first new value: past the level's first moments, which drop keys
    until_ "the timer's first unit" timer_changed "$(lit 541 21 629 59)"
}
play() {
    key Return
    until_ "a level" level_shown && past_start
}

case="a session: title, sound, a level, a step, help, pause, quit, record, leave"
start && mute && play &&
    key Right && until_ "the marker on (1, 2)" stepped &&
    { ! notice_follows || { key Return && until_ "the marker after the key" marker_on_1_2; }; } &&
    key F1 && until_ "the help window" help_shown &&
    key Escape && until_ "the level again" help_gone &&
    key F10 && until_ "the pause dialog" pause_shown &&
    key Escape && until_ "the record entry" record_entry &&
    x xdotool type E2E && key Return && until_ "the title again" title_shown &&
    key F10
finish "$(printf 'E2E\r\n2\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1')"

# F11 on a bare X server, which has no window manager to make a window full screen: the window
# covers the screen itself, the picture whole, and F11 again gives back the window it was.
case="full screen with no window manager"
size_of() { x xwininfo -id "$win" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}'; }
covers() { [ "$(size_of)" = 1920x1440 ]; }
start && mute && before_size=$(size_of) && key F11 && until_ "the window over the screen" covers &&
    until_ "the whole picture over it" title_shown && key F11 &&
    until_ "the window it was" test "$(size_of)" = "$before_size" &&
    until_ "the whole picture in it" title_shown && key F10
finish "$muted"

case="the window destroyed from outside, no window manager"
start && mute && x xdotool windowclose "$win"
finish "$muted"

case="SIGINT during a level"
start && mute && play && kill -INT "$pid"
finish "$muted"

case="SIGTERM on the title"
start && mute && kill -TERM "$pid"
finish "$muted"

case="the terminal closed (SIGHUP) on the title"
start && mute && kill -HUP "$pid"
finish "$muted"

# The record is on disk as soon as it is entered: a kill then loses nothing.
case="SIGKILL after the record entry"
start && mute && play && key F10 && until_ "the pause dialog" pause_shown &&
    key Escape && until_ "the record entry" record_entry && x xdotool type Kept &&
    key Return && until_ "the title again" title_shown && kill -9 "$pid"
wait "$pid" 2>/dev/null
[ "$(cat fusewalk.dat 2>/dev/null)" = "$(printf 'Kept\r\n1\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1')" ] ||
    fail "settings file was '$(od -c fusewalk.dat 2>/dev/null | head -3)'"
[ "$failures" -gt 0 ] || echo "ok: $case"

# Two copies on one directory: the first sets a record and leaves; the second, started before
# it with the old file, leaves after it. The record stays; the settings are the second's.
case="two copies on one data directory"
rm -f fusewalk.dat
printf 'Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1' >fusewalk.dat
launch && until_ "the signal handlers" handlers_installed && until_ "the title screen" title_shown
second=$pid second_win=$win
mv out.txt second-out.txt
start && play && key F10 && until_ "the pause dialog" pause_shown && key Escape &&
    until_ "the record entry" record_entry && x xdotool type First && key Return &&
    until_ "the title again" title_shown && key F10 && until_ "the first copy to end" gone
stop "$pid"
pid=$second win=$second_win
focus && mute && key F10
mv second-out.txt out.txt
finish "$(printf 'First\r\n1\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1')"

# Print Screen or F12: the picture in the colour on screen, as the next free file, and never a
# key for the game; the same help screen as the sim's picture of it.
case="screenshots"
printf 'wait 100\npress F1\nwait 1000\nshot help.pbm\n' >help.sim
timeout 60 "$sim" help.sim >/dev/null
rm -f fusewalk-*.png
start --palette amber && key F1 && until_ "the help window" help_shown &&
    key Print && until_ "the first screenshot" test -s fusewalk-001.png &&
    key F12 && until_ "the second screenshot, by F12" test -s fusewalk-002.png &&
    [ "$(lit 5 4 colour)" = "#ffb000" ] || fail "lit pixels are not amber: $(lit 5 4 colour)"
"$imgcmp" fusewalk-001.png help.pbm | grep -q "^0 pixels differ, lit #ffb000" ||
    fail "the screenshot: $("$imgcmp" fusewalk-001.png help.pbm)"
cmp -s fusewalk-001.png fusewalk-002.png || fail "the same screen saved twice differs"
help_shown || fail "Print Screen or F12 reached the game"
key Escape && until_ "the title" title_shown && key F10
finish "$defaults"

case="a screenshot that cannot be saved"
for n in $(seq -w 1 999); do : >"fusewalk-$n.png"; done
start && key Print && until_ "the complaint" grep -q "cannot save a screenshot" err.txt &&
    title_shown && key F10
finish "$defaults"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "stderr was '$(cat err.txt)'"
[ ! -s fusewalk-001.png ] || fail "a file was overwritten"
rm -f fusewalk-*.png

# A run recorded in the window (a death on a short timer, a step, the record entry, help
# and a screenshot, then SIGTERM) replays headless to the same state and the same screen;
# replayed in the window it shows the recorded keys, its title says it is a replay, Space
# pauses it, and another key of the player's ends it without writing the settings file.
case="a recorded run"
dead() { [ "$(lit 320 100 320 100)" = 1 ]; } # the explosion at the screen's centre
# A fresh board: (1, 2) hatched, not a revealed square.
fresh() { level_shown && [ "$(lit 144 40 144 40)" = 1 ] && [ "$(lit 147 46 147 46)" = 0 ]; }
start --record run.fwr && mute &&
    key F1 && until_ "the help window" help_shown && key exclam && sleep 0.3 &&
    x xdotool type dusk && key Return End Return Escape && until_ "the title" title_shown &&
    play && until_ "the timer to run out" dead && until_ "the revealed board" level_shown &&
    key Return && until_ "the level again" fresh && past_start &&
    key Right && until_ "the marker on (1, 2)" stepped &&
    { ! notice_follows || { key Return && until_ "the marker after the key" marker_on_1_2; }; } &&
    key F10 && until_ "the pause dialog" pause_shown && key Escape &&
    until_ "the record entry" record_entry && x xdotool type Rec && key Return &&
    until_ "the title again" title_shown && key F1 && until_ "the help window" help_shown &&
    key Print && until_ "the screenshot" test -s fusewalk-001.png && kill -TERM "$pid"
finish "$(printf 'Rec\r\n3\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1')"
case="the recorded run replayed headless"
printf 'end\ndump end.txt\nshot end.pbm\n' >end.sim
mv fusewalk.dat recorded.dat
timeout 60 "$sim" --replay run.fwr end.sim >replay-out.txt 2>replay-err.txt ||
    fail "status $?: $(cat replay-err.txt)"
grep -q "consumed the recording exactly" replay-err.txt || fail "$(cat replay-err.txt)"
[ ! -e fusewalk.dat ] || fail "the replay wrote fusewalk.dat"
"$imgcmp" fusewalk-001.png end.pbm | grep -q "^0 pixels differ" ||
    fail "the final screen: $("$imgcmp" fusewalk-001.png end.pbm)"
grep -qx "recordName=Rec" end.txt && grep -qx "recordScore=3" end.txt &&
    grep -qx "soundOn=0" end.txt && grep -qx "lives=0" end.txt ||
    fail "the final state: $(head -20 end.txt | tr '\n' ' ')"
[ "$failures" -gt 0 ] || echo "ok: $case"
case="the recorded run replayed in the window, ended by a key"
printf 'Keep\r\n7\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1' >fusewalk.dat
launch --replay run.fwr && until_ "the title" title_shown && until_ "the recorded F3" muted_label
# It says it is a replay, and how to watch it: Space pauses it rather than end it.
x xdotool search --name "^Fuse Walk: a replay at 1x \(Space pauses" >/dev/null ||
    fail "the window's title: '$(xdotool search --name "Fuse Walk" getwindowname 2>/dev/null)'"
key space && sleep 0.5 && { ! gone || fail "Space ended the replay"; } && key space && key x
until_ "the replay to end" gone || kill -9 "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "status $status, stderr '$(cat err.txt)'"
[ "$(cat out.txt)" = "$farewell" ] || fail "stdout was '$(cat out.txt)'"
[ "$(cat fusewalk.dat)" = "$(printf 'Keep\r\n7\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1')" ] ||
    fail "the replay changed fusewalk.dat"
[ "$failures" -gt 0 ] || echo "ok: $case"
# Watched to its end at 16 times its pace: the picture it ended on (the help screen of the
# screenshot) stays, the title says what the run was, until a key.
case="the recorded run watched to its end"
before=$failures
over() { x xdotool search --name "^Fuse Walk: the run is over: verified" >/dev/null; }
launch --replay run.fwr && until_ "the title" title_shown && key plus plus plus plus &&
    until_ "the window's title to say the run is over" over && sleep 1 && help_shown ||
    fail "the picture held: $(lit 80 20 540 29) lit in the help's title"
gone && fail "it did not wait for a key"
key x && until_ "the window to close" gone
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "status $status, stderr '$(cat err.txt)'"
grep -q "^fusewalk: run.fwr: verified, 0:[0-9][0-9] long: score " err.txt || fail "stderr was '$(cat err.txt)'"
rm -f fusewalk-*.png
[ "$failures" -gt "$before" ] || echo "ok: $case"

# ---- the speaker on a sound server, as a player hears it: from the first tone on, whole and
# evenly spaced; the server killed and started again in a level, the tones back; a frozen
# server at the start, the window up at once and the game playing on silently.
sink="sink_name=nul rate=48000 channels=1 format=s16le"
# A try has 2 s, so that one that hangs leaves room for the next; what it said last is kept.
answers() {
    local status=0
    timeout -k 1 2 pactl info >/dev/null 2>pactl.txt || status=$?
    [ "$status" -eq 0 ] || [ -s pactl.txt ] || echo "status $status (124: no answer in 2 s)" >pactl.txt
    return "$status"
}
served() { answers && x pactl list short sinks 2>/dev/null | grep -q nul; }
# server_up WHAT CHECK...: waits 20 s for a server to answer; one that does not, or that has
# ended meanwhile, is told with the end of its own log.
servers_run() { local p; for p in $servers; do kill -0 "$p" 2>/dev/null || return 1; done; }
server_up() {
    local what=$1 end=$((SECONDS + 20))
    shift
    while [ "$SECONDS" -lt "$end" ] && servers_run; do
        "$@" && return 0
        sleep 0.05
    done
    servers_run && fail "waited in vain for $what (20 s)" || fail "a server ended before $what"
    echo "  pactl said: $(tr '\n' ' ' <pactl.txt 2>/dev/null); its log ends: $(tail -n 8 server.log | tr '\n' '|')"
    return 1
}
start_server() { # KIND
    # A server killed leaves its sockets: waiting on the files would find the old ones.
    rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock" "$XDG_RUNTIME_DIR/pulse/native"
    if [ "$1" = pulseaudio ]; then
        pulseaudio --exit-idle-time=-1 -n --load="module-null-sink $sink" \
            --load=module-native-protocol-unix >server.log 2>&1 &
        servers=$!
    else
        pipewire >server.log 2>&1 &
        servers=$!
        server_up "PipeWire's socket" test -S "$XDG_RUNTIME_DIR/pipewire-0" || return 1
        wireplumber >>server.log 2>&1 &
        servers="$servers $!"
        # PipeWire's pulse server makes its folder only if a stat just before found none, and
        # gives up if it is there by the mkdir: a pactl asking meanwhile makes it too (libpulse
        # does), which once in a few hundred starts left the test without a server. The folder
        # is made first, and nobody asks before the server's socket is there.
        mkdir -m 700 -p "$XDG_RUNTIME_DIR/pulse"
        pipewire-pulse >>server.log 2>&1 &
        servers="$servers $!"
        server_up "PipeWire's pulse socket" test -S "$XDG_RUNTIME_DIR/pulse/native" || return 1
        server_up "PipeWire's pulse server" answers || return 1
        x pactl load-module module-null-sink $sink >/dev/null && x pactl set-default-sink nul
    fi
    server_up "the null sink" served
}
stop_server() {
    for p in $servers; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    servers=
}
# A recorder that has been handed a second of what the sink played records it as it plays. It
# asks for a short latency: a null sink mixes as far ahead as its streams allow, and what its
# monitor has handed on is not taken back when a new stream joins (as a real card's buffer is
# written again): recorded at 100 ms, a game's first tone, started just after its stream
# joined, came out cut at the recorder's 100 ms boundary in 8 of 25 starts on a fresh server
# (at 10 ms: 0 of 20), though the stream held it whole.
recording() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge 96000 ]; }
record() { # FILE: from the sink's monitor, in the background
    parec -d nul.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 \
        >"$1" 2>/dev/null &
    recorder=$!
    patience=20 until_ "the recorder" recording "$1"
}
stop_recorder() { stop "$recorder"; recorder=; }
# usage WHAT RECORDING FIRST COUNT: COUNT tones of the recording from the FIRSTth (from 1; from
# the end when negative), each 3 ticks long (164.8 ms) and 9 ticks (494.3 ms) after the one
# before, within 2 ms ($TONE_SLACK_MS where set), as the title's walk and a level's beeps have
# them.
tones_are() {
    local list
    if [ "$3" -gt 0 ]; then
        list=$("$tones" "$2" | tail -n +"$3" | head -n "$4")
    else
        list=$("$tones" "$2" | tail -n $((-$3)) | head -n "$4")
    fi
    [ "$(echo "$list" | grep -c .)" -eq "$4" ] ||
        { fail "$1: $(echo "$list" | grep -c .) tones, not $4: $(echo $list)"; return; }
    echo "$list" | awk -v slack="${TONE_SLACK_MS:-2}" '
        function off(a, b) { return a - b > slack || b - a > slack }
        { if (off($2, 164.8)) bad = bad " a tone of " $2 " ms at " $1
          if (NR > 1 && off($1 - last, 494.3)) bad = bad " a spacing of " $1 - last " ms at " $1
          last = $1 }
        END { if (bad) { print bad; exit 1 } }' >tones-off.txt || fail "$1:$(cat tones-off.txt)"
}
# No sound server and no card: one line of the game's own, none of the libraries'.
case="no sound device"
rm -f fusewalk.dat
XDG_RUNTIME_DIR=$work SDL_AUDIODRIVER=alsa ALSA_CARD=99 "$game" >out.txt 2>err.txt </dev/null &
pid=$!
until_ "the game's window" window_shown && focus && until_ "the title screen" title_shown &&
    key Escape
finish "$defaults"
[ "$(cat err.txt)" = "fusewalk: no sound device: playing silently" ] || fail "stderr was '$(cat err.txt)'"

for kind in pulseaudio pipewire; do
    case="the speaker on $kind"
    missing=
    for tool in pactl parec "$kind"; do command -v "$tool" >/dev/null || missing="$missing $tool"; done
    if [ -n "$missing" ]; then
        fail "cannot run:$missing not found (./build.sh test installs them)"
        continue
    fi
    export XDG_RUNTIME_DIR=$work/runtime-$kind
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    # PipeWire's session manager wants a session bus of its own.
    bus=
    if [ "$kind" = pipewire ]; then
        bus=$(x dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null) ||
            { fail "cannot start a session bus"; continue; }
        export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | head -1)
        bus=$(echo "$bus" | tail -1)
    fi
    if start_server "$kind"; then
        rm -f fusewalk.dat
        record title.raw
        "$game" ${SOUND_SCALE:+--scale $SOUND_SCALE} >out.txt 2>err.txt </dev/null &
        pid=$!
        until_ "the game's window" window_shown && focus && until_ "the title screen" title_shown &&
            sleep 3 && key Return && until_ "a level" level_shown && sleep 5
        stop_recorder
        # The walk's steps from the first, and the level's beeps from a second in, after its
        # first unit, which begins part way through a tick.
        tones_are "the title's walk" title.raw 1 5
        tones_are "a level's beeps" title.raw -7 7
        case="the speaker on $kind: the server killed and started again"
        stop_server
        sleep 1
        # Back within seconds; how soon the server takes streams again is its own affair.
        start_server "$kind" && record back.raw && sleep 4 && stop_recorder &&
            TONE_SLACK_MS=10 tones_are "the beeps back" back.raw -4 4
        # Stopped as a hung server is, for 6 s, then let go on: the game's memory stays as it
        # was, and nothing it asked for meanwhile plays late: recorded from a second before the
        # stop to 4 s after it, every tone is whole but the one the stop cut and, on PipeWire,
        # what its graph itself held as it stopped (a few steps, under 40 ms), played as it goes
        # on. A recording from then on hears the beeps whole and in step.
        case="the speaker on $kind: the server stopped in a level and let go on"
        before_case=$failures
        record stop.raw && sleep 1
        before=$(ps -o rss= -p "$pid")
        kill -STOP $servers
        sleep 6
        grown=$(($(ps -o rss= -p "$pid") - before))
        kill -CONT $servers
        sleep 4
        stop_recorder
        [ "$grown" -lt "${GROWTH_SLACK_KIB:-400}" ] ||
            fail "the game grew by $grown KiB while the server stood"
        cut=$("$tones" stop.raw | awk '$2 < 150 && !($2 < 40 && ++blips == 1)' | grep -c .)
        [ "$cut" -le 1 ] || fail "$cut tones cut short, where only the stop may cut one"
        [ "$failures" -eq "$before_case" ] || echo "  the tones: $(echo $("$tones" stop.raw))"
        record after.raw && sleep 3 && stop_recorder &&
            TONE_SLACK_MS=10 tones_are "the beeps after the stop" after.raw -4 4
        kill -TERM "$pid"
        until_ "the game to end" gone
        wait "$pid"
        status=$?
        [ "$status" -eq 0 ] || fail "status $status"
        printf '%s\n' "fusewalk: the sound device went away: playing silently until one answers" \
            "fusewalk: the sound is back" \
            "fusewalk: the sound server has stopped answering: playing silently until it does" \
            "fusewalk: the sound is back" >lines.txt
        cmp -s lines.txt err.txt || fail "stderr was '$(cat err.txt)'"
        case="the speaker on $kind: a frozen server at the start"
        kill -STOP $servers
        began=$SECONDS
        "$game" --mute >out.txt 2>err.txt </dev/null &
        pid=$!
        kill -9 "$pid"; wait "$pid" 2>/dev/null # muted, it never speaks to a server: a control
        "$game" >out.txt 2>err.txt </dev/null &
        pid=$!
        patience=2 until_ "the game's window within 2 s" window_shown
        kill -CONT $servers
        focus && until_ "the title screen" title_shown && key Escape
        until_ "the game to end" gone
        wait "$pid"
        [ $? -eq 0 ] || fail "status $?"
        stop_server
    fi
    [ -z "$bus" ] || kill "$bus" 2>/dev/null
    unset DBUS_SESSION_BUS_ADDRESS
    [ "$failures" -gt 0 ] || echo "ok: the speaker on $kind"
done
unset XDG_RUNTIME_DIR

# Under a window manager, closing the window asks the game to end (WM_DELETE_WINDOW).
# Openbox answers queries before it manages windows (its first start on a new machine
# builds the font cache), so it is ready once it has taken a probe window.
openbox >openbox.log 2>&1 &
wm=$!
case="a window manager"
timeout -k 2 130 "$probe" wm 120 2>>openbox.log ||
    fail "openbox never managed a window: $(tail -n 1 openbox.log)"
case="closed by the window manager on the title"
start && mute && x wmctrl -c "Fuse Walk"
finish "$muted"
case="closed by the window manager during a level"
start && mute && play && x wmctrl -c "Fuse Walk"
finish "$muted"

# A screen smaller than the largest default window with its title bar: under openbox on
# 1280 x 1024 the window, frame and all, fits on the screen, as large as fits at 4:3.
case="the window on a 1280 x 1024 screen"
before=$failures
stop "$wm"
stop "$xvfb"
wm= xvfb=
fits() {
    local g frame left right top bottom
    g=$(x xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    frame=$(x xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    read -r gx gy gw gh <<<"$g"
    read -r left right top bottom <<<"$frame"
    [ -n "$bottom" ] && [ "$((gx - left))" -ge 0 ] && [ "$((gy - top))" -ge 0 ] &&
        [ "$((gx + gw + right))" -le 1280 ] && [ "$((gy + gh + bottom))" -le 1024 ] &&
        [ "$gw" -ge 1200 ] && [ "$((gw * 3 - gh * 4))" -le 4 ] && [ "$((gh * 4 - gw * 3))" -le 4 ]
}
if start_x 1280x1024; then
    openbox >openbox.log 2>&1 &
    wm=$!
    timeout -k 2 130 "$probe" wm 120 2>>openbox.log || fail "openbox never managed a window"
    start && mute && patience=10 until_ "a window that fits the screen" fits && title_shown ||
        fail "the window at ($gx, $gy), $gw x $gh, frame $left $right $top $bottom"
    x wmctrl -c "Fuse Walk"
    finish "$muted"
    # A scale the screen has no room for is said so, and the window that fits is opened; one
    # that started full screen leaves it for that window too.
    case="--scale 3 on a 1280 x 1024 screen, and --fullscreen left"
    start --scale 3 && patience=10 until_ "a window that fits the screen" fits && title_shown ||
        fail "the window at ($gx, $gy), $gw x $gh"
    grep -q "^fusewalk: --scale 3 (1920 x 1440) does not fit the screen's" err.txt ||
        fail "stderr was '$(cat err.txt)'"
    x wmctrl -c "Fuse Walk"
    finish "$defaults"
    start --fullscreen && key F11 && patience=10 until_ "a normal start's window" fits && title_shown ||
        fail "the window at ($gx, $gy), $gw x $gh"
    x wmctrl -c "Fuse Walk"
    finish "$defaults"
else
    fail "cannot start Xvfb at 1280 x 1024"
fi

if [ "$failures" -eq 0 ]; then
    echo "all cases passed"
    exit 0
fi
echo "$failures failed"
exit 1
