#!/usr/bin/env bash
# Sets up a Debian or Ubuntu machine, builds, and then plays or tests.
#   ./build.sh play   build and launch the game
#   ./build.sh test   build warning-free and run every test, then again under the sanitizers
#   ./build.sh check  the everyday loop: build-test built incrementally, the fast tests only
#   ./build.sh web    build the browser version and serve it on http://127.0.0.1:8080/
#   ./build.sh windows  cross-build the Windows zip and installer into build-win/
# Each mode has its own build folders and passes every option, so neither disturbs the other.
# What the tools print goes to build-logs/; a step that fails, or runs past its limit, says
# where to look.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-play}
case "$mode" in
play) packages=(g++ cmake make pkg-config libsdl2-dev libpipewire-0.3-dev libpng-dev) ;;
test) packages=(g++ cmake make pkg-config libsdl2-dev libpipewire-0.3-dev libpng-dev libgtest-dev
    clang-format lintian xvfb xdotool wmctrl openbox x11-utils clang dpkg-dev file desktop-file-utils appstream
    man-db emscripten nodejs npm chromium pulseaudio pulseaudio-utils pipewire pipewire-pulse
    wireplumber dbus-daemon g++-mingw-w64-x86-64-posix wine64 nsis bzip2) ;;
check) packages=(g++ cmake make pkg-config libsdl2-dev libpipewire-0.3-dev libpng-dev libgtest-dev
    clang-format) ;;
web) packages=(cmake make emscripten nodejs) ;;
windows) packages=(cmake make pkg-config g++-mingw-w64-x86-64-posix nsis bzip2 dpkg-dev) ;;
*)
    echo "usage: $0 play|test|check|web|windows" >&2
    exit 2
    ;;
esac

logs=$PWD/build-logs
mkdir -p "$logs"
# What went wrong, from a log: each failed assertion with the lines that say what differed
# (GoogleTest's "Failure" blocks, the scripts' FAIL lines, a sanitizer's or a fuzz target's
# complaint), then ctest's list of failed tests; the log's last lines where it holds none.
explain() { # LOG
    awk '/: Failure$/ {block = 1} /^\[  FAILED  \]|^\[       OK \]/ {block = 0}
        block || /(^|[^A-Za-z])FAIL: |==ERROR: |^SUMMARY: |^fuzz_[a-z]*: / {print}
        /^The following tests FAILED:/ {list = 1} list {print}
        ' "$1" | head -n 80 | grep . || tail -n 20 "$1"
}
# step NAME LOG COMMAND...: one line for the step, with the seconds it took; the command's
# output in the log. No step runs longer than $limit seconds (30 minutes unless set).
step() {
    local name=$1 log=$logs/$2 status=0 start=$SECONDS
    shift 2
    printf '%s' "$name"
    timeout -k 10 "${limit:-1800}" "$@" >"$log" 2>&1 || status=$?
    echo " ($((SECONDS - start)) s)"
    [ "$status" -eq 0 ] && return
    if [ "$status" -eq 124 ]; then
        echo "failed: $name: gave up after ${limit:-1800} s (see $log)" >&2
    else
        echo "failed: $name (see $log)" >&2
    fi
    explain "$log" >&2
    exit 1
}

# A package is there when dpkg has it, or, for npm, when a node from elsewhere brought its own
# (NodeSource's nodejs does, and Debian's npm would not install beside it).
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    [ "$p" = npm ] && command -v npm >/dev/null && continue
    missing+=("$p")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# Another apt (a second copy of this script, the system's own updates) may hold the lock a while.
install_missing() { # LOG
    step "installing ${#missing[@]} packages: ${missing[*]}" "$1" "${sudo[@]}" env \
        DEBIAN_FRONTEND=noninteractive bash -c 'apt-get -o DPkg::Lock::Timeout=600 update -qq &&
            apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$@"' apt "${missing[@]}"
}
[ ${#missing[@]} -eq 0 ] || install_missing apt.log

# libFuzzer's runtime comes with the clang of the same version.
if [ "$mode" = test ]; then
    clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
    rt=libclang-rt-$clang_major-dev
    if ! dpkg-query -W -f='${Status}' "$rt" 2>/dev/null | grep -q "install ok installed"; then
        missing=("$rt")
        install_missing apt-rt.log
    fi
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
testing() { # dir, then ctest's options
    local dir=$1
    shift
    step "testing $dir" "$dir-test.log" ctest --test-dir "$dir" -j "$jobs" --no-tests=error \
        --output-on-failure --timeout 300 "$@"
    grep -E "tests passed|tests failed" "$logs/$dir-test.log"
}

# The fuzz targets, about 20 s each on every core; FUZZ_SECONDS=600 ./build.sh test runs
# them longer. What they find is kept in build-fuzz/ (crash-*, and the corpus grown so far).
# Their workers keep their files in a temporary folder of the round's own, removed after it; a
# replay is fuzzed up to the size of a long run (1 MiB).
fuzzing() {
    local seconds=${FUZZ_SECONDS:-20} dir=$PWD/build-fuzz target
    step "configuring build-fuzz" build-fuzz-configure.log env CXX=clang++ \
        cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUSEWALK_FUZZ=ON \
        -DFUSEWALK_SANITIZE=ON -DFUSEWALK_TESTS=OFF -DFUSEWALK_WERROR=ON
    step "building build-fuzz" build-fuzz-build.log \
        cmake --build build-fuzz -j "$jobs" --target fuzz_settings fuzz_script fuzz_replay fuzz_link
    for target in settings script replay link; do
        mkdir -p "$dir/corpus-$target"
        rm -f "$dir/$target"-{crash,leak,timeout,oom}-*
        fuzz_tmp=$(mktemp -d)
        trap 'rm -rf "$fuzz_tmp"' EXIT
        # Each worker works in a directory of its own, so the paths are absolute.
        limit=$((seconds + 300)) step "fuzzing $target for ${seconds} s" "fuzz-$target.log" \
            env TMPDIR="$fuzz_tmp" bash -c "cd '$dir' &&
            ./fuzz_$target -max_total_time=$seconds -timeout=30 -jobs=$jobs -workers=$jobs \
                $([ $target = replay ] && echo -max_len=1048576) \
                -artifact_prefix='$dir/$target-' \
                '$dir/corpus-$target' '$PWD/tests/fuzz/corpus/$target' &&
            ! ls '$dir/$target'-{crash,leak,timeout,oom}-* 2>/dev/null | grep -q ."
        rm -rf "$fuzz_tmp"
    done
}

# The browser build: emscripten's optimizer wants Debian's node modules.
web() {
    export NODE_PATH=/usr/share/nodejs
    step "configuring build-web" build-web-configure.log \
        emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DFUSEWALK_TESTS=OFF
    step "building build-web" build-web-build.log cmake --build build-web -j "$jobs"
}

# Windows: cross-built with mingw-w64 against SDL 2, libpng and zlib built from Debian's
# source packages (once, into build-win-deps), packaged as a zip and an installer, and tried
# under Wine.
windows() {
    step "building the Windows libraries from Debian's sources" windows-deps.log \
        tools/windows/deps.sh build-win-deps/work build-win-deps/prefix
    step "configuring build-win" build-win-configure.log cmake -S . -B build-win \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DFUSEWALK_WINDOWS_DEPS="$PWD/build-win-deps/prefix" \
        -DCMAKE_BUILD_TYPE=Release -DFUSEWALK_TESTS=OFF -DFUSEWALK_WERROR=ON
    step "building build-win" build-win-build.log cmake --build build-win -j "$jobs"
    step "packaging for Windows" package-win.log bash -c 'cd build-win && cpack -G "ZIP;NSIS"'
    [ "$mode" = test ] || return 0
    step "testing build-win under Wine" build-win-test.log \
        tests/windows/wine_test.sh . build-win build-test/fusewalk-sim build-test/tests/xprobe
    tail -n 1 "$logs/build-win-test.log"
}

case "$mode" in
windows)
    windows
    ls build-win/fusewalk-*-windows-x64.*
    ;;
web)
    web
    exec node tools/web/serve.mjs build-web/site 8080
    ;;
play)
    build build -DFUSEWALK_TESTS=OFF -DFUSEWALK_WERROR=OFF -DFUSEWALK_SANITIZE=OFF
    exec ./build/fusewalk
    ;;
check)
    build build-test -DFUSEWALK_TESTS=ON -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=OFF
    testing build-test -LE slow
    echo "left out: the real binary under Xvfb, the sanitizer build, fuzzing, the Debian package," \
        "the Windows build under Wine and the browser build (./build.sh test runs them all)"
    ;;
test)
    build build-test -DFUSEWALK_TESTS=ON -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=OFF
    testing build-test
    build build-sanitize -DFUSEWALK_TESTS=ON -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=ON
    testing build-sanitize
    fuzzing
    # Debian keeps its games in /usr/games, and builds them hardened.
    build build-package -DFUSEWALK_TESTS=OFF -DFUSEWALK_WERROR=ON -DFUSEWALK_SANITIZE=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
        -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
        -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now"
    step "packaging" package.log bash -c "cd build-package && cpack -G DEB"
    # In a throwaway root of its own: the machine's packages are left alone.
    version=$(sed -n 's/^project(fusewalk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    step "checking the package" package-check.log \
        tests/package/check.sh "build-package/fusewalk_${version}_amd64.deb"
    windows
    web
    step "installing playwright-core" npm.log npm ci --prefix tests/web --no-audit --no-fund
    step "testing build-web in chromium" build-web-test.log \
        node tests/web/browser_test.mjs build-web/site build-logs build-test/fusewalk-sim
    tail -n 1 "$logs/build-web-test.log"
    ;;
esac
