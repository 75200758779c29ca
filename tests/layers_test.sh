#!/usr/bin/env bash
# layers.sh on small trees: each case is a tree of a few files and the line layers.sh must
# print of it (nothing for a tree that holds).
#   layers_test.sh LAYERS_SH
layers=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# tree NAME EXPECTED FILE:INCLUDE...: a file that includes nothing is given as FILE: alone.
tree() {
    local name=$1 expected=$2 dir=$work/$1 pair file inc
    shift 2
    mkdir -p "$dir"
    for pair in "$@"; do
        file=${pair%%:*} inc=${pair#*:}
        mkdir -p "$dir/$(dirname "$file")"
        touch "$dir/$file"
        [ -n "$inc" ] && echo "#include \"$inc\"" >>"$dir/$file"
    done
    local out status=0
    out=$(bash "$layers" "$dir" | grep '^FAIL') || true
    if [ -z "$expected" ] && [ -n "$out" ]; then
        echo "FAIL: $name: refused: $out"
        failures=$((failures + 1))
    elif [ -n "$expected" ] && [[ "$out" != *"$expected"* ]]; then
        echo "FAIL: $name: wanted '$expected', got '${out:-nothing}'"
        failures=$((failures + 1))
    fi
}
# The platform a case builds on: the seam below time, which includes it.
base=(platform/seam/backend.h: platform/time/clock.h:platform/seam/backend.h
    platform/replay/replay.h: platform/replay/replay.cpp:platform/time/clock.h)

tree holds "" "${base[@]}" shell/main.cpp:platform/time/clock.h
tree "a pair of modules" "include each other" \
    "${base[@]}" platform/time/timer.h: platform/time/timer.cpp:platform/time/clock.h \
    platform/time/clock.cpp:platform/time/timer.h
tree "a longer circle" "an include circle" "${base[@]}" platform/time/a.h:platform/time/b.h \
    platform/time/b.h:platform/time/c.h platform/time/c.cpp:platform/time/a.h \
    platform/time/c.h:
tree "a service that includes the replay" "platform/files/files.cpp includes the replay" \
    "${base[@]}" platform/files/files.cpp:platform/replay/replay.h
tree "a service above its own" "a service above its own" "${base[@]}" \
    platform/seam/backend.cpp:platform/time/clock.h
tree "a game file above its layer" "from a layer above its own" "${base[@]}" \
    board/board.cpp:ui/render.h ui/render.h:
tree "game code in a device" "includes the device header" "${base[@]}" \
    platform/null/null.h: ui/render.cpp:platform/null/null.h
tree "a device in another device" "neither a service nor its own" "${base[@]}" \
    platform/null/null.cpp:platform/sdl/keys.h platform/sdl/keys.h:
tree "a new device and its main" "" "${base[@]}" platform/null/null.h:platform/seam/backend.h \
    platform/null/null.cpp:platform/null/null.h platform/null/null_main.cpp:platform/null/null.h \
    platform/null/null_main.cpp:shell/main.h shell/main.h:
[ "$failures" -eq 0 ] && echo "layers.sh refuses what it should"
exit $((failures > 0))
