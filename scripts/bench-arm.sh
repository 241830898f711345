#!/usr/bin/env bash
# ARM instructions per frame under qemu, for the steady, scene-cut and photo frames at 640x480 and
# 1280x720: 32-bit ARM (armhf) with NEON and without, and 64-bit ARM (aarch64) where its cross
# toolchain file exists, with NEON and without. Qemu's timing means nothing, but its instruction
# count is exact and repeatable: each figure is the difference of two runs of the frame loop with
# different frame counts, divided by the difference, so start-up and set-up cancel.
# Writes out/bench_arm.json and prints the table as markdown. Not part of the test suite.
#
#   scripts/bench-arm.sh
#
# STY_INSN_COUNT_DIR: the qemu-insn-count plugin's sources (default ../shared/tools/qemu-insn-count
# beside the repository); STY_JOBS: parallel build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh test
tool_dir=${STY_INSN_COUNT_DIR:-$root/../shared/tools/qemu-insn-count}
[ -x "$tool_dir/build.sh" ] || { echo "bench-arm: no qemu-insn-count at $tool_dir" >&2; exit 2; }
plugin=$("$tool_dir/build.sh" "$root/build-arm-plugin")

# build name, toolchain file, sysroot, qemu; each build runs with NEON and with the scalar
# reference kernels alone (the frame loop's --scalar).
targets=("armhf cmake/arm-linux-gnueabihf.cmake /usr/arm-linux-gnueabihf qemu-arm")
if [ -f cmake/aarch64-linux-gnu.cmake ]; then
  targets+=("aarch64 cmake/aarch64-linux-gnu.cmake /usr/aarch64-linux-gnu qemu-aarch64")
fi

# Frame counts of the two runs of each scene; their difference is what a frame costs. Cut runs
# stay even, so that both end on the same clip.
declare -A low=([steady]=4 [cut]=4 [photo]=1)
declare -A high=([steady]=12 [cut]=12 [photo]=5)

count() {  # qemu sysroot binary args... -> instructions of the whole run
  local qemu=$1 sysroot=$2
  shift 2
  local out
  out=$(mktemp)
  INSNCOUNT_OUT=$out "$qemu" -L "$sysroot" -plugin "$plugin" "$@" >/dev/null
  sed -n 's/^insns //p' "$out"
  rm -f "$out"
}

mkdir -p out
results=()
for t in "${targets[@]}"; do
  read -r arch toolchain sysroot qemu <<<"$t"
  build="build-arm-$arch"
  echo "Building $build (log in $build.log)"
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DSTY_BUILD_BENCHMARKS=ON -DSTY_BUILD_TESTS=OFF -DSTY_BUILD_TOOLS=OFF -DSTY_SANITIZE= \
    >"$build.log" 2>&1 &&
    cmake --build "$build" -j"${STY_JOBS:-$(nproc)}" --target sty_frame_loop >>"$build.log" 2>&1 ||
    { tail -n 40 "$build.log"; exit 1; }
  for kernels in neon scalar; do
    name="$arch-$kernels"
    flag=()
    [ "$kernels" = scalar ] && flag=(--scalar)
    for size in 640x480 1280x720; do
      for scene in steady cut photo; do
        loop=("$build/bench/sty_frame_loop" "$size" "$scene")
        a=$(count "$qemu" "$sysroot" "${loop[@]}" "${low[$scene]}" "${flag[@]}")
        b=$(count "$qemu" "$sysroot" "${loop[@]}" "${high[$scene]}" "${flag[@]}")
        per_frame=$(( (b - a) / (high[$scene] - low[$scene]) ))
        echo "$name $size $scene: $per_frame instructions per frame"
        results+=("{\"target\": \"$name\", \"size\": \"$size\", \"scene\": \"$scene\", \"instructions_per_frame\": $per_frame}")
      done
    done
  done
done

{
  echo "["
  for i in "${!results[@]}"; do
    [ "$i" -gt 0 ] && echo ","
    printf '  %s' "${results[$i]}"
  done
  echo
  echo "]"
} >out/bench_arm.json

python3 - out/bench_arm.json "$(git rev-parse --short HEAD 2>/dev/null || echo unknown)" <<'EOF'
import json, sys
rows = json.load(open(sys.argv[1]))
targets = list(dict.fromkeys(r["target"] for r in rows))
cols = [(s, c) for s in ("640x480", "1280x720") for c in ("steady", "cut", "photo")]
value = {(r["target"], r["size"], r["scene"]): r["instructions_per_frame"] for r in rows}
print()
print(f"ARM instructions per frame (millions), qemu-user instruction count, commit {sys.argv[2]}:")
print()
print("| target | " + " | ".join(f"{s.replace('x', ' × ')} {c}" for s, c in cols) + " |")
print("|---|" + "---:|" * len(cols))
for t in targets:
    cells = [f"{value[(t, s, c)] / 1e6:.1f}" if (t, s, c) in value else "–" for s, c in cols]
    print(f"| {t} | " + " | ".join(cells) + " |")
EOF
