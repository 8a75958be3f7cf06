#!/usr/bin/env bash
# Checks that a change to the search leaves its rows byte for byte as they were: runs this tree's
# pairmark-cli and that of BEFORE (default main) on real folders of this machine and on the
# benchmark's generated folders, each with twins, --sets and --quick, and compares the outputs
# (and exit statuses). Prints one line per run, "same" or the first lines that differ, and exits 1
# when any differs. Needs cmake, ninja, git and a C++ compiler; writes only under /tmp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
before=${BEFORE:-main}
work=$(mktemp -d /tmp/pairmark-same-XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$top/bench/common.sh"

echo "Building pairmark-cli of this tree and of $before" >&2
build_cli "$top" "$work/after"
build_commit "$before" "$work/before"
c++ -O2 -std=c++20 -o "$work/twins_cases" "$top/bench/twins_cases.cpp"

library=/usr/lib/$(uname -m)-linux-gnu
[ -d "$library" ] || library=/usr/lib
folders=("$library" "/usr/lib --recursive" "/usr/share --recursive")
for entry in "random 400" "camera 150" "text 300" "near 120" "bignear 40" "spread 300" "small 3000" \
    "tiny 20000" "onecopy 20000"; do
    read -r kind files <<<"$entry"
    mkdir -p "$work/$kind"
    "$work/twins_cases" "$kind" "$work/$kind" "$files" 20270104 >/dev/null
    folders+=("$work/$kind")
done
mkdir -p "$work/twice"
cp -r /usr/include "$work/twice/a"
cp -r /usr/include "$work/twice/b"
folders+=("$work/twice --recursive")

differing=0
for entry in "${folders[@]}"; do
    read -r folder option <<<"$entry"
    for mode in "" --sets --quick; do
        for side in before after; do
            cli=$work/after/pairmark-cli
            [ $side = after ] || cli=$work/before/build/pairmark-cli
            status=0
            "$cli" twins $mode $option "$folder" >"$work/$side.txt" 2>/dev/null || status=$?
            echo "exit $status" >>"$work/$side.txt"
        done
        label="twins $mode $option ${folder#"$work"/}"
        if cmp -s "$work/before.txt" "$work/after.txt"; then
            echo "same       $label ($(($(wc -l <"$work/after.txt") - 1)) rows)"
        else
            differing=1
            echo "DIFFERENT  $label"
            diff "$work/before.txt" "$work/after.txt" | head -5
        fi
    done
done
exit $differing
