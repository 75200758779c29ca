#!/usr/bin/env bash
# The layers of src/ as HACKING.md draws them, from the bottom: the platform's services, state,
# board, ui, records, screens, play, shell, and each device's main on top. A file includes only
# from its own layer or below. Inside the platform the services keep their own order (seam,
# time, sound, input, draw, files, replay), none but the replay's own files include the replay,
# and a device (any other folder of platform/) includes only the services and its own folder.
# No two modules (a header with its source) include each other, nor modules in a longer circle.
#   layers.sh SRC_DIR
cd "$1" || exit 2
SERVICES=(seam time sound input draw files replay)
# The rank of a service folder, or nothing.
service() {
    local i
    for i in "${!SERVICES[@]}"; do
        [[ "$1" == platform/${SERVICES[$i]}/* ]] && echo "$i" && return
    done
}
device_main() { [[ "$1" =~ ^platform/([a-z0-9_]+)/([a-z0-9_]+)_main\.cpp$ ]] && [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ]; }
device() { [[ "$1" == platform/*/* ]] && [ -z "$(service "$1")" ]; }
layer() {
    if device_main "$1"; then
        echo 9
        return
    fi
    case "$1" in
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
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
declare -A edges # module -> the modules it includes
while IFS= read -r file; do
    module=${file%.*}
    while IFS= read -r inc; do
        target=$(resolve "$file" "$inc")
        [ -e "$target" ] || continue
        from=$(service "$file") to=$(service "$target")
        if [ "$(layer "$target")" -gt "$(layer "$file")" ]; then
            fail "$file includes $target from a layer above its own"
        elif device "$target" && ! device "$file" && ! device_main "$file"; then
            fail "$file includes the device header $target"
        elif device "$file" && ! device_main "$file" && [ -z "$to" ] &&
            [ "$(dirname "$target")" != "$(dirname "$file")" ]; then
            fail "the device file $file includes $target, neither a service nor its own"
        elif [ "$target" = platform/replay/replay.h ] && [ -n "$from" ] &&
            [ "$(dirname "$file")" != platform/replay ]; then
            fail "the service file $file includes the replay, which taps the services from above"
        elif [ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ]; then
            fail "$file includes $target, a service above its own (${SERVICES[*]})"
        fi
        target_module=${target%.*}
        [ "$target_module" != "$module" ] && edges[$module]+="$target_module "
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

# Circles among modules: a depth-first walk that meets a module still on its path.
declare -A state # 1 on the path, 2 done
walk() {
    local m=$1 next
    state[$m]=1
    for next in ${edges[$m]:-}; do
        if [ "${state[$next]:-0}" = 1 ]; then
            if [[ " ${edges[$next]:-} " == *" $m "* ]]; then
                fail "$m and $next include each other"
            else
                fail "an include circle through $m and $next"
            fi
        elif [ "${state[$next]:-0}" = 0 ]; then
            walk "$next"
        fi
    done
    state[$m]=2
}
for m in $(printf '%s\n' "${!edges[@]}" | sort); do
    [ "${state[$m]:-0}" = 0 ] && walk "$m"
done
[ "$failures" -eq 0 ] && echo "the layers hold: $(find . -name '*.h' -o -name '*.cpp' | wc -l) files"
exit $((failures > 0))
