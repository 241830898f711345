# The plugin in gst-launch-1.0 against the stylize tool: the sample clip through
#   filesrc ! y4mdec ! stylizetamro style=3 ! y4menc ! filesink
# must give, frame for frame, what `stylize --style 3` writes for the same file, and with
# steady=true what `stylize --steady` writes; likewise clips cut from it to sizes off the 8 x 4
# grid, odd ones too; and the sample photos as RGB, against the tool's PNGs. A failing element
# stops the pipeline with the library's reason.
#   bash launch_test.sh GST_LAUNCH TOOL PLUGIN_DIR SOURCE_DIR WORK_DIR
launch=$1
plugin_dir=$3
source "$4/tests/tools/common.sh" "$2" "$4" "$5"

export GST_PLUGIN_PATH_1_0=$plugin_dir
export GST_REGISTRY_1_0=$work/registry.bin

# Frame k of a Y4M file with bare FRAME headers, as raw samples.
y4m_frame() {
  local file=$1 k=$2 frame_bytes=$3
  bytes_at "$file" $(($(y4m_header_length "$file") + k * (6 + frame_bytes) + 6)) "$frame_bytes"
}

# The top left WIDTH x HEIGHT of every frame of a 4:2:0 Y4M file with bare FRAME headers.
crop_y4m() {
  perl -e '
    my ($in, $out, $w, $h) = @ARGV;
    open(my $f, "<:raw", $in) or die "$in: $!";
    open(my $o, ">:raw", $out) or die "$out: $!";
    my $header = <$f>;
    my ($sw, $sh) = ($header =~ / W(\d+)/, $header =~ / H(\d+)/);
    $header =~ s/ W\d+/ W$w/;
    $header =~ s/ H\d+/ H$h/;
    print $o $header;
    my ($scw, $sch, $cw, $ch) = (($sw + 1) >> 1, ($sh + 1) >> 1, ($w + 1) >> 1, ($h + 1) >> 1);
    my $frame_bytes = $sw * $sh + 2 * $scw * $sch;
    while (read($f, my $marker, 6) == 6) {
      read($f, my $frame, $frame_bytes) == $frame_bytes or die "$in: truncated frame";
      print $o "FRAME\n";
      print $o substr($frame, $_ * $sw, $w) for 0 .. $h - 1;
      for my $plane (0, 1) {
        my $base = $sw * $sh + $plane * $scw * $sch;
        print $o substr($frame, $base + $_ * $scw, $cw) for 0 .. $ch - 1;
      }
    }' "$@"
}

# Stylizes INPUT both ways and compares the FRAMES frames of WIDTH x HEIGHT one by one; STEADY
# (true or false) turns the steady mode on in both.
compare_with_tool() {
  local input=$1 width=$2 height=$3 frames=$4 style=$5 steady=$6 name=$7
  local frame_bytes=$((width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2)))
  local tool_options=(--quiet --style "$style")
  [[ $steady == false ]] || tool_options+=(--steady)
  "$launch" -q filesrc location="$input" ! y4mdec ! stylizetamro style="$style" steady="$steady" ! \
    y4menc ! filesink location="$name.gst.y4m" > "$name.log" 2>&1 ||
    fail "$name: gst-launch failed: $(cat "$name.log")"
  "$tool" "${tool_options[@]}" "$input" -o "$name.tool.y4m"
  local header
  header=$(head -n 1 "$name.gst.y4m")
  [[ $header == *" W$width H$height "* ]] || fail "$name: the pipeline wrote '$header'"
  # y4menc writes each buffer as it is: packed rows here, since y4mdec's buffers describe their
  # packed rows in a video meta and the element works on them in place.
  local expected_size=$(($(y4m_header_length "$name.gst.y4m") + frames * (6 + frame_bytes)))
  [[ $(stat -c %s "$name.gst.y4m") == "$expected_size" ]] ||
    fail "$name: the pipeline did not write $frames packed frames of ${width}x$height"
  for ((k = 0; k < frames; ++k)); do
    cmp -s <(y4m_frame "$name.gst.y4m" $k $frame_bytes) <(y4m_frame "$name.tool.y4m" $k $frame_bytes) ||
      fail "$name: frame $k differs from the stylize tool's"
  done
  ! cmp -s <(y4m_frame "$name.gst.y4m" 0 $frame_bytes) <(y4m_frame "$input" 0 $frame_bytes) ||
    fail "$name: the frames came back unchanged"
}

compare_with_tool "$clip" 320 240 30 3 false walkers
compare_with_tool "$clip" 320 240 30 3 true walkers_steady
! cmp -s walkers.gst.y4m walkers_steady.gst.y4m || fail "steady=true gives the default frames"

# Off the grid: 317 x 237 (odd sides, odd chroma sides) and 314 x 238.
crop_y4m "$clip" odd.y4m 317 237
compare_with_tool odd.y4m 317 237 30 5 false odd
crop_y4m "$clip" even.y4m 314 238
compare_with_tool even.y4m 314 238 30 8 false even

# RGB through the library's RGB entry: each sample photo decoded by pngdec, as RGB and reordered
# to BGRx, gives the tool's picture of it, byte for byte, its rows as pngdec lays them out.
raw_pixels() {
  local png=$1 format=$2 out=$3
  "$launch" -q filesrc location="$png" ! pngdec ! videoconvert ! "video/x-raw,format=$format" ! \
    filesink location="$out" > /dev/null
}
for photo in coffee chelsea; do
  "$tool" --quiet --style 4 "$src/samples/$photo.png" -o "$photo.tool.png"
  for format in RGB BGRx; do
    "$launch" -q filesrc location="$src/samples/$photo.png" ! pngdec ! videoconvert ! \
      "video/x-raw,format=$format" ! stylizetamro style=4 ! filesink location="$photo.$format.gst" \
      > "$photo.$format.log" 2>&1 || fail "$photo as $format: gst-launch failed: $(cat "$photo.$format.log")"
    raw_pixels "$photo.tool.png" "$format" "$photo.$format.tool"
    cmp -s "$photo.$format.gst" "$photo.$format.tool" ||
      fail "$photo as $format: the element's picture differs from the stylize tool's"
  done
done

# Too large for the library: the pipeline fails with the element's error and the library's reason.
if "$launch" videotestsrc num-buffers=1 ! video/x-raw,format=I420,width=6000,height=6000 ! \
  stylizetamro ! fakesink > large.log 2>&1; then
  fail "a 6000x6000 stream played: $(cat large.log)"
fi
grep -q "stylizetamro.*Cannot stylize 6000x6000 video: " large.log ||
  fail "no element error with the library's reason: $(cat large.log)"
# Buffers smaller than their caps say (here 64x48 frames under caps of 64x52): the pipeline fails
# with the element's error instead of passing them on unstylized. gst-launch-1.0 1.22 now and then
# hangs after an error while prerolling (identity error-after=1 does it too): the time limit ends
# it, and it has failed all the same.
if timeout --kill-after=5 20 "$launch" videotestsrc num-buffers=3 ! video/x-raw,format=I420,width=64,height=48 ! \
  capssetter caps="video/x-raw,height=52" ! stylizetamro ! fakesink > short.log 2>&1; then
  fail "buffers smaller than the caps played: $(cat short.log)"
fi
grep -q "stylizetamro.*Cannot stylize a frame: the buffer holds 4608 bytes, a 64x52 I420 frame needs 4992" \
  short.log || fail "no element error saying what is wrong with the buffers: $(cat short.log)"
echo "gst-launch tests passed"
