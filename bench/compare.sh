#!/usr/bin/env bash
# Times `pairmark-cli compare` side by side with GNU cmp, with just reading both files in 1 MB
# blocks on one thread (the read floor), with memcmp of the same bytes already in memory on one
# core and on every core (the physical limit), and with reading them on every core (the floor of
# a comparison that copies the bytes out of the page cache, as reads do), in one run on this machine, on two identical
# 1 GB files, on two that differ in one byte near the end, and on two that differ at every byte
# (one run from the first byte to the last; cmp and memcmp stop at the first byte there, so that
# row sets Pairmark beside the limit of the identical pair, the same bytes to read), all in the
# page cache. Prints the
# median of several runs of each and the ratios. Needs cmake, ninja, a C++ compiler and GNU cmp;
# writes only under /tmp, and holds both files in memory for the limit (2 GB).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
size=1000000000
work=$(mktemp -d /tmp/pairmark-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "Building a Release pairmark-cli (no sanitizers), the floor reader and the limit in $work" >&2
cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_TESTS=OFF \
    -DPAIRMARK_SANITIZE=OFF >/dev/null
cmake --build "$work/build" -j "${PAIRMARK_JOBS:-$(nproc)}" --target pairmark-cli >/dev/null
cli=$work/build/pairmark-cli
c++ -O2 -std=c++17 -o "$work/read_floor" "$top/bench/read_floor.cpp"
c++ -O2 -std=c++20 -pthread -o "$work/memory_limit" "$top/bench/memory_limit.cpp"

echo "Making the files" >&2
head -c $size /dev/urandom >"$work/a"
cp "$work/a" "$work/same"
cp "$work/a" "$work/near-end"
place=$((size - 1000))
old=$(od -An -tu1 -j $place -N 1 "$work/a" | tr -d ' ')
printf "\\$(printf '%03o' $(((old + 1) % 256)))" |
    dd of="$work/near-end" bs=1 seek=$place conv=notrunc status=none
complement=$(for byte in $(seq 255 -1 0); do printf '\\%03o' "$byte"; done)
LC_ALL=C tr '\000-\377' "$complement" <"$work/a" >"$work/everywhere"
cat "$work/a" "$work/same" "$work/near-end" "$work/everywhere" >/dev/null # into the page cache

. "$top/bench/common.sh"

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "$(uname -sr), $(cmp --version | head -1); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Files: 2 x $size bytes in the page cache; median of $runs runs each, seconds." \
    "memcmp: in memory, timed inside its process; the others: whole processes"
printf '%-22s %7s %7s %9s %9s %7s %9s %10s %10s %9s %8s\n' case floor cmp "memcmp 1" \
    "memcmp N" "read N" pairmark "pm/limit" "pm/floor" "pm/readN" "cmp/pm"
for case in same near-end everywhere; do
    floor=$(median "$work/read_floor" "$work/a" "$work/$case")
    ours=$(median "$cli" compare "$work/a" "$work/$case")
    if [ $case = everywhere ]; then
        gnu=- against=- one=$same_one all=$same_all reads=$same_reads
        label="every byte differs"
    else
        gnu=$(median cmp "$work/a" "$work/$case")
        read -r one all reads < <("$work/memory_limit" "$work/a" "$work/$case" "$runs")
        [ $case = same ] && same_one=$one same_all=$all same_reads=$reads
        against=$(ratio "$gnu" "$ours")
        label=$([ $case = same ] && echo identical || echo "one byte near the end")
    fi
    printf '%-22s %7s %7s %9s %9s %7s %9s %10s %10s %9s %8s\n' "$label" "$floor" "$gnu" "$one" \
        "$all" "$reads" "$ours" "$(ratio "$ours" "$all")" "$(ratio "$ours" "$floor")" \
        "$(ratio "$ours" "$reads")" "$against"
done
echo "memcmp 1 / N: one core / all $(nproc); read N: pread on all cores, looking at nothing;" \
    "pm/limit: pairmark against memcmp on all cores"
echo "Targets: pm/limit at most 2.00, cmp/pm at least 5.00 (every byte differing: against the" \
    "identical pair's limit)"
