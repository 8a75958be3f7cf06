# The timing helpers the benchmarks share; sourced by them, with $runs set before any call.

# Seconds taken by the median of $runs runs of the command; its output and status are ignored.
median() {
    local times=() start end
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" |
        awk '{ printf "%.3f", $1 / 1e9 }'
}

# $1 / $2 to two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The cores a search is measured on: four, as a user's laptop has them, and every core, as taskset
# lists; `cores_in LIST` is how many a list names.
core_lists() { echo "0-3 0-$(($(nproc) - 1))"; }
cores_in() { echo $(($(echo "$1" | cut -d- -f2) + 1)); }

# The best of $runs runs by time of the command on the cores of taskset list $1: seconds,
# processor seconds (user + system) and peak resident MiB, aligned; its output and status are
# ignored. Needs GNU time and $work.
best() {
    local cores=$1 line best=""
    shift
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$work/best-time" -f "%e %U %S %M" taskset -c "$cores" "$@" >/dev/null 2>&1 || true
        line=$(tail -1 "$work/best-time")
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best=$line
        fi
    done
    echo "$best" | awk '{ printf "%8.3f %8.2f %8d", $1, $2 + $3, $4 / 1024 }'
}

# The read floor of a search: cat of every file named in the NUL-separated list $2 on as many
# processes as the taskset list $1 has cores, timed by best.
cat_floor() {
    best "$1" sh -c "xargs -0 -P $(cores_in "$1") -n 200 cat <'$2' >/dev/null"
}

# A Release pairmark-cli (no sanitizers, no tests) of the sources in $1, built in $2.
build_cli() {
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRMARK_TESTS=OFF \
        -DPAIRMARK_SANITIZE=OFF >/dev/null
    cmake --build "$2" --target pairmark-cli >/dev/null
}
# The same of commit $1 of the repository in $top, unpacked in $2: $2/build/pairmark-cli.
build_commit() {
    mkdir -p "$2"
    git -C "$top" archive "$1" | tar -x -C "$2"
    build_cli "$2" "$2/build"
}

# The rows of one folder on each list of cores: cat of every file named in the NUL-separated list
# $2 (the read floor; none when $2 is empty), then each command of $3 ("label=path", a space
# between) with the arguments that follow; $1 labels the rows.
floor_rows() {
    local label=$1 files=$2 companions=$3 cores count companion
    shift 3
    for cores in $(core_lists); do
        count=$(cores_in "$cores")
        [ -z "$files" ] || printf '%-28s %5s %-24s %s\n' "$label" "$count" "cat of every file" \
            "$(cat_floor "$cores" "$files")"
        for companion in $companions; do
            printf '%-28s %5s %-24s %s\n' "$label" "$count" "${companion%%=*}" \
                "$(best "$cores" "${companion#*=}" "$@")"
        done
    done
}
