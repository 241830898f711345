# --all-styles: a 3 x 3 sheet of the nine styles, each tile marked with its number.
source "$(dirname "$0")/common.sh"

"$tool" "$photo" --all-styles -o sheet.png
expect_png_size sheet.png 1800x1200
"$tool" "$odd_photo" --all-styles -o odd_sheet.png
expect_png_size odd_sheet.png 1353x900

# The marks, read from the sheet as Y4M (black is luma 0 and white 255 exactly): each 600 x 400
# tile has a black box from (6, 6) and, for every digit but 1, a white top-left glyph pixel at (12, 12).
"$tool" "$photo" --all-styles -o sheet.y4m
y4m_plane sheet.y4m 1800 1200 0 > luma.txt
awk '{ y = (NR - 1) % 400; band = int((NR - 1) / 400) }
  y == 7 || y == 14 {
    for (column = 0; column < 3; ++column) {
      tile = band * 3 + column
      luma = $(column * 600 + y + 1)
      if (y == 7 && luma != 0) { print "tile " tile " has no black label box"; bad = 1 }
      if (y == 14 && tile != 1 && luma != 255) { print "tile " tile " has no white digit"; bad = 1 }
    }
  }
  END { exit bad }' luma.txt || fail "the tiles are not labelled"

# Tiles follow the styles: tile 7 is what --style 7 gives, apart from its label, and not what its
# neighbours 6 and 8 give. Compared by row means of luma below the label, since the sheet went through
# RGB on its way to Y4M.
row_means() { tail -n +60 | awk '{ s = 0; for (i = 1; i <= NF; ++i) s += $i; print s / NF }'; }
awk 'NR > 800 { line = ""; for (i = 601; i <= 1200; ++i) line = line " " $i; print line }' luma.txt |
  row_means > tile7_means.txt
for style in 6 7 8; do
  "$tool" "$photo" --style $style -o style$style.y4m
  y4m_plane style$style.y4m 600 400 0 | row_means > style${style}_means.txt
  distance[style]=$(paste tile7_means.txt style${style}_means.txt |
    awk '{ d = $1 - $2; s += d < 0 ? -d : d } END { printf "%d", 100 * s / NR }')
done
((distance[7] < 100 && distance[7] < distance[6] && distance[7] < distance[8])) ||
  fail "tile 7 of the sheet is not --style 7 (distances x100 to styles 6, 7, 8: ${distance[*]})"
echo "sheet tests passed"
