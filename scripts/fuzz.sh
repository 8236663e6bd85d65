#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time: scripts/fuzz.sh <build-dir> <seconds>
set -euo pipefail
dir=$1
seconds=${2:-20}
list="$dir/fuzzers.txt"
# A fuzz build without targets, or a target that was not built, fuzzed nothing: a failure.
[ -s "$list" ] || { echo "no fuzz targets in $list" >&2; exit 1; }
ran=0
while read -r exe corpus; do
    [ -n "$exe" ] || continue
    [ -x "$exe" ] || { echo "fuzz target $exe was not built" >&2; exit 1; }
    ran=$((ran + 1))
    work=$(mktemp -d)
    if [ -n "${corpus:-}" ] && [ -d "$corpus" ]; then cp -r "$corpus"/. "$work"/; fi
    echo "-- $(basename "$exe") for ${seconds}s"
    # Findings go to the build folder, not the current one.
    mkdir -p "$dir/artifacts"
    "$exe" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$dir/artifacts/" "$work" 2>&1 | tail -n 3
    rm -rf "$work"
done < "$list"
[ "$ran" -gt 0 ] || { echo "no fuzz targets in $list" >&2; exit 1; }
