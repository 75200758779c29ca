#!/usr/bin/env bash
# The long soak: many games of both players on the headless backend, under the sanitizers,
# checking every rule after every level and game. GAMES sets how many each player plays.
#   bench/soak.sh [GAMES]      (default 500)
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-500}
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUSEWALK_TESTS=ON \
    -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target fusewalk_tests >/dev/null
start=$(date +%s)
FUSEWALK_SOAK_GAMES=$games ./build-sanitize/tests/fusewalk_tests --gtest_filter='Soak.*' |
    grep -E "^soak,|FAILED|PASSED"
echo "soak: $(($(date +%s) - start)) s"
