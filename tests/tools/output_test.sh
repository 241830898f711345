# The output file appears complete or not at all: no file is left by a run that a signal or a
# file-size limit ends; an existing file keeps its mode, a symbolic link keeps pointing at the
# file it names, and names up to the system's longest work.
source "$(dirname "$0")/common.sh"
ulimit -c 0  # no core files from the signals below

frame_bytes=$((320 * 240 * 3 / 2))
y4m_head "$clip" 1 $frame_bytes > one_frame.y4m
header_length=$(y4m_header_length one_frame.y4m)

# The tool reads a Y4M header from a pipe and then waits for its first frame with the output
# file open: the moment a signal is most likely to find it. run_signals NAME PRELOAD KEPT: sends
# every signal in turn; only the signal KEPT may leave a file (none: "-").
mkfifo pipe
run_signals() {
  local name=$1 preload=$2 kept=$3 failures=0 signal dir writer pid tries status
  for signal in HUP INT QUIT TERM USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF KILL; do
    dir=$work/${name}_$signal
    mkdir "$dir"
    { bytes_at one_frame.y4m 0 "$header_length"; exec sleep 60; } > pipe &
    writer=$!
    LD_PRELOAD=$preload "$tool" - -o "$dir/out.y4m" < pipe 2> "$dir.err" &
    pid=$!
    # Wait until the tool holds a file in the output directory.
    for ((tries = 0; tries < 500; ++tries)); do
      ls -l /proc/$pid/fd 2> /dev/null | grep -q -- "-> $dir/" && break
      sleep 0.01
    done
    kill -s "$signal" $pid
    kill $writer  # a signal the tool ignores: it then sees the end of its input
    wait $writer 2> /dev/null || true
    status=0
    wait $pid || status=$?
    if ((tries == 500)); then
      echo "FAIL $name SIG$signal: the tool never opened its output" >&2
      failures=$((failures + 1))
    elif [[ -n $(ls -A "$dir") && $signal != "$kept" ]]; then
      echo "FAIL $name SIG$signal (exit $status): left $(ls -A "$dir") behind" >&2
      failures=$((failures + 1))
    fi
  done
  ((failures == 0)) || fail "$failures signals left files behind ($name)"
}
run_signals signal "" -
# Where unnamed files are refused, a hidden name is removed on every signal that can be caught.
if [[ -n ${STY_NO_TMPFILE:-} ]]; then
  run_signals hidden_name_signal "$STY_NO_TMPFILE" KILL
  ls -A hidden_name_signal_KILL | grep -q '^\.stylize-' ||
    fail "the fallback did not use a hidden name: $(ls -A hidden_name_signal_KILL)"
  LD_PRELOAD=$STY_NO_TMPFILE "$tool" one_frame.y4m -o hidden_name.y4m
  cmp -s hidden_name.y4m <("$tool" one_frame.y4m -o - | cat) || fail "the fallback wrote another file"
fi

# Past a file-size limit (8 kB), writing fails with a message that names the file and the
# system's reason, and nothing stays; in every output format.
for case in "one_frame.y4m out.y4m" "$photo out.png" "$photo out.jpg"; do
  read -r input output <<< "$case"
  rm -rf limited && mkdir limited
  status=0
  (ulimit -f 8 && "$tool" "$input" -o "limited/$output" 2> limited.err) || status=$?
  [[ $status == 1 && $(cat limited.err) == "stylize: cannot write limited/$output: File too large" &&
     -z $(ls -A limited) ]] ||
    fail "a file-size limit on $output: exit $status, $(cat limited.err), left $(ls -A limited)"
done

# An existing file keeps its mode and gets the new content.
echo old > private.y4m
chmod 0600 private.y4m
"$tool" one_frame.y4m -o private.y4m
[[ $(stat -c %a private.y4m) == 600 ]] || fail "the existing file's mode became $(stat -c %a private.y4m)"
[[ $(head -c 9 private.y4m) == YUV4MPEG2 ]] || fail "the existing file was not replaced"
# A new file gets what the umask leaves.
(umask 027 && "$tool" one_frame.y4m -o new.y4m)
[[ $(stat -c %a new.y4m) == 640 ]] || fail "a new file under umask 027 has mode $(stat -c %a new.y4m)"

# A symbolic link as output stays a link, and its target gets the picture, also when the target
# does not exist yet.
mkdir real
echo old > real/picture.png
ln -s real/picture.png link.png
ln -s real/missing.png dangling.png
"$tool" "$photo" -o link.png
"$tool" "$photo" -o dangling.png
[[ -L link.png && -L dangling.png ]] || fail "a symbolic link as output was replaced"
expect_png_size real/picture.png 600x400
expect_png_size real/missing.png 600x400

# A name of 255 bytes, the longest most file systems take, works; nothing else is left.
mkdir long
name=$(printf 'n%.0s' {1..251}).png
"$tool" "$photo" -o "long/$name"
[[ $(ls -A long) == "$name" ]] || fail "writing a 255-byte name left: $(ls -A long)"
echo "output tests passed"
