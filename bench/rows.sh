#!/usr/bin/env bash
# The report list of the real window under Wine, this tree against Pairmark 1.1 (commit 7a26c38)
# side by side in one run on this machine: rows per second into the window for a File-mode run of
# 100,000 and of 1,000,000 rows (two files that differ in every 100th byte), and the time the
# mode switch then takes to empty the list. Both are timed by the same driver,
# bench/rows_window_win.cpp, built against each tree (1.1 gets this tree's copy of it).
# Release builds, no sanitizers. Needs git, cmake, ninja, MinGW-w64, Wine and Xvfb; writes only
# under /tmp. 1.1 needs minutes to empty a million rows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/pairmark-rows.XXXXXX)
trap 'git -C "$top" worktree remove --force "$work/v1.1" 2>/dev/null || true; rm -rf "$work"' EXIT

build() { # source tree, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_SANITIZE=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-x86_64.cmake" >/dev/null
    cmake --build "$2" --target pairmark-rows-bench -j 6 >/dev/null
}
echo "Building the driver for this tree and for 1.1" >&2
git -C "$top" worktree add --detach "$work/v1.1" 7a26c38 >/dev/null 2>&1
cp "$top/bench/rows_window_win.cpp" "$work/v1.1/bench/rows_window_win.cpp"
build "$top" "$work/now"
build "$work/v1.1" "$work/old"

pair() { # size in bytes, name: the same bytes but every 100th, from the first
    python3 -c "
import sys
size = int(sys.argv[1])
a = bytearray(size)
open(sys.argv[2] + '-a.bin', 'wb').write(a)
a[::100] = b'\x01' * len(a[::100])
open(sys.argv[2] + '-b.bin', 'wb').write(a)" "$1" "$work/$2"
}
pair 10000000 small
pair 100000000 large

export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}
# shellcheck source=../scripts/wine-session
. "$top/scripts/wine-session"
wine_session_start virtual >&2
run() { # build folder, pair name: "rows seconds rows/s emptied"
    "$top/scripts/wine-run" "$work/$1/tests/pairmark-rows-bench.exe" \
        "Z:${work//\//\\}\\$2-a.bin" "Z:${work//\//\\}\\$2-b.bin" | tr -d '\r' |
        awk 'NR == 1 { rows = $1; seconds = $4; rate = $6 } NR == 2 { emptied = $3 }
             END { print rows, seconds, rate, emptied }'
}
printf '%-10s %-6s %9s %10s %12s\n' rows tree seconds "rows/s" "emptied (s)"
for size in small large; do
    read -r rows seconds rate emptied < <(run now $size)
    read -r _ old_seconds old_rate old_emptied < <(run old $size)
    printf '%-10s %-6s %9s %10s %12s\n' "$rows" now "$seconds" "$rate" "$emptied"
    printf '%-10s %-6s %9s %10s %12s\n' "$rows" 1.1 "$old_seconds" "$old_rate" "$old_emptied"
    echo "  rows/s: $(awk -v a="$rate" -v b="$old_rate" 'BEGIN { printf "%.1f", a / b }') x 1.1;" \
        "emptying: 1.1 takes $(awk -v a="$old_emptied" -v b="$emptied" \
            'BEGIN { printf "%.0f", (b > 0 ? a / b : 0) }') x as long"
done
wine_session_end
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)"
