#!/usr/bin/env bash
# Sets up a Debian or Ubuntu machine, builds, and then plays or tests.
#   ./build.sh play   build and launch the game
#   ./build.sh test   build warning-free and run every test, then again under the sanitizers
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-play}

packages=(g++ cmake make pkg-config libsdl2-dev libgtest-dev xvfb xauth xdotool)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
build() { # dir, extra cmake options...
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "$mode" in
play)
    build build -DFUSEWALK_TESTS=OFF
    exec ./build/fusewalk
    ;;
test)
    build build -DFUSEWALK_WERROR=ON
    ctest --test-dir build -j "$jobs" --output-on-failure
    build build-sanitize -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=ON
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
