# An odd-sized picture is padded by edge replication and cropped back: its result must equal the
# matching part of the result for the padded picture itself, in every plane, to the bit.
source "$(dirname "$0")/common.sh"

# 449 x 297 pads to 456 x 300: seven columns and three rows of replication, odd chroma sides too.
make_pattern_y4m odd.y4m 449 297 449 297
make_pattern_y4m padded.y4m 456 300 449 297
"$tool" odd.y4m -o odd_out.y4m
"$tool" padded.y4m -o padded_out.y4m

first_fields() {  # the first COLUMNS samples of the first ROWS lines
  awk -v rows="$1" -v columns="$2" 'NR <= rows { line = $1; for (i = 2; i <= columns; ++i) line = line " " $i; print line }'
}
for plane in 0 1 2; do
  if ((plane == 0)); then rows=297 columns=449; else rows=149 columns=225; fi
  y4m_plane odd_out.y4m 449 297 $plane | first_fields $rows $columns > odd_plane.txt
  y4m_plane padded_out.y4m 456 300 $plane | first_fields $rows $columns > padded_plane.txt
  cmp -s odd_plane.txt padded_plane.txt || fail "plane $plane of the odd-sized result is not the padded result cropped"
done

# The library really saw the picture: the result is not the input.
! cmp -s odd.y4m odd_out.y4m || fail "the odd-sized picture came back unchanged"
echo "odd-size tests passed"
