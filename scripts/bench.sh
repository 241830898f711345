#!/usr/bin/env bash
# Benchmarks the frame API and each of its stages on the sample clip at 176x144, 640x480, 1280x720 and
# 1920x1080 (Release build in build-bench, pinned to one core), then the peak memory of each size in a
# fresh process. Writes out/bench.json (Google Benchmark JSON, for compare.py) and out/bench_memory.json,
# and prints the tables as markdown. Not part of the test suite: it passes or fails nothing.
#
#   scripts/bench.sh [Google Benchmark flags]      e.g. --benchmark_filter=640x480
#
# STY_BENCH_CPU picks the core (default: the last one this process may use); STY_BENCH_REPETITIONS
# the repetitions, whose median the tables show (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
if ! command -v python3 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq python3 >/dev/null
fi

echo "Building build-bench (Release; log in build-bench.log)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_BENCHMARKS=ON -DSTY_BUILD_TESTS=OFF \
  -DSTY_BUILD_TOOLS=OFF -DSTY_SANITIZE= >build-bench.log 2>&1 &&
  cmake --build build-bench -j"$(nproc)" >>build-bench.log 2>&1 ||
  { tail -n 40 build-bench.log; exit 1; }

cpu=${STY_BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
mkdir -p out
echo "Running on core $cpu"
taskset -c "$cpu" build-bench/bench/sty_bench \
  --benchmark_repetitions="${STY_BENCH_REPETITIONS:-3}" --benchmark_report_aggregates_only=true \
  --benchmark_out=out/bench.json --benchmark_out_format=json "$@"

echo "Peak memory"
{
  echo "["
  sep=""
  for size in 176x144 640x480 1280x720 1920x1080; do
    for format in nv21 i420; do
      printf '%s' "$sep"
      taskset -c "$cpu" build-bench/bench/sty_bench_memory "$size" --frames 5 --format "$format"
      sep=","
    done
  done
  echo "]"
} >out/bench_memory.json

compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-bench/CMakeCache.txt)
machine="Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores available, \
pinned to core $cpu; $("$compiler" --version | head -n 1), Release (-O3); commit \
$(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' with local changes')."
echo
python3 bench/report.py out/bench.json out/bench_memory.json --machine "$machine"
