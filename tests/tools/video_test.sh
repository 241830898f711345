# Video: a Y4M pipe from standard input to standard output, the progress line, raw frames.
source "$(dirname "$0")/common.sh"

frame_bytes=$((320 * 240 * 3 / 2))
frames=3
y4m_head "$clip" $frames $frame_bytes > clip.y4m
header=$(y4m_header_length clip.y4m)

# stdin to stdout: the same header (size, rate, colour range), the same number of frames.
"$tool" - -o - < clip.y4m > piped.y4m 2> piped.err
[[ ! -s piped.err ]] || fail "standard error not empty without a terminal: $(cat piped.err)"
cmp -s <(bytes_at clip.y4m 0 "$header") <(bytes_at piped.y4m 0 "$header") || fail "the Y4M header changed"
[[ $(stat -c %s piped.y4m) == $(stat -c %s clip.y4m) ]] || fail "frame count or size changed"
for ((k = 0; k < frames; ++k)); do
  marker=$(bytes_at piped.y4m $((header + k * (6 + frame_bytes))) 6)
  [[ $marker == FRAME ]] || fail "frame $k has no FRAME header"
done
! cmp -s clip.y4m piped.y4m || fail "the frames came back unchanged"

# A file gives what the pipe gives, and the I420 layout what the NV21 layout gives.
"$tool" clip.y4m -o file.y4m
cmp -s piped.y4m file.y4m || fail "file and pipe give different results"
"$tool" clip.y4m --format i420 -o i420.y4m
cmp -s piped.y4m i420.y4m || fail "--format i420 and nv21 give different results"

# Progress on a terminal only: frame k of N; from a pipe, which has no N, the line ends on the
# true count of the whole clip.
if command -v script > /dev/null; then
  script -qec "'$tool' clip.y4m -o tty.y4m" /dev/null > tty.log
  grep -q "frame $frames of $frames" tty.log || fail "no progress line on a terminal: $(cat tty.log)"
  script -qec "'$tool' --quiet clip.y4m -o quiet.y4m" /dev/null > quiet.log
  [[ ! -s quiet.log ]] || fail "--quiet still reports progress"
  script -qec "cat '$clip' | '$tool' - -o tty_pipe.y4m" /dev/null > tty_pipe.log
  last=$(tr '\r' '\n' < tty_pipe.log | grep -o 'frame [0-9]*' | tail -n 1)
  [[ $last == "frame 30" ]] || fail "the progress line of 30 frames from a pipe ends on '$last'"
fi

# --fps sets the frame rate of Y4M output and keeps the other header fields.
"$tool" clip.y4m --fps 30000/1001 -o rate.y4m
[[ $(head -n 1 rate.y4m) == "$(head -n 1 clip.y4m | sed 's/ F[0-9:]*/ F30000:1001/')" ]] ||
  fail "--fps 30000/1001 gives the header $(head -n 1 rate.y4m)"

# Interlaced video is processed as progressive pictures, with one warning.
sed '1s/ Ip / It /' clip.y4m > interlaced.y4m
"$tool" interlaced.y4m -o interlaced_out.y4m 2> interlaced.err
[[ $(grep -c "is interlaced (It)" interlaced.err) == 1 ]] || fail "interlaced input: '$(cat interlaced.err)'"
cmp -s <(y4m_frames interlaced_out.y4m $frames $frame_bytes) <(y4m_frames piped.y4m $frames $frame_bytes) ||
  fail "interlaced input gives other frames"

# Raw frames: the clip's samples as headerless I420 give the same frames as the Y4M, at 25 frames
# a second unless --fps says otherwise.
y4m_frames clip.y4m $frames $frame_bytes > clip.i420
"$tool" clip.i420 --size 320x240 -o raw.y4m
[[ $(head -n 1 raw.y4m) == "YUV4MPEG2 W320 H240 F25:1 "* ]] || fail "raw input gives the header $(head -n 1 raw.y4m)"
"$tool" clip.i420 --size 320x240 --fps 30 -o raw30.y4m
[[ $(head -n 1 raw30.y4m) == "YUV4MPEG2 W320 H240 F30:1 "* ]] || fail "--fps 30 gives the header $(head -n 1 raw30.y4m)"
cmp -s <(y4m_frames raw.y4m $frames $frame_bytes) <(y4m_frames piped.y4m $frames $frame_bytes) ||
  fail "raw I420 input gives other frames than Y4M input"

# Raw output in both layouts holds the same pictures: read back, they stylize alike.
"$tool" clip.y4m -o out.i420
"$tool" clip.y4m -o out.nv21
cmp -s out.i420 <(y4m_frames piped.y4m $frames $frame_bytes) || fail "raw I420 output differs from Y4M output"
"$tool" out.i420 --size 320x240 -o again_i420.y4m
"$tool" out.nv21 --size 320x240 -o again_nv21.y4m
cmp -s again_i420.y4m again_nv21.y4m || fail "raw NV21 and I420 output differ"
# Raw RGBA frames (the clip as the tool writes it, then with an alpha of its own): every alpha
# byte comes back as it went in, the colours are those the same frames have with alpha 255, and
# both layouts agree.
"$tool" clip.y4m -o opaque.rgba
[[ $(stat -c %s opaque.rgba) == $((frames * 320 * 240 * 4)) ]] || fail "RGBA output of another size"
od -An -v -tu1 -w4 opaque.rgba | awk '$4 != 255 { exit 1 }' || fail "RGBA output of Y4M input is not opaque"
od -An -v -tu1 -w4 opaque.rgba | awk '{ printf "%c%c%c%c", $1, $2, $3, (NR * 7) % 251 + 1 }' > alpha.rgba
"$tool" opaque.rgba --size 320x240 -o opaque_out.rgba
"$tool" alpha.rgba --size 320x240 -o alpha_out.rgba
"$tool" alpha.rgba --size 320x240 --format i420 -o alpha_i420.rgba
cmp -s alpha_out.rgba alpha_i420.rgba || fail "RGBA frames in the I420 and NV21 layouts differ"
cmp -s <(od -An -v -tu1 -w4 alpha_out.rgba | awk '{ print $4 }') <(od -An -v -tu1 -w4 alpha.rgba | awk '{ print $4 }') ||
  fail "the alpha of RGBA frames changed"
cmp -s <(od -An -v -tu1 -w4 alpha_out.rgba | awk '{ print $1, $2, $3 }') <(od -An -v -tu1 -w4 opaque_out.rgba | awk '{ print $1, $2, $3 }') ||
  fail "alpha changed the colours of RGBA frames"
! cmp -s opaque.rgba opaque_out.rgba || fail "the RGBA frames came back unchanged"
# --steady: the first frame as without it, later frames held where the input holds still.
"$tool" clip.y4m --steady -o steady.y4m
[[ $(stat -c %s steady.y4m) == $(stat -c %s piped.y4m) ]] || fail "--steady changed the frame count or size"
cmp -s <(bytes_at steady.y4m 0 $((header + 6 + frame_bytes))) <(bytes_at piped.y4m 0 $((header + 6 + frame_bytes))) ||
  fail "--steady changed the first frame"
! cmp -s steady.y4m piped.y4m || fail "--steady held nothing"
# --refine with --steady: the first frame's luma as with --refine alone.
"$tool" clip.y4m --refine -o refined.y4m
"$tool" clip.y4m --refine --steady -o refined_steady.y4m
cmp -s <(bytes_at refined.y4m 0 $((header + 6 + 320 * 240))) <(bytes_at refined_steady.y4m 0 $((header + 6 + 320 * 240))) ||
  fail "--steady changed the first refined frame's luma"
! cmp -s refined.y4m piped.y4m || fail "--refine changed nothing"
echo "video tests passed"
