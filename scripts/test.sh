#!/usr/bin/env bash
# Runs the whole suite on every target: native, AddressSanitizer + UndefinedBehaviorSanitizer,
# ThreadSanitizer, 32-bit ARM (armhf) and 64-bit ARM (aarch64) under qemu and WebAssembly (SIMD128)
# under node, then each fuzzer for a bounded time, then the web package under node and in headless
# Chromium (scripts/web-test.sh). Installs what it needs first.
#   STY_JOBS=N  parallel jobs (default: every core)
# Each suite's tests run while the next suite builds. Compiles go through ccache, whose cache
# (CCACHE_DIR, by default ~/.cache/ccache) outlives the build folders and the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test web

jobs=${STY_JOBS:-$(nproc)}
export STY_JOBS=$jobs
# Every CMake build below, the web package's and the tests' own included, compiles through ccache
# and builds with Ninja (a folder configured before keeps its generator). Paths are hashed relative
# to the checkout, so that objects of another checkout of the same code whose command lines name no
# path of it (the library's) are hits too.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# The test programs' precompiled GoogleTest header is cached too.
export CCACHE_SLOPPINESS=pch_defines,time_macros
passed=0
failed=0
start=$SECONDS

# The C and C++ sources must be as clang-format leaves them (scripts/format.sh formats them).
echo "==== format"
if scripts/format.sh --check >build-format.log 2>&1; then
  passed=$((passed + 1))
  echo "format: clean"
else
  failed=$((failed + 1))
  tail -n 40 build-format.log
  echo "format: FAILED (every difference in build-format.log)"
fi

# Configures and builds build-NAME; the tests come later (run_tests).
build_suite() {
  local name=$1
  shift
  local dir=build-$name started=$SECONDS
  echo "==== $name: building"
  if cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir.log" 2>&1 &&
     cmake --build "$dir" -j"$jobs" >>"$dir.log" 2>&1; then
    echo "$name: built in $((SECONDS - started)) s"
    return 0
  fi
  tail -n 40 "$dir.log"
  echo "$name: build failed (full log in $dir.log)"
  failed=$((failed + 1))
  return 1
}

# Runs build-NAME's tests in the background, into build-NAME-tests.log; finish_tests reports them.
tests_pid=
tests_name=
run_tests() {
  tests_name=$1
  ctest --test-dir "build-$1" --output-on-failure -j"$jobs" >"build-$1-tests.log" 2>&1 &
  tests_pid=$!
}

finish_tests() {
  [ -n "$tests_pid" ] || return 0
  if wait "$tests_pid"; then
    passed=$((passed + 1))
    echo "$tests_name: $(grep -m1 'tests passed' "build-$tests_name-tests.log"),"\
         "$(grep -m1 'Total Test time' "build-$tests_name-tests.log" | sed 's/.*= *//')"
  else
    failed=$((failed + 1))
    cat "build-$tests_name-tests.log"
    echo "$tests_name: FAILED (log in build-$tests_name-tests.log)"
  fi
  tests_pid=
}

suite() {
  local name=$1
  if build_suite "$@"; then
    finish_tests
    run_tests "$name"
  fi
}

suite native
suite sanitize -DSTY_SANITIZE="address;undefined"
suite tsan -DSTY_SANITIZE=thread
suite armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
suite aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
suite wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DSTY_WASM_SIMD128=ON -DSTY_WASM_THREADS=ON
CC=clang CXX=clang++ suite fuzz -DSTY_BUILD_FUZZERS=ON -DSTY_BUILD_TESTS=OFF -DSTY_BUILD_TOOLS=OFF \
  -DSTY_SANITIZE="address;undefined"

# The web package's tests take the native library, tool and scenarios of build-native.
echo "==== web"
web_started=$SECONDS
web_native=()
[ -f build-native/CMakeCache.txt ] && web_native=(STY_WEB_NATIVE_BUILD=build-native)
if env "${web_native[@]}" scripts/web-test.sh >build-web-tests.log 2>&1; then
  web_ok=1
else
  web_ok=0
fi
finish_tests
if [ "$web_ok" -eq 1 ]; then
  passed=$((passed + 1))
  echo "web: passed in $((SECONDS - web_started)) s"
else
  failed=$((failed + 1))
  tail -n 60 build-web-tests.log
  echo "web: FAILED (log in build-web-tests.log)"
fi

echo "suites: $passed passed, $failed failed, $((SECONDS - start)) s"
[ "$failed" -eq 0 ]
