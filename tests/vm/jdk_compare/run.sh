#!/usr/bin/env bash
# Compiles classlib's java.util, number and character classes under other package names next
# to the JDK's own and compares them: run.sh <classlib dir> <this dir>
set -euo pipefail
classlib=$1
here=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/tst/util" "$work/src/tst/lang" "$work/src/tst/df" "$work/out"
for f in "$classlib"/java/util/*.java; do
    sed -e 's/^package java\.util;/package tst.util;/' \
        -e 's/^import com\.tolven\.dateformat\.DateFormat;/import tst.df.DateFormat;/' \
        "$f" > "$work/src/tst/util/$(basename "$f")"
done
sed -e 's/^package com\.tolven\.dateformat;/package tst.df;/' -e 's/^import java\.util\./import tst.util./' \
    "$classlib/com/tolven/dateformat/DateFormat.java" > "$work/src/tst/df/DateFormat.java"
for c in Integer Long Short Byte Character Math Boolean; do
    sed -e 's/^package java\.lang;/package tst.lang;/' "$classlib/java/lang/$c.java" \
        > "$work/src/tst/lang/$c.java"
done
javac -nowarn -encoding UTF-8 -d "$work/out" $(find "$work/src" -name '*.java') \
    "$here/CalendarVsJdk.java" "$here/LibraryVsJdk.java" 2>&1 | grep -v '^Note:' || true
java -cp "$work/out" CalendarVsJdk
java -cp "$work/out" LibraryVsJdk
