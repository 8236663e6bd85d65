#!/usr/bin/env bash
# Instructions per kernel run, from callgrind (load-independent, unlike times): the difference
# between a run of 1 and of 1 + N kernel runs, divided by N.
#
#   bench/vm/callgrind_kernels.sh [--jdk] BENCH_BINARY [N] [kernel ...]
#
# BENCH_BINARY is build/bench/vm/vm_interp_bench. With --jdk the same kernels also run on
# `java -Xint -XX:+UseSerialGC` from the same class files (its interpreter's code is generated
# at start-up, hence --smc-check=all), and each line gives both counts and their ratio.
set -euo pipefail
jdk=0
if [ "${1:-}" = --jdk ]; then
    jdk=1
    shift
fi
bench=${1:?the vm_interp_bench binary}
shift
n=${1:-2}
[ $# -gt 0 ] && shift
kernels=("$@")
if [ ${#kernels[@]} -eq 0 ]; then
    mapfile -t kernels < <("$bench" --list)
fi
# The class files beside the binary (BENCH_DIR for a copy elsewhere).
classes=${BENCH_DIR:-$(dirname "$(readlink -f "$bench")")}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() { # output file, command...
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1 ||
        { echo "failed: $*" >&2; exit 1; }
    awk '$1 == "totals:" || $1 == "summary:" {print $2; exit}' "$out"
}
ours() { count "$tmp/ours" "$bench" --count "$1" "$2"; }
theirs() {
    count "$tmp/theirs" --smc-check=all java -Xint -XX:+UseSerialGC \
        -cp "$classes/jdk_classes:$classes/java_classes" bench.Kernels "$1" count "$2"
}
if [ $jdk = 1 ]; then
    printf '%-16s %16s %16s %8s\n' kernel 'Handemu/run' '-Xint/run' ratio
else
    printf '%-16s %16s\n' kernel 'instructions/run'
fi
for k in "${kernels[@]}"; do
    one=$(ours "$k" 1)
    more=$(ours "$k" $((1 + n)))
    mine=$(((more - one) / n))
    if [ $jdk = 1 ]; then
        one=$(theirs "$k" 1)
        more=$(theirs "$k" $((1 + n)))
        other=$(((more - one) / n))
        printf '%-16s %16d %16d %8.3f\n' "$k" "$mine" "$other" \
            "$(echo "$mine / $other" | bc -l)"
    else
        printf '%-16s %16d\n' "$k" "$mine"
    fi
done
