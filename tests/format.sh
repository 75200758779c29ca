#!/usr/bin/env bash
# Every C++ file as clang-format writes it (.clang-format), so no change drifts from it; each
# file that differs is named with its first line that does. `clang-format -i FILE` mends one.
#   format.sh SOURCE_DIR [CLANG_FORMAT]
cd "$1" || exit 2
files=$(find src tests tools bench -name '*.cpp' -o -name '*.h' | sort)
# shellcheck disable=SC2086
out=$("${2:-clang-format}" --dry-run $files 2>&1 |
    sed -n 's/^\([^:]*\):\([0-9]*\):[0-9]*: warning.*/\1 \2/p' | awk '!seen[$1]++')
if [ -n "$out" ]; then
    echo "$out" | while read -r file line; do
        echo "FAIL: $file is not as clang-format writes it, from line $line"
    done
    exit 1
fi
echo "every file as clang-format writes it: $(echo "$files" | wc -l) files"
