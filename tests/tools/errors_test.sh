# Every failure: a non-zero exit (1 for input and output, 2 for options), a message naming the
# problem, and no output file, not even a temporary one. Also --help and --version.
source "$(dirname "$0")/common.sh"

# Inputs that are wrong in one way each.
mkdir inputs
echo "not a picture" > inputs/text.png
bytes_at "$photo" 0 2000 > inputs/truncated.png
"$tool" "$photo" -o inputs/photo.jpg
bytes_at inputs/photo.jpg 0 5000 > inputs/truncated.jpg
frame_bytes=$((320 * 240 * 3 / 2))
y4m_head "$clip" 2 $frame_bytes > inputs/two_frames.y4m
bytes_at inputs/two_frames.y4m 0 $(($(stat -c %s inputs/two_frames.y4m) - 1000)) > inputs/truncated.y4m
printf 'YUV4MPEG2 W16 H8 F25:1 C422\nFRAME\n' > inputs/c422.y4m
bytes_at /dev/zero 0 256 >> inputs/c422.y4m
printf 'YUV4MPEG2 W16 H8 F25:1 C420p10\nFRAME\n' > inputs/c420p10.y4m
bytes_at /dev/zero 0 384 >> inputs/c420p10.y4m
printf 'YUV4MPEG2 F25:1\n' > inputs/no_size.y4m
printf 'YUV4MPEG2 W10000 H10000 F25:1 C420jpeg\nFRAME\n' > inputs/huge.y4m
bytes_at /dev/zero 0 1000 > inputs/frames.nv21

# case NAME STATUS MESSAGE_PATTERN OUTPUT_NAME ARGUMENTS...: runs the tool in an empty directory
# with -o there/OUTPUT_NAME (none for "-"); ARGUMENTS may use $in for the inputs directory.
in=$work/inputs
failures=0
case_() {
  local name=$1 status=$2 pattern=$3 output=$4
  shift 4
  local dir=$work/case_$name
  mkdir "$dir"
  local -a out_args=()
  [[ $output == - ]] || out_args=(-o "$dir/$output")
  local actual=0
  "$tool" "$@" "${out_args[@]}" > "$dir.stdout" 2> "$dir.stderr" < /dev/null || actual=$?
  if [[ $actual != "$status" ]]; then
    echo "FAIL $name: exit $actual, expected $status; $(cat "$dir.stderr")" >&2
    failures=$((failures + 1))
  elif ! grep -Eq -e "$pattern" "$dir.stderr"; then
    echo "FAIL $name: message '$(cat "$dir.stderr")' does not match '$pattern'" >&2
    failures=$((failures + 1))
  elif [[ -n $(ls -A "$dir") ]]; then
    echo "FAIL $name: left $(ls -A "$dir") behind" >&2
    failures=$((failures + 1))
  fi
}

case_ missing_input 1 "cannot open .*No such file" out.png "$in/nothere.png"
case_ not_a_picture 1 "not a PNG, JPEG or Y4M file" out.png "$in/text.png"
case_ truncated_png 1 "unreadable PNG" out.png "$in/truncated.png"
case_ truncated_jpeg 1 "unreadable JPEG .*Premature end" out.png "$in/truncated.jpg"
case_ y4m_422 1 "unsupported Y4M colour space C422" out.y4m "$in/c422.y4m"
case_ y4m_10_bit 1 "unsupported Y4M colour space C420p10" out.y4m "$in/c420p10.y4m"
case_ y4m_no_size 1 "without W and H" out.y4m "$in/no_size.y4m"
case_ too_large 1 "10000x10000 is outside the library's limit" out.y4m "$in/huge.y4m"
case_ truncated_video 1 "frame 2 is truncated" out.y4m "$in/truncated.y4m"
case_ video_to_png 1 "holds one picture" out.png "$in/two_frames.y4m"
case_ raw_wrong_size 1 "not a whole number of 320x240 frames" out.y4m "$in/frames.nv21" --size 320x240
case_ missing_directory 1 "cannot create .*No such file" nodir/out.png "$photo"
case_ raw_without_size 2 "needs --size" out.y4m "$in/frames.nv21"
case_ size_not_raw 2 "--size is for raw input" out.png "$photo" --size 320x240
case_ bad_size 2 "--size takes" out.y4m "$in/frames.nv21" --size 0x240
case_ style_too_big 2 "--style takes 0 ... 8" out.png "$photo" --style 9
case_ style_not_number 2 "--style takes 0 ... 8" out.png "$photo" --style one
case_ bad_format 2 "--format takes nv21 or i420" out.png "$photo" --format yuy2
case_ unknown_option 2 "unknown option --colour" out.png "$photo" --colour
case_ option_without_value 2 "needs a value" - "$photo" --style
case_ no_output 2 "no output" - "$photo"
case_ no_input 2 "no input" out.png
case_ two_inputs 2 "one input at a time" out.png "$photo" "$photo"
case_ bad_extension 2 "cannot tell the output format" out.bmp "$photo"
case_ sheet_and_style 2 "--all-styles makes every style" out.png "$photo" --all-styles --style 3
case_ sheet_of_video 2 "--all-styles takes a single picture" out.png "$in/two_frames.y4m" --all-styles
case_ stdin_not_y4m 1 "standard input: (empty input|not a Y4M stream)" out.y4m -
((failures == 0)) || fail "$failures error cases misbehaved"

# Standard input that is not Y4M at all.
mkdir case_stdin_text
actual=0
"$tool" - -o case_stdin_text/out.y4m < inputs/text.png 2> stdin_text.err || actual=$?
[[ $actual == 1 ]] && grep -q "not a Y4M stream" stdin_text.err && [[ -z $(ls -A case_stdin_text) ]] ||
  fail "text on standard input: exit $actual, $(cat stdin_text.err)"

# An existing output survives a failed run untouched.
echo "old" > keep.y4m
! "$tool" inputs/truncated.y4m -o keep.y4m 2> /dev/null || fail "truncated video accepted"
[[ $(cat keep.y4m) == old ]] || fail "a failed run replaced the existing output"

# Help documents every option; --version names the tool.
"$tool" --help > help.txt
for option in --output --style --all-styles --format --size --quiet --help --version nv21 i420 .png .jpg .y4m .nv21 .i420; do
  grep -q -- "$option" help.txt || fail "--help does not mention $option"
done
[[ $("$tool" --version) == "stylize "* ]] || fail "--version"
echo "error tests passed"
