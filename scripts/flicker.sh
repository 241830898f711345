#!/usr/bin/env bash
# Flicker of every style in the default and the steady mode on the real clips in tests/data (Release
# build in build-bench, pinned to one core), printed as the markdown table of docs/steady-video.md.
# Not part of the test suite: it passes or fails nothing.
#
#   scripts/flicker.sh [sty_flicker flags] [CLIP.y4m ...]   e.g. --detail, --styles 3, --repeat 9
#
# STY_BENCH_CPU picks the core (default: the last one this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench

echo "Building build-bench (Release; log in build-bench.log)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_BENCHMARKS=ON -DSTY_BUILD_TESTS=OFF \
  -DSTY_BUILD_TOOLS=OFF -DSTY_SANITIZE= >build-bench.log 2>&1 &&
  cmake --build build-bench -j"${STY_JOBS:-$(nproc)}" --target sty_flicker >>build-bench.log 2>&1 ||
  { tail -n 40 build-bench.log; exit 1; }

clips=()
flags=()
camera_clips=$(build-bench/bench/sty_flicker --list | cut -f1)
for arg in "$@"; do
  case "$arg" in
    *.y4m) clips+=("$arg") ;;
    -*) flags+=("$arg") ;;
    *) if grep -qx -- "$arg" <<<"$camera_clips"; then clips+=("$arg"); else flags+=("$arg"); fi ;;
  esac
done
if [ "${#clips[@]}" -eq 0 ]; then
  clips=(tests/data/walkers_320x240.y4m tests/data/city_night_320x180.y4m tests/data/city_cut_320x180.y4m)
  mapfile -t -O "${#clips[@]}" clips <<<"$camera_clips"
fi

# The last core this process may use, as in scripts/bench.sh.
cpu=${STY_BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')}
echo "Running on core $cpu"
taskset -c "$cpu" build-bench/bench/sty_flicker --repeat 5 "${flags[@]}" "${clips[@]}"
