#!/usr/bin/env bash
# Times `pairmark-cli twins` on real trees of this machine (the library tree and the shared-data
# tree, recursive) on four cores, as a user's laptop has them, and on every core, beside `cat` of
# every file of the tree on as many cores (the read floor), with processor time (user + system)
# and peak resident memory for each. With BEFORE=REV it builds that commit's companion too and
# times it in the same run, so a change is measured against what it replaces. Best of RUNS (3)
# runs, the trees in the page cache. Needs cmake, ninja, a C++ compiler and GNU time; writes only
# under /tmp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
trees=${TREES:-/usr/lib /usr/share}
work=$(mktemp -d /tmp/pairmark-real-XXXXXX)
trap 'git -C "$top" worktree remove --force "$work/before" 2>/dev/null; rm -rf "$work"' EXIT

build() { # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_TESTS=OFF >/dev/null
    cmake --build "$2" --target pairmark-cli >/dev/null
}
echo "Building a Release pairmark-cli (no sanitizers)" >&2
build "$top" "$work/after"
if [ -n "${BEFORE:-}" ]; then
    git -C "$top" worktree add -q --detach "$work/before" "$BEFORE"
    build "$work/before" "$work/before/build"
fi

# The best of the runs, by time: seconds, processor seconds and peak MiB.
best() { # cores, command...
    local cores=$1 line best=""
    shift
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$work/time" -f "%e %U %S %M" taskset -c "$cores" "$@" >/dev/null 2>&1 || true
        line=$(tail -1 "$work/time")
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best=$line
        fi
    done
    echo "$best" | awk '{ printf "%8.3f %8.2f %8d", $1, $2 + $3, $4 / 1024 }'
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
printf "%-14s %5s %-22s %8s %8s %8s\n" tree cores what seconds "cpu s" "peak MiB"
for tree in $trees; do
    find "$tree" -type f -print0 >"$work/files"
    xargs -0 cat <"$work/files" >/dev/null 2>&1 || true # into the page cache
    for cores in 0-3 "0-$(($(nproc) - 1))"; do
        count=$(($(echo "$cores" | cut -d- -f2) + 1))
        printf "%-14s %5s %-22s %s\n" "$tree" "$count" "cat of every file" \
            "$(best "$cores" sh -c "xargs -0 -P $count -n 200 cat <'$work/files' >/dev/null")"
        if [ -n "${BEFORE:-}" ]; then
            printf "%-14s %5s %-22s %s\n" "$tree" "$count" "twins, $BEFORE" \
                "$(best "$cores" "$work/before/build/pairmark-cli" twins --recursive "$tree")"
        fi
        printf "%-14s %5s %-22s %s\n" "$tree" "$count" "twins" \
            "$(best "$cores" "$work/after/pairmark-cli" twins --recursive "$tree")"
    done
done
