# Sourced by the benchmarks: the release build with the benchmarks in build-bench, its path in
# $bin. One place for its options, so the scripts never make each other rebuild it.
# FUSEWALK_BENCH_SDL=1: the same without our own sound streams (SDL's drivers alone), in
# build-bench-sdl, to measure them beside ours.
dir=build-bench extra=()
if [ -n "${FUSEWALK_BENCH_SDL:-}" ]; then dir=build-bench-sdl extra=(-DFUSEWALK_OWN_STREAMS=OFF); fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DFUSEWALK_TESTS=OFF -DFUSEWALK_BENCH=ON "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
bin=$(realpath "$dir")
