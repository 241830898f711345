#!/usr/bin/env bash
# ARM instructions of one frame per function under qemu, for finding where armhf and aarch64
# spend them: the frame loop runs with two frame counts under a plugin that counts each translated
# block's runs (bench/qemu_block_counts.c); each block's instructions times its runs are added up
# per function of the frame loop, which links the library in, and the difference of the two runs
# divided by the difference in frames is what a frame costs. Code outside the frame loop (the C
# library, the loader) is one line. Not part of the test suite.
#
#   scripts/profile-arm.sh [armhf|aarch64] [WIDTHxHEIGHT] [steady|cut|photo] [FRAME LOOP FLAGS...]
#
# Defaults: armhf 640x480 steady. Builds build-arm-ARCH as scripts/bench-arm.sh does; STY_JOBS:
# parallel build jobs (default: every core); STY_PROFILE_LINES: functions shown (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-armhf}
size=${2:-640x480}
scene=${3:-steady}
shift $(($# < 3 ? $# : 3))
case $arch in
  armhf) toolchain=cmake/arm-linux-gnueabihf.cmake sysroot=/usr/arm-linux-gnueabihf qemu=qemu-arm
         nm=arm-linux-gnueabihf-nm ;;
  aarch64) toolchain=cmake/aarch64-linux-gnu.cmake sysroot=/usr/aarch64-linux-gnu qemu=qemu-aarch64
           nm=aarch64-linux-gnu-nm ;;
  *) echo "profile-arm: no target $arch (armhf or aarch64)" >&2; exit 2 ;;
esac
declare -A frames=([steady]="4 12" [cut]="4 12" [photo]="1 5")
[ -n "${frames[$scene]:-}" ] || { echo "profile-arm: no scene $scene" >&2; exit 2; }
read -r low high <<<"${frames[$scene]}"
scripts/install-deps.sh test

build=build-arm-$arch
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DSTY_BUILD_BENCHMARKS=ON -DSTY_BUILD_TESTS=OFF -DSTY_BUILD_TOOLS=OFF -DSTY_SANITIZE= \
  >"$build.log" 2>&1 &&
  cmake --build "$build" -j"${STY_JOBS:-$(nproc)}" --target sty_frame_loop >>"$build.log" 2>&1 ||
  { tail -n 40 "$build.log"; exit 1; }
loop=$build/bench/sty_frame_loop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/block_counts.so" bench/qemu_block_counts.c
# -d page logs where qemu loaded the frame loop (start_code), to turn block addresses into the
# frame loop's own.
for n in $low $high; do
  BLOCK_COUNTS_OUT=$work/blocks-$n.txt "$qemu" -L "$sysroot" -d page -D "$work/pages-$n.txt" \
    -plugin "$work/block_counts.so" "$loop" "$size" "$scene" "$n" "$@" >/dev/null
done
"$nm" -n -C -S "$loop" >"$work/symbols.txt"

python3 - "$work" "$low" "$high" "${STY_PROFILE_LINES:-30}" "$arch $size $scene${*:+ $*}" <<'PY'
import bisect, collections, re, sys
work, low, high, lines, what = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
functions = []  # (start, size, name) of the frame loop's code
for line in open(f"{work}/symbols.txt"):
    sized = re.match(r"([0-9a-f]+) ([0-9a-f]+) [tTwW] (.*)", line)
    if sized:
        functions.append((int(sized.group(1), 16), int(sized.group(2), 16), sized.group(3)))
starts = [f[0] for f in functions]
outside = "(outside the frame loop: C library, loader)"

def per_function(frames):
    pages = open(f"{work}/pages-{frames}.txt").read()
    base = int(re.search(r"start_code\s+(0x[0-9a-f]+)", pages).group(1), 16)
    total = collections.Counter()
    for line in open(f"{work}/blocks-{frames}.txt"):
        address, instructions, runs = line.split()
        at = int(address, 16) - base
        i = bisect.bisect_right(starts, at) - 1
        name = functions[i][2] if i >= 0 and at < functions[i][0] + functions[i][1] else outside
        total[name] += int(instructions) * int(runs)
    return total

a, b = per_function(low), per_function(high)
cost = {name: (b[name] - a[name]) / (high - low) for name in set(a) | set(b)}
print(f"{what}: {sum(cost.values()) / 1e6:.3f} million instructions per frame")
for name, c in sorted(cost.items(), key=lambda item: -item[1])[:lines]:
    print(f"{c / 1e6:8.3f}  {name}")
PY
