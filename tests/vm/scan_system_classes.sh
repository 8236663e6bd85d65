#!/usr/bin/env bash
# Unpacks the JDK's modules and every JAR of /usr/share/java, then parses all their class files.
set -euo pipefail
scan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jdk=$(dirname "$(dirname "$(readlink -f "$(command -v javac || command -v java)")")")
if [ -f "$jdk/lib/modules" ] && command -v jimage >/dev/null; then
    jimage extract --dir "$work/jdk" "$jdk/lib/modules"
fi
mkdir -p "$work/jars"
n=0
for jar in /usr/share/java/*.jar; do
    [ -f "$jar" ] || continue
    n=$((n + 1))
    unzip -qq -o "$jar" '*.class' -d "$work/jars/$n" 2>/dev/null || true
done
"$scan" "$work"
