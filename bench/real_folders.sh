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
trap 'rm -rf "$work"' EXIT
. "$top/bench/common.sh"

echo "Building a Release pairmark-cli (no sanitizers)" >&2
build_cli "$top" "$work/after"
[ -z "${BEFORE:-}" ] || build_commit "$BEFORE" "$work/before"

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
printf '%-28s %5s %-24s %8s %8s %8s\n' tree cores what seconds "cpu s" "peak MiB"
companions="twins=$work/after/pairmark-cli"
[ -z "${BEFORE:-}" ] || companions="twins,$BEFORE=$work/before/build/pairmark-cli $companions"
for tree in $trees; do
    find "$tree" -type f -print0 >"$work/files"
    xargs -0 cat <"$work/files" >/dev/null 2>&1 || true # into the page cache
    floor_rows "$tree" "$work/files" "$companions" twins --recursive "$tree"
done
