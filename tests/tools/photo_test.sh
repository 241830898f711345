# Photos in, pictures of the same size out: PNG and JPEG both ways, an odd size, style and layout.
source "$(dirname "$0")/common.sh"

"$tool" "$photo" -o coffee.png
expect_png_size coffee.png 600x400

# JPEG out, then that JPEG in again.
"$tool" "$photo" --style 4 -o coffee.jpg
[[ $(od -An -tx1 -N3 coffee.jpg) == " ff d8 ff" ]] || fail "coffee.jpg is not a JPEG"
"$tool" coffee.jpg -o from_jpeg.png
expect_png_size from_jpeg.png 600x400

# Photos from standard input, through a pipe, give what their files give.
cat "$photo" | "$tool" - -o stdin_png.png
cmp -s coffee.png stdin_png.png || fail "a PNG from standard input gives another picture"
cat coffee.jpg | "$tool" - -o stdin_jpeg.png
cmp -s from_jpeg.png stdin_jpeg.png || fail "a JPEG from standard input gives another picture"

# A side that is not a multiple of 8 x 4 comes back at its own size.
"$tool" "$odd_photo" -o chelsea.png
expect_png_size chelsea.png 451x300

# Both layouts hand the library the same samples, so they give the same picture.
"$tool" "$photo" --format i420 -o coffee_i420.png
cmp -s coffee.png coffee_i420.png || fail "--format i420 and nv21 give different pictures"

# The style reaches the library.
"$tool" "$photo" --style 7 -o coffee_7.png
! cmp -s coffee.png coffee_7.png || fail "--style 7 gives the same picture as style 0"
# --refine reaches the library, at an odd size too, and leaves the size alone.
"$tool" "$odd_photo" --refine -o chelsea_refined.png
expect_png_size chelsea_refined.png 451x300
! cmp -s chelsea.png chelsea_refined.png || fail "--refine gives the same picture as without it"
echo "photo tests passed"
