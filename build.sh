#!/usr/bin/env bash
# Sets up a Debian or Ubuntu machine, builds, and then plays or tests.
#   ./build.sh play   build and launch the game
#   ./build.sh test   build warning-free and run every test, then again under the sanitizers
# Each mode has its own build folders and passes every option, so neither disturbs the other.
# What the tools print goes to build-logs/; a step that fails says where to look.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-play}
case "$mode" in
play) packages=(g++ cmake make pkg-config libsdl2-dev) ;;
test) packages=(g++ cmake make pkg-config libsdl2-dev libgtest-dev xvfb xauth xdotool) ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac

logs=$PWD/build-logs
mkdir -p "$logs"
# step NAME LOG COMMAND...: one line for the step; the command's output in the log.
step() {
    local name=$1 log=$logs/$2
    shift 2
    echo "$name"
    if ! "$@" >"$log" 2>&1; then
        echo "failed: $name (see $log)" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    install() {
        "${sudo[@]}" apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
    }
    step "installing ${#missing[@]} packages: ${missing[*]}" apt.log install
fi

jobs=$(nproc)
build() { # dir, then every option
    local dir=$1
    shift
    step "configuring $dir" "$dir-configure.log" \
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    # What the configure step leaves out, such as a test that cannot run here.
    grep -h "not found" "$logs/$dir-configure.log" | sed 's/^ */  note: /' || true
    step "building $dir" "$dir-build.log" cmake --build "$dir" -j "$jobs"
}
testing() { # dir
    step "testing $1" "$1-test.log" ctest --test-dir "$1" -j "$jobs" --no-tests=error \
        --output-on-failure
    grep -E "tests passed|tests failed" "$logs/$1-test.log"
}

case "$mode" in
play)
    build build -DFUSEWALK_TESTS=OFF -DFUSEWALK_WERROR=OFF -DFUSEWALK_SANITIZE=OFF
    exec ./build/fusewalk
    ;;
test)
    build build-test -DFUSEWALK_TESTS=ON -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=OFF
    testing build-test
    build build-sanitize -DFUSEWALK_TESTS=ON -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=ON
    testing build-sanitize
    ;;
esac
