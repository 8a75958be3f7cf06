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
