#!/usr/bin/env bash
# The Windows build under Wine: every golden script of the sim gives, byte for byte, what it
# gives natively, and so does a replay. The portable zip holds the game, the sim, the README
# and the licence; unpacked, the game's window under Xvfb shows the title (by its pixels), takes
# keys (the sound label, a level, the pause, the record, F10 to leave), keeps its settings file
# beside the game and exits 0; the Linux build reads that file back and leaves it unchanged.
# The installer puts the game under Program Files with a Start-menu entry, and its uninstaller
# takes it all away again. Every wait has a limit and says what it waited for; every process
# started here is ended here.
#   wine_test.sh SOURCE_DIR WINDOWS_BUILD NATIVE_SIM XPROBE   (WINDOWS_BUILD after cpack)
set -u
# Wine turns the Unix names of files into Windows's by the locale: without a UTF-8 one (a fresh
# machine's shell may have none) a folder of Cyrillic, Greek or CJK letters cannot be opened at
# all, where Windows, whose names are Unicode, opens it.
export LC_ALL=C.UTF-8
src=$(realpath "$1")
win=$(realpath "$2")
sim=$(realpath "$3")
probe=$(realpath "$4")
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
failures=0
fail() {
    echo "FAIL: $case: $*"
    failures=$((failures + 1))
}
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A player whose name goes beyond the Windows code page: Wine names the new prefix's user, and
# the user's folders, after $USER.
person="Dvořák 花子"
export USER=$person LOGNAME=$person
pid= xvfb=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    timeout 10 "$(dirname "$wine")/wineserver" -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
started=$SECONDS

case="the sim's golden scripts"
for script in "$src"/tests/sim/*.sim; do
    name=$(basename "$script" .sim)
    mkdir "$work/$name"
    (cd "$work/$name" && timeout 120 "$wine" "$win/fusewalk-sim.exe" "$script" >stdout.txt 2>err.txt) ||
        fail "$name: status $?, stderr '$(cat "$work/$name/err.txt")'"
    rm -f "$work/$name/err.txt"
    diff -r "$work/$name" "$src/tests/sim/golden/$name" >"$work/$name.diff" ||
        fail "$name differs from its golden copy: $(head -c 300 "$work/$name.diff")"
done
[ "$failures" -gt 0 ] || echo "ok: $case"

case="a replay, checked"
cp "$src/tests/fuzz/corpus/replay/real-session.fwr" "$work/run.fwr"
native=$(cd "$work" && timeout 60 "$sim" --replay run.fwr --json 2>&1)
windows=$(cd "$work" && timeout 120 "$wine" "$win/fusewalk-sim.exe" --replay run.fwr --json 2>&1 </dev/null)
[ -n "$native" ] && [ "$native" = "$windows" ] || fail "natively '$native', under Wine '$windows'"
[ "$failures" -gt 0 ] || echo "ok: $case"

# Without a display the game says so in a line of its own and ends with status 1, its sound
# stopped first.
case="no display"
mkdir "$work/nodisplay"
(cd "$work/nodisplay" && env -u DISPLAY SDL_AUDIODRIVER=dummy timeout 60 "$wine" "$win/fusewalk.exe" \
    >out.txt 2>err.txt </dev/null)
status=$?
[ "$status" -eq 1 ] || fail "status $status"
[ "$(wc -l <"$work/nodisplay/err.txt")" -eq 1 ] && grep -q "cannot open a window" "$work/nodisplay/err.txt" ||
    fail "stderr was '$(cat "$work/nodisplay/err.txt")'"
[ "$failures" -gt 0 ] || echo "ok: $case"
# Wine's own processes, started without a display, are ended before the window needs one.
timeout 10 "$(dirname "$wine")/wineserver" -k 2>/dev/null
timeout 30 "$(dirname "$wine")/wineserver" -w 2>/dev/null || fail "Wine's processes still running 30 s after they were ended"

case="the portable zip"
zip=$(ls "$win"/fusewalk-*-windows-x64.zip 2>/dev/null | head -1)
mkdir "$work/game"
if [ -z "$zip" ]; then
    fail "no zip in $win"
else
    (cd "$work/game" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
    listed=$(cd "$work/game" && ls | tr '\n' ' ')
    [ "$listed" = "LICENSE-SDL2.txt LICENSE-libpng.txt LICENSE-winpthreads.txt LICENSE-zlib.txt LICENSE.txt README.txt fusewalk-sim.exe fusewalk.com fusewalk.exe " ] ||
        fail "it holds $listed"
    for f in "$work"/game/*.txt; do
        [ "$(tr -cd '\n' <"$f" | wc -c)" = "$(grep -c $'\r$' "$f")" ] || fail "$(basename "$f") has lines without CR LF"
    done
    grep -q $'Fuse Walk .* for Windows\r$' "$work/game/README.txt" || fail "README.txt has no CR LF lines"
fi
[ "$failures" -gt 0 ] || echo "ok: $case"

case="the window, unpacked from the zip"
# shellcheck source=../e2e/until.sh
. "$(dirname "$0")/../e2e/until.sh"
patience=60 # Wine's first window in a fresh prefix takes a while
lit() { "$probe" "$window" "$@"; }
found() { window=$(x xdotool search --onlyvisible --name "Fuse Walk" 2>/dev/null | head -1) && [ -n "$window" ]; }
title_shown() { [ "$(lit 15 15 15 15)" = 1 ] && [ "$(lit 31 190 88 190)" = 58 ]; }
muted_label() { [ "$(lit 160 191 164 199)" -lt 45 ]; }
level_shown() { [ "$(lit 120 37 120 37)" = 1 ] && [ "$(lit 540 20 630 20)" = 91 ]; }
pause_shown() { [ "$(lit 20 80 412 89)" -gt 3500 ] && [ "$(lit 0 190 639 199)" = 0 ]; }
record_entry() { [ "$(lit 30 30 450 39)" -gt 3500 ] && [ "$(lit 250 68 250 68)" = 1 ]; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
key() { x xdotool key --clearmodifiers "$@"; }
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display.txt" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display.txt")
cd "$work/game"
SDL_AUDIODRIVER=dummy "$wine" ./fusewalk.exe >out.txt 2>err.txt </dev/null &
pid=$!
until_ "the game's window" found && focus_window "$window" &&
    until_ "the title screen" title_shown &&
    key F3 && until_ "the F3 box to offer Sound" muted_label &&
    key Return && until_ "a level" level_shown &&
    key F10 && until_ "the pause dialog" pause_shown &&
    key Escape && until_ "the record entry" record_entry &&
    x xdotool type Win && key Return && until_ "the title again" title_shown && key F10
until_ "the game to end" gone || kill -9 "$pid" 2>/dev/null
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "status $status, stderr '$(cat err.txt)'"
# A line ends in CR LF on Windows.
[ "$(tr -d '\r' <out.txt)" = "Thank you for playing Fuse Walk!" ] || fail "stdout was '$(od -c out.txt | head -3)'"
expected=$(printf 'Win\r\n1\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1')
[ "$(cat fusewalk.dat 2>/dev/null)" = "$expected" ] ||
    fail "the settings file beside the game was '$(od -c fusewalk.dat 2>/dev/null | head -3)'"
[ "$failures" -gt 0 ] || echo "ok: $case"

case="its settings file, read by the Linux build"
cp fusewalk.dat before.dat
printf 'wait 100\ndump state.txt\npress F10\nwait 1000\n' >read.sim
timeout 60 "$sim" read.sim >/dev/null 2>err.txt || fail "status $?, stderr '$(cat err.txt)'"
grep -q '^recordName=Win$' state.txt && grep -q '^recordScore=1$' state.txt &&
    grep -q '^soundOn=0$' state.txt || fail "read as '$(tr '\n' ' ' <state.txt)'"
cmp -s before.dat fusewalk.dat || fail "the Linux build changed it"
[ "$failures" -gt 0 ] || echo "ok: $case"

# A game played with --record-last and --data-dir: its run and the settings go to the data
# directory, nothing beside the game.
case="--data-dir and --record-last"
mkdir "$work/data"
"$wine" ./fusewalk.exe --record-last --data-dir "Z:$(echo "$work/data" | tr / '\\')" \
    >/dev/null 2>err.txt </dev/null &
pid=$!
until_ "the game's window" found && focus_window "$window" &&
    until_ "the title screen" title_shown && key Return && until_ "a level" level_shown &&
    key F10 && until_ "the pause dialog" pause_shown && key Escape &&
    until_ "the record entry" record_entry && x xdotool type Two && key Return &&
    until_ "the title again" title_shown && key F10
until_ "the game to end" gone || kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
[ -s "$work/data/last.fwr" ] && [ -s "$work/data/fusewalk.dat" ] ||
    fail "the data directory holds: $(ls "$work/data" | tr '\n' ' ')"
[ ! -e last.fwr ] || fail "it recorded beside the game instead"
timeout 60 "$sim" --replay "$work/data/last.fwr" >/dev/null 2>replay.txt ||
    fail "the game's run does not verify: $(cat replay.txt)"
[ "$failures" -gt 0 ] || echo "ok: $case"

# Installed, the game as a player starts it: from its Start-menu entry, and by a double click on
# a run; then taken away by the uninstaller's entry.
case="the installer, its Start-menu entries and a run opened from Explorer"
installer=$(ls "$win"/fusewalk-*-windows-x64.exe 2>/dev/null | head -1)
installed="$WINEPREFIX/drive_c/Program Files/Fuse Walk"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Fuse Walk"
menuWin='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Fuse Walk'
# The uninstaller runs on from a copy of itself: done when Wine has nothing left running.
settle() { timeout 60 "$(dirname "$wine")/wineserver" -w || fail "Wine still busy after 60 s"; }
game_pid() { pgrep -f 'Fuse Walk.fusewalk\.exe' | head -1; }
started() { pid=$(game_pid) && [ -n "$pid" ] && found; }
replay_over() { x xdotool search --name "^Fuse Walk: the run is over: verified" >/dev/null; }
if [ -z "$installer" ]; then
    fail "no installer in $win"
else
    timeout 120 "$wine" "$installer" /S || fail "the installer: status $?"
    settle
    for f in fusewalk.exe fusewalk.com fusewalk-sim.exe README.txt LICENSE.txt LICENSE-SDL2.txt \
        LICENSE-libpng.txt LICENSE-zlib.txt LICENSE-winpthreads.txt Uninstall.exe; do
        [ -f "$installed/$f" ] || fail "no $f under Program Files"
    done
    SDL_AUDIODRIVER=dummy "$wine" start "$menuWin\\Fuse Walk.lnk" >/dev/null 2>&1 </dev/null
    until_ "the game started by its Start-menu entry" started && focus_window "$window" &&
        until_ "the title screen" title_shown && key F10
    until_ "the game to end" gone || kill -9 "$pid" 2>/dev/null
    pid=
    cp "$src/tests/runs/quit-record.fwr" "$work/opened.fwr"
    SDL_AUDIODRIVER=dummy "$wine" start /unix "$work/opened.fwr" >/dev/null 2>&1 </dev/null
    until_ "the run opened from its file, shown to its end" replay_over && started &&
        focus_window "$window" && key x
    until_ "the replay's window to close" gone || kill -9 "$pid" 2>/dev/null
    pid=
    timeout 60 "$wine" "$installed/fusewalk-sim.exe" --help >help.txt 2>&1 </dev/null &&
        grep -q "usage: fusewalk-sim" help.txt || fail "the installed sim said '$(head -c 200 help.txt)'"
    timeout 120 "$wine" start /wait "$menuWin\\Uninstall.lnk" /S || fail "the uninstaller: status $?"
    settle
    # Under Wine the game's folder may be written, so its record was kept there: that stays.
    left=$(ls -A "$installed" 2>/dev/null | tr '\n' ' ')
    [ -z "$left" ] || [ "$left" = "fusewalk.dat " ] || fail "left under Program Files: $left"
    [ ! -e "$menu" ] || fail "left in the Start menu: $(ls "$menu" | tr '\n' ' ')"
fi
[ "$failures" -gt 0 ] || echo "ok: $case"

# A run dropped on the game: Explorer gives its path alone.
case="a run dropped on fusewalk.exe"
SDL_AUDIODRIVER=dummy "$wine" ./fusewalk.exe "Z:$(echo "$work/opened.fwr" | tr / '\\')" \
    >/dev/null 2>err.txt </dev/null &
pid=$!
until_ "the dropped run, shown to its end" replay_over && found && focus_window "$window" && key x
until_ "the replay's window to close" gone || kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
[ "$failures" -gt 0 ] || echo "ok: $case"

# Names of any letters: the game in a folder of Cyrillic, Greek and CJK letters, its player
# Czech and Japanese ($USER above); its settings where they belong, a run read from there.
case="a folder and a user of any letters"
before=$failures
unicode="$work/Игра Γάμος 游戏"
roaming="$WINEPREFIX/drive_c/users/$person/AppData/Roaming"
mkdir -p "$unicode"
(cd "$unicode" && cmake -E tar xf "$zip") || fail "cannot unpack into $unicode"
cd "$unicode"
for how in beside user; do
    SDL_AUDIODRIVER=dummy "$wine" ./fusewalk.exe $([ $how = user ] && echo --user-data-dir) \
        >out.txt 2>err.txt </dev/null &
    pid=$!
    until_ "the game's window ($how)" found && focus_window "$window" &&
        until_ "the title screen" title_shown && key F3 && until_ "the F3 box to offer Sound" muted_label &&
        key F10
    until_ "the game to end" gone || kill -9 "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$how: status $status, stderr '$(cat err.txt)'"
done
[ -s "$unicode/fusewalk.dat" ] || fail "no settings beside the game in $unicode"
[ -s "$roaming/Fuse Walk/fusewalk.dat" ] ||
    fail "no settings in the user's application data: $(ls -R "$WINEPREFIX/drive_c/users" | head -c 300)"
cp "$work/opened.fwr" "$unicode/запись.fwr"
timeout 60 "$wine" ./fusewalk-sim.exe --replay "запись.fwr" >/dev/null 2>replay.txt </dev/null &&
    grep -q "verified" replay.txt || fail "a run under $unicode: '$(cat replay.txt)'"
cd "$work/game"
[ "$failures" -gt "$before" ] || echo "ok: $case"

# Another program holding the settings file (a virus scanner, an indexer) as the record is
# saved: the save waits its turn and lands once the file is let go.
case="a settings file held by another program"
mkdir "$work/held" && cd "$work/held"
printf 'Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1' >fusewalk.dat
"$wine" "$win/holder.exe" fusewalk.dat 3000 >/dev/null 2>&1 </dev/null &
holder=$!
patience=30 until_ "the holder to hold the file" test -e fusewalk.dat.held
timeout 120 "$wine" "$win/fusewalk-sim.exe" "$src/tests/sim/pause_record.sim" >/dev/null 2>err.txt </dev/null ||
    fail "the sim: status $?, stderr '$(cat err.txt)'"
wait "$holder" 2>/dev/null
grep -q "another program holds it; trying again" err.txt || fail "stderr was '$(cat err.txt)'"
cmp -s fusewalk.dat "$src/tests/sim/golden/pause_record/fusewalk.dat" ||
    fail "the record was lost: '$(od -c fusewalk.dat | head -3)'"
cd "$work/game"
[ "$failures" -gt 0 ] || echo "ok: $case"

# An application-data folder that cannot be used (a file of that name is in the way): the start
# says why, and ends.
case="an application-data folder that cannot be used"
rm -rf "$roaming/Fuse Walk" && echo in-the-way >"$roaming/Fuse Walk"
SDL_AUDIODRIVER=dummy timeout 60 "$wine" ./fusewalk.exe --user-data-dir >out.txt 2>err.txt </dev/null
status=$?
[ "$status" -eq 2 ] && grep -q "cannot use the directory\|cannot make the directory" err.txt ||
    fail "status $status, stderr '$(cat err.txt)'"
rm -f "$roaming/Fuse Walk"
[ "$failures" -gt 0 ] || echo "ok: $case"

# From a Command Prompt: what the game prints comes before the next prompt, with its status.
case="a Command Prompt"
said=$(timeout 60 "$wine" cmd /c "fusewalk --bogus & echo status %ERRORLEVEL%" 2>&1 </dev/null | tr -d '\r')
[ "$said" = "$(printf "fusewalk: unrecognized option '--bogus'\nTry 'fusewalk --help' for more information.\nstatus 2")" ] ||
    fail "it said '$said'"
[ "$failures" -gt 0 ] || echo "ok: $case"

echo "the Windows part took $((SECONDS - started)) s"
exit $((failures > 0))
