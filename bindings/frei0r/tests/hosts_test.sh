# bash hosts_test.sh HOST PLUGIN_DIR TOOL FFMPEG MELT GST_LAUNCH DATA_DIR WORK_DIR
# RGBA frames of the sample clip through the plugin in one frei0r host (ffmpeg, melt or gstreamer),
# found through FREI0R_PATH in the build's plugin folder; every output frame must equal the
# stylize tool's on the same raw RGBA frames in the same order.
# ffmpeg hands frei0r rows padded to 64 bytes, so it is run at widths that are multiples of 16;
# melt and GStreamer hand over tight rows and are run at odd sizes.
set -euo pipefail
host=$1 plugin_dir=$2 tool=$3 ffmpeg=$4 melt=$5 gst_launch=$6 data=$7 work=$8
rm -rf "$work"
mkdir -p "$work"
export FREI0R_PATH=$plugin_dir
frames=8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The clip's first frames, their top left WIDTH x HEIGHT, as raw RGBA.
rgba_frames() {
  "$ffmpeg" -v error -nostdin -y -i "$data/walkers_320x240.y4m" -frames:v "$frames" \
    -vf "format=rgba,crop=$1:$2:0:0" -f rawvideo "$3"
}

# check NAME WIDTH HEIGHT STYLE STEADY INPUT OUTPUT: OUTPUT holds every frame of INPUT as the
# tool stylizes them.
check() {
  local name=$1 width=$2 height=$3 style=$4 steady=$5 input=$6 output=$7
  local modes=()
  if ((steady)); then modes=(--steady); fi
  "$tool" --quiet --size "${width}x$height" --style "$style" "${modes[@]}" "$input" \
    -o "$work/$name.expected.rgba"
  if [[ $(stat -c %s "$output") != $(stat -c %s "$input") ]]; then
    # A host that wrote too little and still exited 0 may have said why.
    [[ -f $work/$name.log ]] && cat "$work/$name.log" >&2
    fail "$host $name: $(stat -c %s "$output") bytes out of $(stat -c %s "$input")"
  fi
  if ! cmp -s "$output" "$work/$name.expected.rgba"; then
    local byte
    byte=$(cmp "$output" "$work/$name.expected.rgba" | awk '{print $5}' | tr -d , || true)
    fail "$host $name: frame $(((byte - 1) / (width * height * 4))) differs from the tool's"
  fi
  echo "$host $name: $frames frames equal to the tool's"
}

case $host in
  ffmpeg)
    # style = round(value * 8): 0.375 is style 3, 0.625 style 5; filter_params are style|steady.
    for run in "wide 320 240 0.375 n 3 0" "steady 304 200 0.625 y 5 1"; do
      read -r name width height value steady style steady_flag <<< "$run"
      rgba_frames "$width" "$height" "$work/$name.rgba"
      "$ffmpeg" -v error -nostdin -y -f rawvideo -pix_fmt rgba -s "${width}x$height" -r 25 \
        -i "$work/$name.rgba" -vf "frei0r=filter_name=stylizetamro:filter_params=$value|$steady" \
        -f rawvideo -pix_fmt rgba "$work/$name.out.rgba" || fail "ffmpeg $name failed"
      check "$name" "$width" "$height" "$style" "$steady_flag" "$work/$name.rgba" "$work/$name.out.rgba"
    done
    ;;
  melt)
    [[ -n $melt ]] || { echo "melt not installed: skipped" >&2; exit 77; }
    # melt reads the frames losslessly from PNG in Matroska and writes them as raw RGBA; with
    # real_time=-1 one thread renders the frames in order. The clip's length is given rather than
    # probed. On a busy machine melt has been seen to write nothing and still exit 0 (twice in
    # many runs, never twice in a row); such a run is tried once more, so that only a failure
    # that repeats fails the test.
    for run in "odd 317 239 0.625 1 5" "plain 250 131 0.125 0 1"; do
      read -r name width height value steady style <<< "$run"
      rgba_frames "$width" "$height" "$work/$name.rgba"
      "$ffmpeg" -v error -nostdin -y -f rawvideo -pix_fmt rgba -s "${width}x$height" -r 25 \
        -i "$work/$name.rgba" -c:v png "$work/$name.mkv"
      for attempt in 1 2; do
        "$melt" "$work/$name.mkv" out=$((frames - 1)) \
          -filter frei0r.stylizetamro style="$value" steady="$steady" \
          -consumer "avformat:$work/$name.out.rgba" f=rawvideo pix_fmt=rgba real_time=-1 \
          > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "melt $name failed"; }
        [[ -s $work/$name.out.rgba ]] && break
        echo "melt $name: no frames written (attempt $attempt)" >&2
      done
      check "$name" "$width" "$height" "$style" "$steady" "$work/$name.rgba" "$work/$name.out.rgba"
    done
    ;;
  gstreamer)
    [[ -n $gst_launch ]] || { echo "gst-launch-1.0 not installed: skipped" >&2; exit 77; }
    export GST_REGISTRY_1_0=$work/registry.bin
    for run in "odd 317 239 0.625 true 5 1" "small 7 3 0.25 false 2 0"; do
      read -r name width height value steady style steady_flag <<< "$run"
      rgba_frames "$width" "$height" "$work/$name.rgba"
      "$gst_launch" -q filesrc location="$work/$name.rgba" ! \
        rawvideoparse width="$width" height="$height" format=rgba framerate=25/1 ! \
        frei0r-filter-stylizetamro style="$value" steady="$steady" ! \
        filesink location="$work/$name.out.rgba" > "$work/$name.log" 2>&1 ||
        { cat "$work/$name.log"; fail "gst-launch-1.0 $name failed"; }
      check "$name" "$width" "$height" "$style" "$steady_flag" "$work/$name.rgba" "$work/$name.out.rgba"
    done
    ;;
  *) fail "unknown host $host" ;;
esac
