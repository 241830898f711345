# The example program example/switch_styles.c on the sample clip: it plays the clip at its frame
# rate (30 frames at 10 fps), steps the style once a second while playing and writes every frame;
# the frames before the first step are style 0 as the stylize tool makes it, the last ones are not.
# A file it cannot read ends it with GStreamer's reason and exit status 1.
#   bash example_test.sh EXAMPLE TOOL PLUGIN_DIR SOURCE_DIR WORK_DIR
example=$1
plugin_dir=$3
source "$4/tests/tools/common.sh" "$2" "$4" "$5"

export GST_PLUGIN_PATH_1_0=$plugin_dir
export GST_REGISTRY_1_0=$work/registry.bin
frame_bytes=$((320 * 240 * 3 / 2))

# Frame k of a Y4M file with bare FRAME headers, as raw samples.
y4m_frame() {
  bytes_at "$1" $(($(y4m_header_length "$1") + $2 * (6 + frame_bytes) + 6)) "$frame_bytes"
}

"$example" "$clip" out.y4m > styles.txt 2> errors.txt ||
  fail "switch_styles failed: $(cat errors.txt)"
grep -qx "style 1" styles.txt || fail "switch_styles did not step the style: $(cat styles.txt)"
! grep -vqE "^style [0-8]$" styles.txt || fail "switch_styles printed: $(cat styles.txt)"
[[ $(stat -c %s out.y4m) == $(($(y4m_header_length out.y4m) + 30 * (6 + frame_bytes))) ]] ||
  fail "switch_styles did not write the clip's 30 frames"

"$tool" --quiet --style 0 "$clip" -o tool.y4m
cmp -s <(y4m_frame out.y4m 0) <(y4m_frame tool.y4m 0) ||
  fail "the first frame is not style 0 as the tool makes it"
! cmp -s <(y4m_frame out.y4m 29) <(y4m_frame tool.y4m 29) ||
  fail "the last frame is still style 0: the style did not change while playing"

if "$example" missing.y4m never.y4m > /dev/null 2> missing.txt; then
  fail "switch_styles succeeded on a missing file"
fi
grep -q "missing.y4m" missing.txt || fail "switch_styles did not say what failed: $(cat missing.txt)"
echo "example test passed"
