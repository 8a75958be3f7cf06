#!/usr/bin/env bash
# Times the shared-content measure beside `cat` of the same files (the cost of reading them), all
# in the page cache: `pairmark-cli compare --moved` on a file with one byte inserted, with a
# 100-byte header added and on a CSV with one row inserted (1 MB and 100 MB each); then
# `pairmark-cli twins --moved --recursive` on a tree of files each with a copy that has one byte
# inserted in its second half, beside the plain search of the same tree, at four sizes of the tree
# to show how the search grows. Prints each share or twin count (so that a wrong answer shows), the
# median of several runs and the ratios. CLI=path uses that pairmark-cli instead of building one;
# writes only under /tmp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
work=$(mktemp -d /tmp/pairmark-moved.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$top/bench/common.sh"

cli=${CLI:-}
if [ -z "$cli" ]; then
    echo "Building a Release pairmark-cli in $work" >&2
    cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_TESTS=OFF \
        -DPAIRMARK_SANITIZE=OFF >/dev/null
    cmake --build "$work/build" -j "${PAIRMARK_JOBS:-$(nproc)}" --target pairmark-cli >/dev/null
    cli=$work/build/pairmark-cli
fi

# $1 with one byte inserted at $3 into $2.
insert_byte() { { head -c "$3" "$1"; printf 'Q'; tail -c +"$(($3 + 1))" "$1"; } >"$2"; }
# CSV rows of about $1 bytes, a row inserted in the middle into $3.
csv_pair() {
    awk -v n="$(($1 / 30))" 'BEGIN { for (i = 0; i < n; i++) printf "%d,2027-01-04,Tarrow,%d,%d\n", i, i * 7919 % 10007, i % 13 }' >"$2"
    awk -v n="$(($1 / 60))" '{ print } NR == n { print "99999,2027-01-05,Tarrow,4,late" }' "$2" >"$3"
}

echo "machine: $(uname -n), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
echo
printf '%-28s %-22s %9s %9s %7s\n' "compare --moved" "closing row" "pairmark" "cat" "ratio"
for size in 1000000 100000000; do
    head -c "$size" /dev/urandom >"$work/base"
    insert_byte "$work/base" "$work/inserted" $((size / 3))
    { head -c 100 /dev/urandom; cat "$work/base"; } >"$work/headed"
    csv_pair "$size" "$work/rows" "$work/rows-inserted"
    for pair in "base inserted one byte inserted" "base headed header added" \
        "rows rows-inserted row inserted"; do
        set -- $pair
        a=$work/$1 b=$work/$2
        shift 2
        cat "$a" "$b" >/dev/null
        said=$("$cli" compare --moved "$a" "$b" | tail -1 | cut -f3 || true)
        t=$(median "$cli" compare --moved "$a" "$b")
        c=$(median cat "$a" "$b")
        printf '%-28s %-22s %8ss %8ss %7s\n' "$* ($(awk -v s="$(stat -c %s "$a")" 'BEGIN { printf "%.1f", s / 1e6 }') MB)" \
            "${said#Files have }" \
            "$t" "$c" "$(ratio "$t" "$c")"
    done
done

# The alignment at its costliest: a header added and the last byte changed leave no common start
# or end, so the whole of the smaller file is indexed and the larger scanned; with the peak memory.
head -c 1000000000 /dev/urandom >"$work/big"
{ head -c 100 /dev/urandom; head -c 999999999 "$work/big"; printf 'Z'; } >"$work/big-edited"
cat "$work/big" "$work/big-edited" >/dev/null
said=$("$cli" compare --moved "$work/big" "$work/big-edited" | tail -1 | cut -f3 || true)
t=$(median "$cli" compare --moved "$work/big" "$work/big-edited")
c=$(median cat "$work/big" "$work/big-edited")
peak=$( { /usr/bin/time -f %M "$cli" compare --moved "$work/big" "$work/big-edited" >/dev/null || true; } 2>&1 |
    tail -1)
printf '%-28s %-22s %8ss %8ss %7s  peak %s KB\n' "header and end (1000.0 MB)" "${said#Files have }" \
    "$t" "$c" "$(ratio "$t" "$c")" "$peak"
rm -f "$work/big" "$work/big-edited"

# A tree of $1 files of $2 bytes in ten sub-folders, each with a copy with one byte inserted in
# its second half.
make_tree() {
    local tree=$work/tree-$1 file
    mkdir -p "$tree"
    for file in $(seq "$1"); do
        mkdir -p "$tree/sub$((file % 10))"
        head -c "$2" /dev/urandom >"$tree/sub$((file % 10))/file$file"
        insert_byte "$tree/sub$((file % 10))/file$file" "$tree/sub$((file % 10))/copy$file" \
            $(($2 / 2 + file * 97 % ($2 / 4)))
    done
    echo "$tree"
}

echo
printf '%-24s %8s %12s %9s %9s %9s %7s %7s\n' "twins --moved" "twins" "aligned" "moved" "plain" \
    "cat" "moved/cat" "plain/cat"
for files in 100 200 400 800; do
    tree=$(make_tree "$files" 262144)
    find "$tree" -type f -exec cat {} + >/dev/null
    found=$("$cli" twins --moved --recursive "$tree" | tail -1 | cut -f2 || true)
    aligned=$(PAIRMARK_STATS=1 "$cli" twins --moved --recursive "$tree" 2>&1 >/dev/null || true)
    aligned=$(echo "$aligned" |
        sed -n 's/.*pairs share one, \([0-9]*\) aligned.*/\1/p')
    t=$(median "$cli" twins --moved --recursive "$tree")
    p=$(median "$cli" twins --recursive "$tree")
    c=$(median find "$tree" -type f -exec cat {} +)
    printf '%-24s %8s %12s %8ss %8ss %8ss %7s %7s\n' "$((2 * files)) files, $((files / 2)) MB" \
        "${found% twins found}" "$aligned" "$t" "$p" "$c" "$(ratio "$t" "$c")" "$(ratio "$p" "$c")"
    rm -rf "$tree"
done
