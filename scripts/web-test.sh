#!/usr/bin/env bash
# Tests of the web package, through node's test runner: the golden digests through the ES module
# under node (scalar and SIMD128 builds), its RGBA path against the stylize tool, and the demo page
# in headless Chromium with a fake camera, compared frame by frame with the native library.
#   STY_WEB_BUILD=DIR  build folder instead of build-web;  STY_JOBS=N  parallel jobs
#   STY_WEB_NATIVE_BUILD=DIR  a configured native build of this checkout (a relative path) with its
#                             tests and tool, used instead of building one in STY_WEB_BUILD/native
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web test

out=${STY_WEB_BUILD:-build-web}
jobs=${STY_JOBS:-$(nproc)}
package=$(STY_WEB_BUILD=$out scripts/web-build.sh | tail -n 1)

# The native side: the library, the stylize tool, the scenario files and the headers' constants;
# two small hosts.
native=${STY_WEB_NATIVE_BUILD:-$out/native}
if ! { { [ -n "${STY_WEB_NATIVE_BUILD:-}" ] ||
         cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_TESTS=ON -DSTY_BUILD_TOOLS=ON; } &&
       cmake --build "$native" -j"$jobs" --target stylize stylize_cli scenario_dump header_constants &&
       cc -O2 -std=c99 -Wall -Wextra -pedantic -Iinclude web/test/native_replay.c -L"$native" \
          -lstylizeTamro -Wl,-rpath,"$PWD/$native" -o "$native/native_replay"; } >"$out-native.log" 2>&1; then
  tail -n 40 "$out-native.log"
  echo "web-test: the native side did not build (full log in $out-native.log)" >&2
  exit 1
fi
rm -rf "$out/scenarios"
mkdir -p "$out/scenarios"
"$native/tests/pipeline/scenario_dump" "$out/scenarios"

(cd web/test && npm ci --no-audit --no-fund --loglevel=error)

STY_WEB_PACKAGE=$PWD/$package STY_WEB_SCENARIOS=$PWD/$out/scenarios STY_WEB_NATIVE=$PWD/$native \
  STY_WEB_OUT=$PWD/$out node --test web/test/*.test.mjs
