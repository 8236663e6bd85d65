#!/usr/bin/env bash
# Instructions per kernel run on this VM, from callgrind (load-independent, unlike times):
# the difference between a run of 1 and of 1 + N kernel runs, divided by N.
#
#   bench/vm/callgrind_kernels.sh BENCH_BINARY [N] [kernel ...]   (build/bench/vm/vm_interp_bench)
set -euo pipefail
bench=${1:?the vm_interp_bench binary}
shift
n=${1:-2}
[ $# -gt 0 ] && shift
kernels=("$@")
if [ ${#kernels[@]} -eq 0 ]; then
    mapfile -t kernels < <("$bench" --list)
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out" "$bench" --count "$1" "$2" \
        >/dev/null 2>&1 || { echo "failed: $1 $2" >&2; exit 1; }
    awk '$1 == "totals:" || $1 == "summary:" {print $2; exit}' "$tmp/out"
}
printf '%-16s %16s\n' kernel 'instructions/run'
for k in "${kernels[@]}"; do
    one=$(instructions "$k" 1)
    more=$(instructions "$k" $((1 + n)))
    printf '%-16s %16d\n' "$k" $(((more - one) / n))
done
