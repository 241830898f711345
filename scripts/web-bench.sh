#!/usr/bin/env bash
# Frame time of the WebAssembly library under node (scalar and SIMD128) beside the native library
# in the same run, at 640 x 480 and 1280 x 720, pinned to one core; prints the table of
# docs/performance.md. Then the demo page in headless Chromium with a 640 x 480 camera at 30 fps:
# the frame rate it holds.
#   STY_BENCH_CPU=N  the core (default: the last one this process may use)
#   STY_BENCH_REPETITIONS=N  repetitions whose median is shown (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
out=${STY_WEB_BUILD:-build-web}
jobs=${STY_JOBS:-$(nproc)}
package=$(STY_WEB_BUILD=$out scripts/web-build.sh | tail -n 1)

native=$out/native-bench
if ! { cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_TESTS=OFF -DSTY_BUILD_TOOLS=OFF &&
       cmake --build "$native" -j"$jobs" --target stylize &&
       cc -O2 -std=c99 -Wall -Wextra -pedantic -Iinclude web/bench/native_bench.c -L"$native" \
          -lstylizeTamro -Wl,-rpath,"$PWD/$native" -o "$native/native_bench"; } >"$native.log" 2>&1; then
  tail -n 40 "$native.log"
  echo "web-bench: the native side did not build (full log in $native.log)" >&2
  exit 1
fi
cpu=${STY_BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
echo "pinned to core $cpu; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
taskset -c "$cpu" node web/bench/bench.mjs "$PWD/$package" "$PWD/$native/native_bench" "$PWD/$out"
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/bench/browser.mjs "$PWD/$package" "$PWD/$out/clip_640x480.i420" "$PWD/$out"
