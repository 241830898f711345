#!/usr/bin/env bash
# Builds the web package: the WebAssembly library without and with SIMD128 (Release), the ES module
# with its types, and the demo page, into build-web/package (npm pack works there).
#   STY_WEB_BUILD=DIR  build folder instead of build-web;  STY_JOBS=N  parallel jobs
# Progress goes to standard error; standard output is the package's folder alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web >&2

out=${STY_WEB_BUILD:-build-web}
jobs=${STY_JOBS:-$(nproc)}
for variant in scalar simd128; do
  simd=OFF
  [ "$variant" = simd128 ] && simd=ON
  echo "web-build: the $variant WebAssembly module in $out/$variant (log: $out-$variant.log) ..." >&2
  started=$SECONDS
  if ! { cmake -S . -B "$out/$variant" -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
           -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_TESTS=OFF -DSTY_WASM_SIMD128=$simd &&
         cmake --build "$out/$variant" -j"$jobs" --target stylize_web; } >"$out-$variant.log" 2>&1; then
    tail -n 40 "$out-$variant.log" >&2
    echo "web-build: the $variant module did not build (full log in $out-$variant.log)" >&2
    exit 1
  fi
  echo "web-build: the $variant module is built ($((SECONDS - started)) s)" >&2
done

package=$out/package
rm -rf "$package"
mkdir -p "$package/dist"
cp "$out"/scalar/web/package.json web/stylize.mjs web/stylize.d.ts "$package/"
cp "$out"/scalar/web/dist/stylize-core.{mjs,wasm} "$out"/simd128/web/dist/stylize-core-simd.{mjs,wasm} \
   "$package/dist/"
cp -r web/demo "$package/demo"
echo "$package"
