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
bytes_at /dev/zero 0 1000 > inputs/frames.nv21
bytes_at /dev/zero 0 100 > inputs/small.nv21
# Headers of large frames over a few bytes of data: 5784 x 5824 is exactly the library's limit.
y4m_claiming() {
  printf 'YUV4MPEG2 W%d H%d F25:1 C420jpeg\nFRAME\n' "$2" "$3" > "inputs/$1"
  bytes_at /dev/zero 0 100 >> "inputs/$1"
}
y4m_claiming huge.y4m 10000 10000
y4m_claiming at_limit.y4m 5784 5824
y4m_claiming over_limit.y4m 5784 5828
# Within the limit as it is, over it once rounded up to 5784 x 5828.
y4m_claiming rounded_over_limit.y4m 5780 5827
# Whole frames the library takes, too wide for the picture formats.
y4m_frame() {
  printf 'YUV4MPEG2 W%d H%d F25:1 C420jpeg\nFRAME\n' "$2" "$3" > "inputs/$1"
  bytes_at /dev/zero 0 $(($2 * $3 * 3 / 2)) >> "inputs/$1"
}
y4m_frame png_wide.y4m 1000008 4
y4m_frame jpeg_wide.y4m 65504 4
y4m_frame sheet_wide.y4m 21840 4
"$STY_MAKE_DAMAGED_INPUTS" inputs

# Resident memory a failing run may take beyond what the tool needs to start.
# measured FILE COMMAND...: runs COMMAND, writing its peak resident kilobytes to FILE (GNU time,
# Debian: time; without it nothing is measured and 0 written).
if [[ -x /usr/bin/time ]]; then
  measured() { /usr/bin/time -f %M -o "$@"; }
else
  echo "note: /usr/bin/time missing (Debian: time), resident memory not checked" >&2
  measured() { echo 0 > "$1"; shift; "$@"; }
fi
measured baseline.rss "$tool" --version > /dev/null
rss_limit=$(($(tail -n 1 baseline.rss) + 64 * 1024))

# case_ NAME STATUS MESSAGE_PATTERN OUTPUT_NAME STDIN ARGUMENTS...: runs the tool in an empty
# directory with -o there/OUTPUT_NAME (none for "-") and standard input from STDIN ("closed" for
# none); ARGUMENTS may use $in for the inputs directory. Each case must exit with STATUS, say
# MESSAGE_PATTERN, leave nothing behind, and stay below rss_limit kilobytes resident.
in=$work/inputs
failures=0
case_() {
  local name=$1 status=$2 pattern=$3 output=$4 stdin=$5
  shift 5
  local dir=$work/case_$name
  mkdir "$dir"
  local -a out_args=()
  [[ $output == - ]] || out_args=(-o "$dir/$output")
  local actual=0
  if [[ $stdin == closed ]]; then  # closed for the tool alone, not for time, which opens a file
    measured "$dir.rss" bash -c 'exec <&- "$@"' - "$tool" "$@" "${out_args[@]}" \
      > "$dir.stdout" 2> "$dir.stderr" || actual=$?
  else
    measured "$dir.rss" "$tool" "$@" "${out_args[@]}" > "$dir.stdout" 2> "$dir.stderr" < "$stdin" || actual=$?
  fi
  local rss
  rss=$(tail -n 1 "$dir.rss")
  if [[ $actual != "$status" ]]; then
    echo "FAIL $name: exit $actual, expected $status; $(cat "$dir.stderr")" >&2
    failures=$((failures + 1))
  elif ! grep -Eq -e "$pattern" "$dir.stderr"; then
    echo "FAIL $name: message '$(cat "$dir.stderr")' does not match '$pattern'" >&2
    failures=$((failures + 1))
  elif [[ -n $(ls -A "$dir") ]]; then
    echo "FAIL $name: left $(ls -A "$dir") behind" >&2
    failures=$((failures + 1))
  elif ((rss > rss_limit)); then
    echo "FAIL $name: $rss kB resident, more than $rss_limit kB" >&2
    failures=$((failures + 1))
  fi
}

null=/dev/null
case_ missing_input 1 "cannot open .*No such file" out.png $null "$in/nothere.png"
case_ directory_input 1 "inputs is a directory" out.png $null "$in"
case_ not_a_picture 1 "not a PNG, JPEG or Y4M file" out.png $null "$in/text.png"
case_ truncated_png 1 "unreadable PNG" out.png $null "$in/truncated.png"
case_ truncated_jpeg 1 "unreadable JPEG .*Premature end" out.png $null "$in/truncated.jpg"
case_ png_at_5800 1 "png_5800x5800.png: unreadable PNG" out.png $null "$in/png_5800x5800.png"
case_ png_over_limit 1 "5800x5812 is outside the library's limit" out.png $null "$in/png_5800x5812.png"
case_ png_huge 1 "100000x100000 is outside the library's limit" out.png $null "$in/png_100000x100000.png"
case_ jpeg_at_5800 1 "jpeg_5800x5800.jpg: unreadable JPEG" out.png $null "$in/jpeg_5800x5800.jpg"
case_ jpeg_over_limit 1 "5800x5812 is outside the library's limit" out.png $null "$in/jpeg_5800x5812.jpg"
case_ jpeg_huge 1 "65500x65500 is outside the library's limit" out.png $null "$in/jpeg_65500x65500.jpg"
case_ progressive_over_limit 1 "5800x5812 is outside the library's limit" out.png $null "$in/progressive_5800x5812.jpg"
case_ progressive_huge 1 "65500x65500 is outside the library's limit" out.png $null "$in/progressive_65500x65500.jpg"
case_ y4m_422 1 "unsupported Y4M colour space C422" out.y4m $null "$in/c422.y4m"
case_ y4m_10_bit 1 "unsupported Y4M colour space C420p10" out.y4m $null "$in/c420p10.y4m"
case_ y4m_no_size 1 "without W and H" out.y4m $null "$in/no_size.y4m"
case_ too_large 1 "10000x10000 is outside the library's limit" out.y4m $null "$in/huge.y4m"
case_ y4m_at_limit 1 "at_limit.y4m: frame 1 is truncated" out.y4m $null "$in/at_limit.y4m"
case_ y4m_over_limit 1 "5784x5828 is outside the library's limit" out.y4m $null "$in/over_limit.y4m"
case_ y4m_rounded_over_limit 1 "5780x5827, 5784x5828 once rounded up to multiples of 8 x 4, is outside the library's limit of 33686016 pixels" out.y4m $null "$in/rounded_over_limit.y4m"
case_ truncated_video 1 "frame 2 is truncated" out.y4m $null "$in/truncated.y4m"
case_ video_to_png 1 "holds one picture" out.png $null "$in/two_frames.y4m"
case_ piped_video_to_png 1 "holds one picture" out.png "$in/two_frames.y4m" -
case_ png_too_wide 1 "1000008x4 picture is larger than PNG allows" out.png $null "$in/png_wide.y4m"
case_ jpeg_too_wide 1 "65504x4 picture is larger than JPEG allows" out.jpg $null "$in/jpeg_wide.y4m"
case_ sheet_too_wide 1 "65520x12 picture is larger than JPEG allows" out.jpg $null "$in/sheet_wide.y4m" --all-styles
case_ raw_wrong_size 1 "not a whole number of 320x240 frames" out.y4m $null "$in/frames.nv21" --size 320x240
case_ raw_huge_size 1 "99999x99999 is outside the library's limit" out.y4m $null "$in/small.nv21" --size 99999x99999
case_ raw_int_max 1 "2147483647x1 is outside the library's limit" out.y4m $null "$in/small.nv21" --size 2147483647x1
case_ raw_at_limit 1 "not a whole number of 5784x5824 frames" out.y4m $null "$in/small.nv21" --size 5784x5824
case_ raw_over_limit 1 "5792x5824 is outside the library's limit" out.y4m $null "$in/small.nv21" --size 5792x5824
case_ raw_rounded_over_limit 1 "5780x5827, 5784x5828 once rounded up" out.y4m $null "$in/small.nv21" --size 5780x5827
case_ missing_directory 1 "cannot create .*No such file" nodir/out.png $null "$photo"
case_ stdin_empty 1 "standard input: empty input" out.y4m $null -
case_ stdin_text 1 "standard input: not a PNG, JPEG or Y4M stream" out.y4m "$in/text.png" -
case_ stdin_closed 1 "standard input is closed" out.y4m closed -
case_ raw_without_size 2 "needs --size" out.y4m $null "$in/frames.nv21"
case_ size_not_raw 2 "--size is for raw input" out.png $null "$photo" --size 320x240
case_ bad_size 2 "--size takes" out.y4m $null "$in/frames.nv21" --size 0x240
case_ size_too_long 2 "--size takes" out.y4m $null "$in/frames.nv21" --size 99999999999x2
case_ bad_fps 2 "--fps takes" out.y4m $null "$in/frames.nv21" --size 320x240 --fps 0
case_ bad_fps_ratio 2 "--fps takes" out.y4m $null "$in/frames.nv21" --size 320x240 --fps 30/
case_ style_too_big 2 "--style takes 0 ... 8" out.png $null "$photo" --style 9
case_ style_not_number 2 "--style takes 0 ... 8" out.png $null "$photo" --style one
case_ bad_format 2 "--format takes nv21 or i420" out.png $null "$photo" --format yuy2
case_ unknown_option 2 "unknown option --colour" out.png $null "$photo" --colour
case_ unknown_short_option 2 "unknown option -x" out.png $null "$photo" -x
case_ option_without_value 2 "needs a value" - $null "$photo" --style
case_ no_output 2 "no output" - $null "$photo"
case_ no_input 2 "no input" out.png $null
case_ two_inputs 2 "one input at a time" out.png $null "$photo" "$photo"
case_ bad_extension 2 "cannot tell the output format" out.bmp $null "$photo"
case_ sheet_and_style 2 "--all-styles makes every style" out.png $null "$photo" --all-styles --style 3
case_ sheet_of_video 2 "--all-styles takes a single picture" out.png $null "$in/two_frames.y4m" --all-styles
case_ sheet_of_piped_video 2 "--all-styles takes a single picture" out.png "$in/two_frames.y4m" - --all-styles
((failures == 0)) || fail "$failures error cases misbehaved"

# The input named as output, directly or through a symbolic link, is refused and left as it was.
cp inputs/two_frames.y4m self.y4m
ln -s self.y4m self_link.y4m
for output in self.y4m self_link.y4m; do
  actual=0
  "$tool" self.y4m -o $output 2> self.err || actual=$?
  [[ $actual == 2 ]] && grep -q "is the input file itself" self.err ||
    fail "-o $output for input self.y4m: exit $actual, $(cat self.err)"
done
actual=0
"$tool" - -o self.y4m < self.y4m 2> self.err || actual=$?
[[ $actual == 2 ]] && grep -q "is the input file itself" self.err ||
  fail "-o self.y4m for standard input from self.y4m: exit $actual, $(cat self.err)"
cmp -s self.y4m inputs/two_frames.y4m || fail "the input was overwritten"

# A directory as output is refused before any work.
mkdir out_dir.png
actual=0
"$tool" "$photo" -o out_dir.png 2> out_dir.err || actual=$?
[[ $actual == 1 ]] && grep -q "out_dir.png is a directory" out_dir.err ||
  fail "a directory as output: exit $actual, $(cat out_dir.err)"

# Binary video is not written to a terminal.
if command -v script > /dev/null; then
  actual=0
  script -qec "'$tool' '$in/two_frames.y4m' -o -; echo \"exit \$?\"" /dev/null > terminal.log 2>&1 || true
  grep -q "will not write video to a terminal" terminal.log && grep -q "exit 2" terminal.log ||
    fail "video to a terminal: $(tr -d '\0' < terminal.log | head -c 300)"
fi

# An existing output survives a failed run untouched.
echo "old" > keep.y4m
! "$tool" inputs/truncated.y4m -o keep.y4m 2> /dev/null || fail "truncated video accepted"
[[ $(cat keep.y4m) == old ]] || fail "a failed run replaced the existing output"

# Help documents every option; --version names the tool.
"$tool" --help > help.txt
for option in --output --style --all-styles --format --size --fps --quiet --help --version nv21 i420 .png .jpg .y4m .nv21 .i420; do
  grep -q -- "$option" help.txt || fail "--help does not mention $option"
done
[[ $("$tool" --version) == "stylize "* ]] || fail "--version"
echo "error tests passed"
