#!/usr/bin/env bash
# Whole-frame digests of the frame loop over sizes x scenes (steady, cut, photo) x modes (default,
# steady, refined, steady and refined) x 1-4 threads x SIMD kernels on and off: one line each,
# "size scene mode threads kernels digest", the digest covering every output byte of every frame.
# A change that must keep every byte keeps this table: record it before, compare after.
#
#   scripts/digest-table.sh [BUILD_DIR [RUNNER...]] >table.txt
#
# BUILD_DIR holds bench/sty_frame_loop (default build-bench, built here as a Release build when it
# does not exist); RUNNER runs it, e.g. "qemu-arm -L /usr/arm-linux-gnueabihf" for a cross build.
# STY_DIGEST_SIZES overrides the sizes (default 176x144 640x480 1280x720 1920x1080). Not part of
# the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
[ $# -gt 0 ] && shift
runner=("$@")
loop="$build/bench/sty_frame_loop"
if [ ! -x "$loop" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_BENCHMARKS=ON -DSTY_BUILD_TESTS=OFF \
    -DSTY_BUILD_TOOLS=OFF -DSTY_SANITIZE= >/dev/null
  cmake --build "$build" -j4 --target sty_frame_loop >/dev/null
fi
declare -A frames=([steady]=8 [cut]=8 [photo]=2)
for size in ${STY_DIGEST_SIZES:-176x144 640x480 1280x720 1920x1080}; do
  for scene in steady cut photo; do
    for mode in default steady-mode refine steady-refine; do
      for threads in 1 2 3 4; do
        for kernels in simd scalar; do
          flags=(--threads "$threads" --digest)
          case $mode in steady-*) flags+=(--steady-mode) ;; esac
          case $mode in *refine) flags+=(--refine) ;; esac
          [ "$kernels" = scalar ] && flags+=(--scalar)
          digest=$("${runner[@]}" "$loop" "$size" "$scene" "${frames[$scene]}" "${flags[@]}")
          echo "$size $scene $mode $threads $kernels $digest"
        done
      done
    done
  done
done
