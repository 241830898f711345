#!/usr/bin/env bash
# Runs the whole suite on every target: native, AddressSanitizer + UndefinedBehaviorSanitizer,
# ThreadSanitizer, 32-bit ARM (armhf) and 64-bit ARM (aarch64) under qemu and WebAssembly (SIMD128)
# under node, then each fuzzer for a bounded time, then the web package under node and in headless
# Chromium (scripts/web-test.sh). Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test web

jobs=${STY_JOBS:-$(nproc)}
passed=0
failed=0

run_suite() {
  local name=$1
  shift
  local start=$SECONDS
  echo "==== $name"
  if cmake -S . -B "build-$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"build-$name.log" 2>&1 &&
     cmake --build "build-$name" -j"$jobs" >>"build-$name.log" 2>&1; then
    if ctest --test-dir "build-$name" --output-on-failure -j"$jobs"; then
      passed=$((passed + 1))
      echo "$name: passed in $((SECONDS - start)) s"
      return
    fi
  else
    tail -n 40 "build-$name.log"
    echo "$name: build failed (full log in build-$name.log)"
  fi
  failed=$((failed + 1))
  echo "$name: failed after $((SECONDS - start)) s"
}

run_suite native
run_suite sanitize -DSTY_SANITIZE="address;undefined"
run_suite tsan -DSTY_SANITIZE=thread
run_suite armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
run_suite aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
run_suite wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DSTY_WASM_SIMD128=ON -DSTY_WASM_THREADS=ON
CC=clang CXX=clang++ run_suite fuzz -DSTY_BUILD_FUZZERS=ON -DSTY_BUILD_TESTS=OFF -DSTY_BUILD_TOOLS=OFF \
  -DSTY_SANITIZE="address;undefined"

echo "==== web"
if STY_JOBS=$jobs scripts/web-test.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
