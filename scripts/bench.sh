#!/usr/bin/env bash
# Benchmarks the frame API and each of its stages on the sample clip at 176x144, 640x480, 1280x720 and
# 1920x1080 (Release build in build-bench, pinned to one core), with a 1279x719 picture (padded to
# 1280x720 by the context) beside 1280x720 on the same core; contexts on steady, scene-cut and
# photo frames with 1, 2 and 4 threads (pinned to four cores); the photo as the first frame of a
# fresh process; the peer, ffmpeg with frei0r's cartoon filter on one thread, on the same steady
# frames as the library in the same run; then the memory of each size in a fresh process. Writes
# out/bench.json and out/bench_context.json (Google Benchmark JSON, for compare.py),
# out/bench_photo.json, out/bench_peer.json and out/bench_memory.json, and prints the tables as
# markdown. Not part of the test suite: it passes or fails nothing.
# Last, a photo through the Python package's I420 and BGR routes at 768x576, 1 and 4 threads, on the
# four cores of the threaded runs (out/bench_python.md; needs Pillow).
#
#   scripts/bench.sh [Google Benchmark flags]      e.g. --benchmark_filter=640x480
#
# STY_BENCH_CPU picks the core (default: the last one this process may use) and STY_BENCH_CPUS the
# four cores of the threaded runs (default: the last four); STY_BENCH_REPETITIONS the repetitions,
# whose median the tables show (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
if ! command -v ffmpeg >/dev/null || [ ! -f /usr/lib/frei0r-1/cartoon.so ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ffmpeg frei0r-plugins >/dev/null
fi
if ! command -v python3 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq python3 >/dev/null
fi

echo "Building build-bench (Release; log in build-bench.log)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_BENCHMARKS=ON -DSTY_BUILD_TESTS=OFF \
  -DSTY_BUILD_TOOLS=OFF -DSTY_SANITIZE= >build-bench.log 2>&1 &&
  cmake --build build-bench -j"${STY_JOBS:-$(nproc)}" >>build-bench.log 2>&1 ||
  { tail -n 40 build-bench.log; exit 1; }

cpu=${STY_BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
cpus=${STY_BENCH_CPUS:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[-4:])))')}
mkdir -p out
echo "Running on core $cpu"
scenes='Context/(steady|cut|photo)/|^Rgb/'
taskset -c "$cpu" build-bench/bench/sty_bench --benchmark_filter="-$scenes" \
  --benchmark_repetitions="${STY_BENCH_REPETITIONS:-3}" --benchmark_report_aggregates_only=true \
  --benchmark_out=out/bench.json --benchmark_out_format=json "$@"
echo "Contexts with 1, 2 and 4 threads, and the RGB entry beside the I420 one, on cores $cpus"
taskset -c "$cpus" build-bench/bench/sty_bench --benchmark_filter="$scenes" \
  --benchmark_repetitions="${STY_BENCH_REPETITIONS:-3}" --benchmark_report_aggregates_only=true \
  --benchmark_out=out/bench_context.json --benchmark_out_format=json "$@"

# The photo as the first frame of a fresh process, five processes each; the frame loop prints the
# time of every frame it stylizes.
echo "Photo in a fresh process"
{
  echo "["
  sep=""
  for size in 640x480 1280x720 1920x1080; do
    for threads in 1 2 4; do
      for run in 1 2 3 4 5; do
        printf '%s' "$sep"
        taskset -c "$cpus" build-bench/bench/sty_frame_loop "$size" photo 1 --threads "$threads" --time
        sep=","
      done
    done
  done
  echo "]"
} >out/bench_photo.json

# The peer on the frames the frame loop stylizes: raw I420 in, frei0r's cartoon (RGBA, so ffmpeg
# converts in and out) on one thread, raw I420 out. Its wall time per frame, median of three runs,
# beside the library's steady frames of the same run.
echo "Peer: ffmpeg with frei0r's cartoon"
peer_frames=30
{
  echo "["
  sep=""
  for size in 640x480 1280x720 1920x1080; do
    frames="out/bench_peer_$size.yuv"
    build-bench/bench/sty_frame_loop "$size" steady "$peer_frames" --dump "$frames" >/dev/null
    for run in 1 2 3; do
      seconds=$(taskset -c "$cpu" ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 \
        -f rawvideo -pix_fmt yuv420p -s "$size" -i "$frames" -vf frei0r=filter_name=cartoon \
        -pix_fmt yuv420p -f rawvideo -y /dev/null 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
      printf '%s{"size": "%s", "peer": "ffmpeg frei0r cartoon", "frames": %d, "seconds": %s}' \
        "$sep" "$size" "$peer_frames" "$seconds"
      sep=","
      printf ',%s' "$(taskset -c "$cpu" build-bench/bench/sty_frame_loop "$size" steady "$peer_frames" --time)"
      printf ',%s' "$(taskset -c "$cpus" build-bench/bench/sty_frame_loop "$size" steady "$peer_frames" --threads 4 --time)"
    done
    rm -f "$frames"
  done
  echo "]"
} >out/bench_peer.json

echo "Memory"
{
  echo "["
  sep=""
  for size in 176x144 640x480 1280x720 1920x1080; do
    for scene in steady cut; do
      printf '%s' "$sep"
      taskset -c "$cpu" build-bench/bench/sty_bench_memory "$size" --frames 30 --scene "$scene"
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
python3 bench/report.py out/bench.json out/bench_memory.json --machine "$machine" \
  --context out/bench_context.json --photo out/bench_photo.json --peer out/bench_peer.json
if build-bench/bindings/python/venv/bin/python -c "import PIL" 2>/dev/null; then
  echo
  taskset -c "$cpus" build-bench/bindings/python/venv/bin/python bindings/python/bench/routes.py \
    --repetitions "${STY_BENCH_REPETITIONS:-3}" | tee out/bench_python.md
fi
