# Helpers for the stylize tool's tests. Every test script is run as
#   bash SCRIPT TOOL SOURCE_DIR WORK_DIR
# and sources this file, which sets $tool, $src (the repository), $work (an empty directory).
set -euo pipefail
export LC_ALL=C

tool=$1
src=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

clip=$src/tests/data/walkers_320x240.y4m
photo=$src/samples/coffee.png
odd_photo=$src/samples/chelsea.png

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Width x height of a PNG, from its IHDR chunk.
png_size() {
  local bytes
  bytes=($(od -An -v -tu1 -j16 -N8 "$1"))
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

expect_png_size() {
  local size
  size=$(png_size "$1")
  [[ $size == "$2" ]] || fail "$1 is $size, expected $2"
}

# COUNT bytes of a file from byte OFFSET on.
bytes_at() {
  dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" bs=64K status=none
}

# Length of a Y4M file's header line, newline included.
y4m_header_length() {
  local line
  IFS= read -r line < "$1"
  echo $((${#line} + 1))
}

# The first FRAMES frames of a Y4M file whose frames carry bare FRAME headers.
y4m_head() {
  local file=$1 frames=$2 frame_bytes=$3
  bytes_at "$file" 0 $(($(y4m_header_length "$file") + frames * (6 + frame_bytes)))
}

# The frames of a Y4M file without their headers, as raw I420.
y4m_frames() {
  local file=$1 frames=$2 frame_bytes=$3 header k
  header=$(y4m_header_length "$file")
  for ((k = 0; k < frames; ++k)); do
    bytes_at "$file" $((header + k * (6 + frame_bytes) + 6)) "$frame_bytes"
  done
}

# One plane of frame 0 of a Y4M file as text, a line of decimal samples per row.
# plane: 0 = Y, 1 = U, 2 = V.
y4m_plane() {
  local file=$1 width=$2 height=$3 plane=$4
  local cw=$(((width + 1) / 2)) ch=$(((height + 1) / 2))
  local offset=$(($(y4m_header_length "$file") + 6)) size=$((width * height)) row=$width
  if ((plane > 0)); then
    offset=$((offset + width * height + (plane - 1) * cw * ch))
    size=$((cw * ch))
    row=$cw
  fi
  bytes_at "$file" "$offset" "$size" | od -An -v -tu1 -w"$row"
}

# A one-frame Y4M picture of width x height with smooth, busy content, computed for the pixels
# inside content_width x content_height and repeated outwards beyond it (edge replication).
make_pattern_y4m() {
  local out=$1 width=$2 height=$3 content_width=$4 content_height=$5
  printf 'YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg XCOLORRANGE=FULL\nFRAME\n' "$width" "$height" > "$out"
  awk -v w="$width" -v h="$height" -v cw="$content_width" -v ch="$content_height" '
    function sample(v) { v = int(v); return v < 1 ? 1 : (v > 255 ? 255 : v) }
    function min(a, b) { return a < b ? a : b }
    BEGIN {
      for (y = 0; y < h; ++y) for (x = 0; x < w; ++x) {
        px = min(x, cw - 1); py = min(y, ch - 1)
        d = (px - 150) * (px - 150) + (py - 110) * (py - 110)
        printf "%c", sample(d < 4900 ? 230 - py / 4 : 70 + 60 * sin(px / 9) * cos(py / 13) + px / 8)
      }
      hw = int((w + 1) / 2); hh = int((h + 1) / 2); hcw = int((cw + 1) / 2); hch = int((ch + 1) / 2)
      for (p = 0; p < 2; ++p) for (y = 0; y < hh; ++y) for (x = 0; x < hw; ++x) {
        px = min(x, hcw - 1); py = min(y, hch - 1)
        printf "%c", sample(p == 0 ? 128 + 50 * sin((px + py) / 11) : 128 + 50 * cos((px - py) / 7))
      }
    }' >> "$out"
}
