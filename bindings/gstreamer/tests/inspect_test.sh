# gst-inspect-1.0 finds the plugin through GST_PLUGIN_PATH and shows the element: its metadata,
# caps, and each property with its description, range, default and when it may change.
#   bash inspect_test.sh GST_INSPECT PLUGIN_DIR WORK_DIR
set -euo pipefail
inspect=$1
plugin_dir=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
# This plugin alone: whatever the system's plugins might print while being scanned stays out.
mkdir "$work/no-plugins"
export GST_PLUGIN_SYSTEM_PATH_1_0=$work/no-plugins
export GST_PLUGIN_PATH_1_0=$plugin_dir
export GST_REGISTRY_1_0=$work/registry.bin

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$inspect" stylizetamro > "$work/element.txt" 2> "$work/element.err" ||
  fail "gst-inspect-1.0 stylizetamro failed: $(cat "$work/element.err")"
[[ ! -s $work/element.err ]] || fail "gst-inspect-1.0 complained: $(cat "$work/element.err")"

# Matched with the indentation and column padding squeezed to single spaces.
text=$(sed -E 's/^[[:space:]]+//; s/[[:space:]]+/ /g' "$work/element.txt")
expect() {
  grep -qF -- "$1" <<< "$text" || fail "gst-inspect-1.0 does not show '$1'"
}
expect "Long-name Cartoon stylization"
expect "Klass Filter/Effect/Video"
expect "Description Turns YUV 4:2:0 or RGB video into a cartoon"
expect "Filename $plugin_dir/libgststylizetamro.so"
# A filter is never chosen by autoplugging: rank none. The origin is a URL, and a file:// one
# leads to the element's documentation.
expect "Rank none (0)"
origin=$(sed -n 's/^Origin URL //p' <<< "$text")
[[ $origin =~ ^(https?|file)://. ]] || fail "the origin '$origin' is not a URL"
[[ $origin != file://* || -f ${origin#file://} ]] || fail "the origin '$origin' leads to no file"
expect "+----GstVideoFilter"
expect "format: { (string)I420, (string)YV12, (string)NV12, (string)NV21, (string)RGB, (string)BGR, (string)RGBA, (string)BGRA, (string)ARGB, (string)ABGR, (string)RGBx, (string)BGRx, (string)xRGB, (string)xBGR }"
expect "style : Colour style of the regions, 0 ... 8; may change while playing"
expect "flags: readable, writable, controllable, changeable in NULL, READY, PAUSED or PLAYING state"
expect "Integer. Range: 0 - 8 Default: 0"
expect "steady : Steady video mode"
expect "Boolean. Default: false"
expect "threads : Threads working on each frame (1 starts none)"
expect "Integer. Range: 1 - 16 Default: 1"
expect "refine : Region boundaries that follow the picture"
[[ $(grep -c "changeable only in NULL or READY state" <<< "$text") == 3 ]] ||
  fail "steady, threads and refine are not all marked as changeable in NULL or READY state only"

# The plugin file lists its element.
"$inspect" "$plugin_dir/libgststylizetamro.so" > "$work/plugin.txt" ||
  fail "gst-inspect-1.0 cannot read the plugin file"
grep -q "stylizetamro: Cartoon stylization" "$work/plugin.txt" ||
  fail "the plugin does not list its element: $(cat "$work/plugin.txt")"
echo "gst-inspect tests passed"
