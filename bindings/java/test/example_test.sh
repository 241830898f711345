#!/bin/sh
# The README's example as a user runs it, the source file straight through java with the jar and
# the JNI library of the build: the clip it writes is the one the stylize tool makes, and the
# README's first Java block is the example as it is.
# Usage: example_test.sh JAVA JAR LIBRARY_FOLDER EXAMPLE CLIP TOOL README
set -eu
java=$1 jar=$2 libraries=$3 example=$4 clip=$5 tool=$6 readme=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk '/^```java$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$readme" >"$work/readme.java"
if ! cmp -s "$work/readme.java" "$example"; then
  echo "$readme shows another program than $example:" >&2
  diff "$example" "$work/readme.java" >&2 || true
  exit 1
fi
"$java" -Xcheck:jni -Djava.library.path="$libraries" -cp "$jar" "$example" "$clip" "$work/java.y4m"
"$tool" "$clip" --style 3 --quiet -o "$work/tool.y4m"
cmp "$work/java.y4m" "$work/tool.y4m"
