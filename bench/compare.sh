#!/usr/bin/env bash
# Times `pairmark-cli compare` against GNU cmp and against just reading both files in 1 MB
# blocks (the floor), in one run on this machine, on two identical 1 GB files and on two that
# differ in one byte near the end, all in the page cache. Prints the median of several runs of
# each and the ratios. Needs cmake, ninja, a C++ compiler and GNU cmp; writes only under /tmp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
size=1000000000
work=$(mktemp -d /tmp/pairmark-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "Building a Release pairmark-cli (no sanitizers) and the floor reader in $work" >&2
cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_TESTS=OFF \
    -DPAIRMARK_SANITIZE=OFF >/dev/null
cmake --build "$work/build" --target pairmark-cli >/dev/null
cli=$work/build/pairmark-cli
c++ -O2 -std=c++17 -o "$work/read_floor" "$top/bench/read_floor.cpp"

echo "Making the files" >&2
head -c $size /dev/urandom >"$work/a"
cp "$work/a" "$work/same"
cp "$work/a" "$work/near-end"
place=$((size - 1000))
old=$(od -An -tu1 -j $place -N 1 "$work/a" | tr -d ' ')
printf "\\$(printf '%03o' $(((old + 1) % 256)))" |
    dd of="$work/near-end" bs=1 seek=$place conv=notrunc status=none
cat "$work/a" "$work/same" "$work/near-end" >/dev/null # into the page cache

. "$top/bench/common.sh"

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "$(uname -sr), $(cmp --version | head -1)"
echo "Files: 2 x $size bytes in the page cache; median of $runs runs each, seconds"
printf '%-22s %8s %8s %10s %16s %14s\n' case floor cmp pairmark "pairmark/floor" "cmp/pairmark"
for case in same near-end; do
    floor=$(median "$work/read_floor" "$work/a" "$work/$case")
    gnu=$(median cmp "$work/a" "$work/$case")
    ours=$(median "$cli" compare "$work/a" "$work/$case")
    label=$([ $case = same ] && echo identical || echo "one byte near the end")
    printf '%-22s %8s %8s %10s %16s %14s\n' "$label" "$floor" "$gnu" "$ours" \
        "$(ratio "$ours" "$floor")" "$(ratio "$gnu" "$ours")"
done
echo "Targets: pairmark/floor at most 1.30, cmp/pairmark at least 2.50"
