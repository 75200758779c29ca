#!/usr/bin/env bash
# The layers of src/ as HACKING.md draws them, from the bottom: platform, state, board, ui,
# records, screens, play, shell, and each device's entry on top. A file includes only from its
# own layer or below; a device (platform/sdl, platform/web, platform/headless) only from the
# platform, which never includes a device; and no headers include each other in a circle.
#   layers.sh SRC_DIR
cd "$1" || exit 2
layer() {
    case "$1" in
    platform/sdl/sdl_main.cpp | platform/web/web_main.cpp) echo 9 ;;
    platform/*) echo 0 ;;
    state/*) echo 1 ;;
    board/*) echo 2 ;;
    ui/*) echo 3 ;;
    records/*) echo 4 ;;
    screens/*) echo 5 ;;
    play/*) echo 6 ;;
    shell/*) echo 7 ;;
    *) echo 99 ;;
    esac
}
device() { [[ "$1" == platform/*/* ]]; }
# The path of an include as written in file: from src/, or beside the file.
resolve() {
    local file=$1 inc=$2 dir
    if [ -e "$inc" ]; then
        echo "$inc"
        return
    fi
    dir=$(dirname "$file")
    realpath -m --relative-to=. "$dir/$inc"
}
failures=0
declare -A edges
while IFS= read -r file; do
    while IFS= read -r inc; do
        target=$(resolve "$file" "$inc")
        [ -e "$target" ] || continue
        if [ "$(layer "$target")" -gt "$(layer "$file")" ]; then
            echo "FAIL: $file includes $target from a layer above its own"
            failures=$((failures + 1))
        elif device "$target" && ! device "$file" && [ "$(layer "$file")" -ne 9 ]; then
            echo "FAIL: $file includes the device header $target"
            failures=$((failures + 1))
        elif device "$file" && [ "$(layer "$file")" -ne 9 ] && [[ "$target" != platform/* ]]; then
            echo "FAIL: the device file $file includes $target"
            failures=$((failures + 1))
        fi
        [[ "$file" == *.h ]] && edges[$file]+="$target "
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

# Circles among headers: a depth-first walk that meets a header still on its path.
declare -A state # 1 on the path, 2 done
walk() {
    local h=$1 next
    state[$h]=1
    for next in ${edges[$h]:-}; do
        if [ "${state[$next]:-0}" = 1 ]; then
            echo "FAIL: an include circle through $h and $next"
            failures=$((failures + 1))
        elif [ "${state[$next]:-0}" = 0 ]; then
            walk "$next"
        fi
    done
    state[$h]=2
}
for h in "${!edges[@]}"; do [ "${state[$h]:-0}" = 0 ] && walk "$h"; done
[ "$failures" -eq 0 ] && echo "the layers hold: $(find . -name '*.h' -o -name '*.cpp' | wc -l) files"
exit $((failures > 0))
