# Sourced by the benchmarks: the release build with the benchmarks in build-bench, its path in
# $bin. One place for its options, so the scripts never make each other rebuild it.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFUSEWALK_TESTS=OFF -DFUSEWALK_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
bin=$(realpath build-bench)
