#!/usr/bin/env bash
# The folder search and the report list, measured side by side with their peers in one run on
# this machine:
#  1. a generated folder of 240 files of about 1 MB (200 random, 20 exact copies, 20 near copies
#     with every 100th byte changed): pairmark-cli twins and twins --quick against jdupes,
#     fdupes and rdfind (dry run), the time of each and the pairs each found, and how the search
#     went (its PAIRMARK_STATS line: indexed, or why not);
#  2. how the time of pairmark-cli twins grows with the folder: 120, 240, 480 and 960 files,
#     beside the pairs that pass the size test (those it cannot rule out unread);
#  3. the plain search (every pair read in full) on the 240-file folder;
#  4. rows per second of the real window under Wine for a File-mode run of 100,000 rows, beside
#     pairmark-cli compare on the same pair;
#  5. the large folders: (a) 6,000 files of random bytes of nearly equal size with 10 near and 10
#     exact copies, (b) 3,000 camera-like files of about 2 MB sharing an 8 KiB header, with 10
#     near and 5 exact copies, (c) 2,000 text files of a small vocabulary of lines, (d) 300 files
#     that are all near copies of one another: seconds, peak memory and twins found for
#     pairmark-cli twins, reading the folder once with cat, jdupes, ssdeep, TLSH (distance 30)
#     and the search of 1.1 (the commit before the index);
#  6. how (a) grows: 1,000, 2,000, 4,000 and 8,000 files, beside cat.
#  7. the real-folder cases: (e) 3,000 files of sizes spread log-uniformly from 100 bytes to 20 MB
#     with near and exact copies, (f) two files of 800 MB one byte apart among small files,
#     (h) the system's installed shared-data tree (/usr/share) with --recursive: all cores and one
#     core, beside cat of the files, jdupes and 1.1, and how each search went;
#  8. (g) one-size small files, 20,000 to 200,000 of 600 bytes to 4 KiB: a growth table; and the
#     Windows companion (pairmark-cli.exe, 64-bit and 32-bit, under Wine) beside the native one
#     on (a) and (g), with the 32-bit one's peak memory and how its search went (indexed, or a
#     fall-back to pairwise checks), and on (a) and (g) beside the Wine floor (bench/read_floor_win.cpp:
#     the folder listed, and each file opened, read whole and closed, with the fewest Win32 calls,
#     the faster of one thread and every core).
#  9. (i) files of one size, which the size test leaves every pair of: 100,000 and 1,000,000
#     files of 17 bytes, distinct, with every 1,000th and with every 10th in a set of three
#     copies (the files with copies meet their partners in the index), beside jdupes:
#     seconds, processor seconds (user + system), peak memory, and how the search went.
# 10. real folders and near copies on four cores (taskset -c 0-3, a user's laptop) and on every
#     core, beside cat of every file on as many: the library folder's top level, the whole
#     library tree, a tree copied twice (/usr/include), 300 near copies of a 1 MB file and
#     TINY_FILES (default 1,000,000) files of 100 to 2,000 bytes beside jdupes: the best of RUNS
#     runs, with processor seconds and peak memory; BEFORE=REV times that commit's companion
#     beside it in the same run.
# PARTS (default "1 2 3 4 5 6 7 8 9 10") picks the parts to run, KINDS the cases of part 5 (default
# "random camera text near"), SMALL_FILES the folder sizes of part 8 (default "20000 50000 100000
# 200000"); SLOW_RUNS=0 leaves out the peers that take minutes.
# Every folder is made with fixed seeds, so each run measures the same bytes. Installs jdupes,
# fdupes, rdfind, ssdeep and tlsh-tools with apt-get when missing; needs cmake, ninja, git, a C++
# compiler, and for part 4 MinGW-w64, Wine and Xvfb (skipped when absent). Writes only under
# /tmp, about 8 GB at a time. SLOW_RUNS (default 1) runs of the peers that take minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
parts=" ${PARTS:-1 2 3 4 5 6 7 8 9 10} "
want() { [[ $parts == *" $1 "* ]]; }
work=$(mktemp -d /tmp/pairmark-twins.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$top/bench/common.sh"

missing=()
for tool in jdupes fdupes rdfind ssdeep; do command -v $tool >/dev/null || missing+=("$tool"); done
command -v tlsh >/dev/null || missing+=(tlsh-tools)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}" >&2
    apt-get install -y "${missing[@]}" >/dev/null
fi

echo "Building a Release pairmark-cli (no sanitizers), the plain search and the folder maker" >&2
cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_TESTS=OFF \
    -DPAIRMARK_SANITIZE=OFF >/dev/null
cmake --build "$work/build" --target pairmark-cli pairmark_core >/dev/null
cli=$work/build/pairmark-cli
c++ -O2 -std=c++20 -o "$work/twins_folder" "$top/bench/twins_folder.cpp"
c++ -O2 -std=c++20 -o "$work/twins_cases" "$top/bench/twins_cases.cpp"
# 1.1's search: the commit before the segment index came in.
old_commit=7a26c38
echo "Building the search of $(git -C "$top" log -1 --format='%h %s' "$old_commit" | cut -c1-60)" >&2
build_commit "$old_commit" "$work/old"
old_cli=$work/old/build/pairmark-cli
c++ -O2 -std=c++20 -I"$top" -I"$top/tests/native/support" -o "$work/plain_twins" \
    "$top/bench/plain_twins.cpp" "$top/tests/native/support/plain_search.cpp" \
    "$work/build/libpairmark_core.a"

# Makes a folder of $1 files and prints the pairs that pass the size test.
make_folder() {
    mkdir -p "$work/f$1"
    "$work/twins_folder" "$work/f$1" "$1" 20261220
    cat "$work/f$1"/* >/dev/null # into the page cache
}


# The Windows companions, built once when a part needs them: $win64_cli and $win32_cli, empty
# without MinGW-w64 and Wine; and the Wine floor beside them, $win64_floor and $win32_floor.
win64_cli= win32_cli= win64_floor= win32_floor=
windows_ready() {
    [ -n "$win64_cli" ] && return 0
    command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v Xvfb >/dev/null || return 1
    echo "Building pairmark-cli.exe for Windows, 64-bit and 32-bit" >&2
    for bits in 64 32; do
        local arch=x86_64
        [ $bits = 32 ] && arch=i686
        cmake -S "$top" -B "$work/win$bits" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" >/dev/null
        cmake --build "$work/win$bits" -j "${PAIRMARK_JOBS:-4}" --target pairmark-cli >/dev/null
        $arch-w64-mingw32-g++-posix -O2 -std=c++20 -static -o "$work/win$bits/read_floor_win.exe" \
            "$top/bench/read_floor_win.cpp"
    done
    win64_cli=$work/win64/pairmark-cli.exe win32_cli=$work/win32/pairmark-cli.exe
    win64_floor=$work/win64/read_floor_win.exe win32_floor=$work/win32/read_floor_win.exe
    export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}
    # shellcheck source=../scripts/wine-session
    . "$top/scripts/wine-session"
    wine_session_start virtual >&2
    trap 'wine_session_end; rm -rf "$work"' EXIT
}
# A folder's path as the Windows companions under Wine take it, and what runs them.
winpath() { echo "Z:${1//\//\\}"; }
wine_cli=$top/scripts/wine-run
# Built before any part runs, so that every part measures the same sources.
if want 5 || want 8; then windows_ready || true; fi

# Pairs in the output of jdupes or fdupes: groups of names separated by blank lines.
group_pairs() { awk 'NF { n++; next } { p += n * (n - 1) / 2; n = 0 } END { p += n * (n - 1) / 2; print p }'; }
# pairmark-cli exits 1 when it finds twins, and the peers have statuses of their own.
pairmark_pairs() { { "$cli" twins "$@" || true; } | awk -F'\t' 'END { split($2, w, " "); print w[1] }'; }
rdfind_pairs() {
    rdfind -dryrun true -outputname "$work/rdfind.txt" "$1" >/dev/null || true
    awk '/^DUPTYPE/ { id = $2 < 0 ? -$2 : $2; n[id]++ } END { for (i in n) p += n[i] * (n[i] - 1) / 2; print p + 0 }' "$work/rdfind.txt"
}
rdfind_run() { rdfind -dryrun true -outputname "$work/rdfind.txt" "$1"; }

slow_runs=${SLOW_RUNS:-1}

# Runs the command once: "seconds peak-MiB" on standard output, its own output in $work/out.txt.
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>/dev/null || true
    awk 'NF == 2 && $1 ~ /^[0-9.]+$/ { printf "%.2f %.0f\n", $1, $2 / 1024 }' "$work/time.txt" # not the status line
}
# The twins each tool reports in $work/out.txt.
found_by() {
    case $1 in
    pairmark) awk -F'\t' '/twins found/ { split($2, w, " "); n = w[1] } END { print n + 0 }' "$work/out.txt" ;;
    jdupes) group_pairs <"$work/out.txt" ;;
    ssdeep) grep -c ' matches ' "$work/out.txt" || true ;;
    tlsh) awk -F'\t' 'NF == 3' "$work/out.txt" | wc -l ;;
    esac
}
cat_folder() { find "$1" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true; }
# The Wine floor of a folder, `wine_floor FLOOR_EXE FOLDER`: the faster of reading it on one
# thread and on every core (one run each), since under Wine many threads can wait on its server.
wine_floor() {
    local one all
    one=$(runs=1 median "$wine_cli" "$1" "$(winpath "$2")" 1)
    all=$(runs=1 median "$wine_cli" "$1" "$(winpath "$2")")
    awk -v a="$one" -v b="$all" 'BEGIN { printf "%.3f", a < b ? a : b }'
}
# How the search of one run of the command went: its PAIRMARK_STATS line, without the program's
# name (indexed, or why not, so that a fall-back to pairwise checks shows).
told() {
    { PAIRMARK_STATS=1 "$@" 2>&1 >/dev/null || true; } | tr -d '\r' | sed -n 's/^pairmark-cli: stats: //p'
}
# One row of a large case: the tool, the seconds of one run or the median of $2, the peak
# memory of one run (MiB), what it found, and its time over reading the folder once.
case_row() {
    local label=$1 times=$2 kind=$3 floor=$4
    shift 4
    local t peak
    read -r t peak < <(measure "$@")
    [ "$times" -gt 1 ] && t=$(runs=$times median "$@")
    printf '%-26s %9s %9s %8s %8s\n' "$label" "$t" "$peak" "$(found_by "$kind")" "$(ratio "$t" "$floor")"
}

# Makes a generated case's folder afresh: `make_case KIND FOLDER FILES SEED` prints the pairs
# constructed.
make_case() {
    rm -rf "$2"
    mkdir -p "$2"
    echo "Making $1" >&2
    "$work/twins_cases" "$1" "$2" "$3" "$4"
}

# Reads the folder into the page cache, says what it holds, sets $floor to the time of reading it
# once with cat, and starts the case's table: `begin_case TITLE FOLDER CONSTRUCTED`.
begin_case() {
    cat_folder "$2"
    echo "$1: $(find "$2" -type f | wc -l) files, $(du -sm "$2" 2>/dev/null | cut -f1) MiB, $3 pairs constructed"
    floor=$(median cat_folder "$2")
    printf '%-26s %9s %9s %8s %8s\n' tool seconds "peak MiB" found "x cat"
    printf '%-26s %9s %9s %8s %8s\n' "cat (reading it once)" "$floor" - - 1.00
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "$(free -g | awk '/^Mem/ { print $2 }') GiB, $(uname -sr); $(jdupes -v | head -1)," \
    "$(fdupes -v), $(rdfind -v | head -1)"
echo "Times: median of $runs runs, seconds, the folder in the page cache"
echo

if want 1 || want 2 || want 3; then
echo "Making the folders" >&2
declare -A passing
for files in 120 240 480 960; do passing[$files]=$(make_folder $files); done
fi
f240=$work/f240
if want 1; then
echo "1. 240 files of 0.9-1.1 MB: 20 exact copies, 20 near copies (99% alike)"
printf '%-28s %8s %6s %10s\n' tool seconds pairs "x jdupes"
jd=$(median jdupes -q "$f240")
for tool in jdupes fdupes rdfind twins twins-quick; do
    case $tool in
    jdupes) t=$jd; p=$({ jdupes -q "$f240" || true; } | group_pairs) ;;
    fdupes) t=$(median fdupes -q "$f240"); p=$({ fdupes -q "$f240" || true; } | group_pairs) ;;
    rdfind) t=$(median rdfind_run "$f240"); p=$(rdfind_pairs "$f240") ;;
    twins) t=$(median "$cli" twins "$f240"); p=$(pairmark_pairs "$f240") ;;
    twins-quick) t=$(median "$cli" twins --quick "$f240"); p=$(pairmark_pairs --quick "$f240") ;;
    esac
    label=$tool
    [ $tool = twins ] && label="pairmark-cli twins"
    [ $tool = twins-quick ] && label="pairmark-cli twins --quick"
    printf '%-28s %8s %6s %10s\n' "$label" "$t" "$p" "$(ratio "$t" "$jd")"
done
echo "Search: $(told "$cli" twins "$f240")"
echo "Target: pairmark-cli twins finds all 40 pairs in at most 2 x the time of jdupes"
echo
fi

if want 2; then
echo "2. How pairmark-cli twins grows with the folder"
printf '%6s %14s %8s %6s %18s\n' files "size-test pairs" seconds pairs "ms per 1000 pairs"
for files in 120 240 480 960; do
    t=$(median "$cli" twins "$work/f$files")
    p=$(pairmark_pairs "$work/f$files")
    per=$(awk -v t="$t" -v n="${passing[$files]}" 'BEGIN { printf "%.2f", t * 1e6 / n }')
    printf '%6s %14s %8s %6s %18s\n' $files "${passing[$files]}" "$t" "$p" "$per"
done
echo "Time per pair that passes the size test stays level: the cost follows those pairs"
echo
fi

if want 3; then
echo "3. The plain search (every pair read in full) on the 240-file folder, one run"
start=$(date +%s%N)
plain=$("$work/plain_twins" "$f240" || true)
plain_time=$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
fast=$(median "$cli" twins "$f240")
printf '%-24s %8s %-16s\n' search seconds found
printf '%-24s %8s %-16s\n' plain "$plain_time" "$plain"
printf '%-24s %8s %-16s\n' "pairmark-cli twins" "$fast" "$(pairmark_pairs "$f240") twins found"
echo "Gain: $(ratio "$plain_time" "$fast") x"
echo
fi

if want 4; then
echo "4. The report list under Wine: a File-mode run of 100,000 rows (two 10 MB files that"
echo "   differ in every 100th byte)"
head -c 10000000 /dev/zero >"$work/rows-a.bin"
python3 -c "
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
for i in range(0, len(b), 100): b[i] = 1
open(sys.argv[2], 'wb').write(b)" "$work/rows-a.bin" "$work/rows-b.bin"
cli_rows=$(median "$cli" compare "$work/rows-a.bin" "$work/rows-b.bin")
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v Xvfb >/dev/null &&
    { command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; }; then
    echo "Building the window's driver for Windows" >&2
    cmake -S "$top" -B "$work/win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake" >/dev/null
    cmake --build "$work/win64" --target pairmark-rows-bench >/dev/null
    export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}
    # shellcheck source=../scripts/wine-session
    . "$top/scripts/wine-session"
    wine_session_start virtual >&2
    window=$("$top/scripts/wine-run" "$work/win64/tests/pairmark-rows-bench.exe" \
        "Z:${work//\//\\}\\rows-a.bin" "Z:${work//\//\\}\\rows-b.bin" | tr -d '\r' | head -n 1)
    wine_session_end
    window_time=$(echo "$window" | awk '{ print $4 }')
    window_rate=$(echo "$window" | awk '{ print $6 }')
    printf '%-34s %8s %10s\n' run seconds "rows/s"
    printf '%-34s %8s %10s\n' "the window under Wine" "$window_time" "$window_rate"
    printf '%-34s %8s %10s\n' "pairmark-cli compare > /dev/null" "$cli_rows" \
        "$(awk -v t="$cli_rows" 'BEGIN { printf "%.0f", 100002 / t }')"
    echo "Window / console: $(ratio "$window_time" "$cli_rows") x the time. Target: at least 20,000 rows/s"
else
    echo "pairmark-cli compare: $cli_rows s; the window part needs MinGW-w64, Wine and Xvfb"
fi

echo
fi
if want 5; then
echo "5. Large folders (the folder in the page cache; memory is the peak resident size)"
for kind in ${KINDS:-random camera text near}; do
    case $kind in
    random) files=6000 title="(a) 6,000 files of random bytes, 980,000-1,020,000 bytes, 10 near and 10 exact copies" ;;
    camera) files=3000 title="(b) 3,000 files of 1.9-2.1 MB sharing an 8 KiB header, 10 near and 5 exact copies" ;;
    text) files=2000 title="(c) 2,000 text files from a vocabulary of 16 lines, 10 near copies" ;;
    near) files=300 title="(d) 300 files, all near copies of one another" ;;
    esac
    folder=$work/$kind
    begin_case "$title" "$folder" "$(make_case $kind "$folder" $files 20261221)"
    case_row "pairmark-cli twins" "$runs" pairmark "$floor" "$cli" twins "$folder"
    if [ $kind = random ] && windows_ready; then
        case_row "pairmark-cli.exe, Wine 64" "$runs" pairmark "$floor" "$wine_cli" "$win64_cli" twins "$(winpath "$folder")"
        case_row "pairmark-cli.exe, Wine 32" "$runs" pairmark "$floor" "$wine_cli" "$win32_cli" twins "$(winpath "$folder")"
        printf '%-26s %9s %9s %8s %8s\n' "Wine floor 64" "$(wine_floor "$win64_floor" "$folder")" - - -
        printf '%-26s %9s %9s %8s %8s\n' "Wine floor 32" "$(wine_floor "$win32_floor" "$folder")" - - -
    fi
    if [ "$slow_runs" -gt 0 ]; then
        case_row "pairmark-cli twins (1.1)" "$slow_runs" pairmark "$floor" "$old_cli" twins "$folder"
        case_row "ssdeep -d" "$slow_runs" ssdeep "$floor" ssdeep -d -r "$folder"
        case_row "tlsh -xref -T 30" "$slow_runs" tlsh "$floor" tlsh -xref -r "$folder" -T 30
    fi
    case_row "jdupes (exact copies)" 1 jdupes "$floor" jdupes -q "$folder"
    rm -rf "$folder"
    echo
done
echo "Targets: (a) and (b) within 3 x cat with exactly the constructed twins; (c) and (d) no"
echo "slower than 1.1"
fi
echo

if want 6; then
echo "6. How pairmark-cli twins grows on folders like (a)"
printf '%6s %8s %9s %9s %8s %8s %14s\n' files MiB cat seconds "peak MiB" found "ms per GiB"
for files in 1000 2000 4000 8000; do
    folder=$work/grow$files
    mkdir -p "$folder"
    "$work/twins_cases" random "$folder" $files 20261221 >/dev/null
    cat_folder "$folder"
    mib=$(du -sm "$folder" | cut -f1)
    floor=$(median cat_folder "$folder")
    t=$(median "$cli" twins "$folder")
    read -r _ peak < <(measure "$cli" twins "$folder")
    printf '%6s %8s %9s %9s %9s %8s %14s\n' $files "$mib" "$floor" "$t" "$peak" "$(found_by pairmark)" \
        "$(awk -v t="$t" -v m="$mib" 'BEGIN { printf "%.0f", t * 1000 * 1024 / m }')"
    rm -rf "$folder"
done
echo "Time per GiB stays level when the cost follows the folder's bytes"
fi

if want 7; then
echo
echo "7. Real-folder cases (the folder in the page cache; memory is the peak resident size)"
for kind in spread bigpair tree; do
    case $kind in
    spread) files=3000 title="(e) 3,000 files, sizes log-uniform from 100 bytes to 20 MB, exact and near copies of every 300th" ;;
    bigpair) files=0 title="(f) two files of 800 MB one byte apart, and 20 small files" ;;
    tree) title="(h) /usr/share, the system's installed shared-data tree, --recursive" ;;
    esac
    if [ $kind = tree ]; then
        folder=/usr/share constructed=- flag=--recursive jflag=-r
    else
        folder=$work/$kind flag= jflag=
        constructed=$(make_case $kind "$folder" $files 20261222)
    fi
    begin_case "$title" "$folder" "$constructed"
    case_row "pairmark-cli twins" "$runs" pairmark "$floor" "$cli" twins $flag "$folder"
    case_row "pairmark-cli twins, 1 core" "$runs" pairmark "$floor" taskset -c 0 "$cli" twins $flag "$folder"
    [ $kind = tree ] || [ "$slow_runs" -eq 0 ] ||
        case_row "pairmark-cli twins (1.1)" "$slow_runs" pairmark "$floor" "$old_cli" twins "$folder"
    case_row "jdupes (exact copies)" 1 jdupes "$floor" jdupes -q $jflag "$folder"
    echo "Search: $(told "$cli" twins $flag "$folder")"
    [ $kind = tree ] || rm -rf "$folder"
    echo
done
echo "Targets: each case within 2 x cat; all cores faster than one core; the tree indexed as a"
echo "folder is (the same index over the whole tree), its memory the peak above"
fi

if want 8; then
echo
echo "8. (g) One-size small files (600 bytes to 4 KiB, 10 exact copies): growth, and the Windows"
echo "   companion under Wine beside the native one and beside the Wine floor (list, open, read"
echo "   and close each file; peak memory of the whole 32-bit Wine process)"
windows_ready || true
printf '%7s %6s %7s %8s %9s %8s %6s %9s %8s %9s %8s %8s %8s %8s\n' files MiB cat seconds "1 core" \
    "peak MiB" found "floor 64" "Wine 64" "floor 32" "Wine 32" "W32 MiB" "W64/nat" "W64/flr"
searches=()
for files in ${SMALL_FILES:-20000 50000 100000 200000}; do
    folder=$work/small$files
    mkdir -p "$folder"
    "$work/twins_cases" small "$folder" $files 20261223 >/dev/null
    cat_folder "$folder"
    mib=$(du -sm --apparent-size "$folder" | cut -f1)
    floor=$(median cat_folder "$folder")
    t=$(median "$cli" twins "$folder")
    one=$(median taskset -c 0 "$cli" twins "$folder")
    read -r _ peak < <(measure "$cli" twins "$folder")
    found=$(found_by pairmark)
    searches+=("$files files, native: $(told "$cli" twins "$folder")")
    f64=- w64=- f32=- w32=- w32peak=- native_ratio=- floor_ratio=-
    if [ -n "$win64_cli" ] && [ $files -le 100000 ]; then
        f64=$(wine_floor "$win64_floor" "$folder")
        w64=$(runs=1 median "$wine_cli" "$win64_cli" twins "$(winpath "$folder")")
        f32=$(wine_floor "$win32_floor" "$folder")
        read -r w32 w32peak < <(measure "$wine_cli" "$win32_cli" twins "$(winpath "$folder")")
        searches+=("$files files, Wine 32: $(told "$wine_cli" "$win32_cli" twins "$(winpath "$folder")")")
        native_ratio=$(ratio "$w64" "$t") floor_ratio=$(ratio "$w64" "$f64")
    fi
    printf '%7s %6s %7s %8s %9s %8s %6s %9s %8s %9s %8s %8s %8s %8s\n' $files "$mib" "$floor" "$t" \
        "$one" "$peak" "$found" "$f64" "$w64" "$f32" "$w32" "$w32peak" "$native_ratio" "$floor_ratio"
    rm -rf "$folder"
done
printf 'Search: %s\n' "${searches[@]}"
echo "Targets: time linear in the files; within 2 x cat; the Windows companion within 3 x the native;"
echo "the 32-bit companion indexed at 100,000 files (no fall-back to pairwise checks) within its"
echo "memory bound"
echo "W64/nat: the 64-bit companion under Wine against the native one; W64/flr: against the Wine floor"
fi

if want 9; then
echo
echo "9. (i) Files of one size (17 bytes): every pair passes the size test, so the grouping of"
echo "   identical files and the index must do without comparing pairs (the folder in the page"
echo "   cache; processor seconds are user + system; memory is the peak resident size)"
printf '%-9s %-9s %-22s %8s %9s %9s %8s\n' files kind tool seconds "cpu s" "peak MiB" found
# One run of the command: seconds, processor seconds and peak MiB; its output in $work/out.txt.
timed() {
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>/dev/null || true
    awk 'NF == 4 && $1 ~ /^[0-9.]+$/ { printf "%.2f %.2f %.0f\n", $1, $2 + $3, $4 / 1024 }' "$work/time.txt"
}
searches=()
for files in ${ONE_SIZE_FILES:-100000 1000000}; do
    for kind in onesize onecopy tencopy; do
        folder=$work/$kind$files
        constructed=$(make_case $kind "$folder" $files 20270104)
        cat_folder "$folder"
        read -r t cpu peak < <(timed "$cli" twins "$folder")
        printf '%-9s %-9s %-22s %8s %9s %9s %8s\n' $files $kind "pairmark-cli twins" "$t" "$cpu" \
            "$peak" "$(found_by pairmark)/$constructed"
        read -r t cpu peak < <(timed jdupes -q "$folder")
        printf '%-9s %-9s %-22s %8s %9s %9s %8s\n' $files $kind "jdupes" "$t" "$cpu" "$peak" \
            "$(found_by jdupes)/$constructed"
        searches+=("$files $kind: $(told "$cli" twins "$folder")")
        rm -rf "$folder"
    done
done
printf 'Search: %s\n' "${searches[@]}"
echo "Target: 1,000,000 files of one size within 2 x the time of jdupes, with exactly the twins"
echo "constructed"
fi

if want 10; then
echo
echo "10. Real folders and near copies, on four cores (a user's laptop) and on every core, beside"
echo "    cat of every file on as many: best of $runs runs, processor seconds (user + system) and"
echo "    peak resident memory"
[ -z "${BEFORE:-}" ] || build_commit "$BEFORE" "$work/before"
library=/usr/lib/$(uname -m)-linux-gnu # Debian's library folder; /usr/lib itself holds a few files
[ -d "$library" ] || library=/usr/lib
mkdir -p "$work/twice"
cp -r /usr/include "$work/twice/a"
cp -r /usr/include "$work/twice/b"
make_case bignear "$work/near" 300 20270104 >/dev/null
folders=("$library" "/usr/lib --recursive" "$work/twice --recursive" "$work/near")
if [ -n "${TINY_FILES-1000000}" ]; then
    make_case tiny "$work/tiny" "${TINY_FILES-1000000}" 20270104 >/dev/null
    folders+=("$work/tiny")
fi
printf '%-28s %5s %-24s %8s %8s %8s\n' folder cores what seconds "cpu s" "peak MiB"
companions="twins=$cli"
[ -z "${BEFORE:-}" ] || companions="twins,$BEFORE=$work/before/build/pairmark-cli $companions"
for entry in "${folders[@]}"; do
    read -r folder option <<<"$entry"
    depth=()
    [ -n "$option" ] || depth=(-maxdepth 1)
    find "$folder" "${depth[@]}" -type f -print0 >"$work/files"
    xargs -0 cat <"$work/files" >/dev/null 2>&1 || true # into the page cache
    label=${folder#"$work"/}${option:+ -r}
    floor_rows "$label" "$work/files" "$companions" twins $option "$folder"
    [ "$folder" != "$work/tiny" ] ||
        floor_rows "$label" "" "jdupes=$(command -v jdupes)" -r -q "$folder"
    echo "Search of $label: $(told "$cli" twins $option "$folder")"
done
rm -rf "$work/twice" "$work/near" "$work/tiny"
fi
