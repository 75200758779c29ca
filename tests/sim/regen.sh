#!/usr/bin/env bash
# Writes the expected output of every sim script here anew, after a change that is meant to
# alter what the game does; review the result with `git diff tests/sim/golden`.
#   tests/sim/regen.sh [FUSEWALK-SIM]     (default: build/fusewalk-sim)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim=$(realpath "${1:-$here/../../build/fusewalk-sim}")
for script in "$here"/*.sim; do
    name=$(basename "$script" .sim)
    work=$(mktemp -d)
    (cd "$work" && "$sim" "$script" >stdout.txt)
    rm -rf "$here/golden/$name"
    mkdir -p "$here/golden/$name"
    cp "$work"/* "$here/golden/$name/"
    rm -rf "$work"
    echo "golden/$name: $(ls "$here/golden/$name" | tr '\n' ' ')"
done
