#!/usr/bin/env bash
# Memory over time of the real binary under Xvfb: resident size after one minute and after
# ten, once on the title's attract loop and once under random keys (menus, help, cheats, key
# settings, games; no Esc or F10, which would leave from the title). Equal figures mean
# nothing grows. About 22 minutes.
#   bench/memory.sh [BUILD]      (default build-bench, as bench/run.sh makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build-bench}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    rss() { awk "/^VmRSS/ {print \$2}" /proc/$1/status; }
    measure() { # name, then what drives the game
        local name=$1
        SDL_AUDIODRIVER=dummy "'"$bin"'/fusewalk" >/dev/null 2>&1 & pid=$!
        xdotool search --sync --onlyvisible --name "Fuse Walk" >/dev/null
        eval "$2" & driver=$!
        sleep 60; one=$(rss $pid)
        sleep 540; ten=$(rss $pid)
        kill $driver 2>/dev/null; kill -TERM $pid; wait $pid 2>/dev/null
        echo "memory, $name: $one KiB after 1 min, $ten KiB after 10 min"
    }
    measure "attract loop" "sleep 600"
    keys=(Up Down Left Right Up Down Left Right space F1 F2 F3 F4 Return Tab
          exclam a q z m v h p x Return Return)
    measure "random keys" "while true; do xdotool key \${keys[RANDOM % \${#keys[@]}]}; sleep 0.1; done"
'
