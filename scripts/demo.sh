#!/usr/bin/env bash
# Builds the library and the stylize tool, then stylizes the bundled photo into a sheet of all nine
# styles and the bundled clip into a stylized clip, under out/. Installs missing build dependencies
# with apt-get on Debian (sudo when not root).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-demo
out=$repo/out

"$repo/scripts/install-deps.sh" demo

echo "Building in $build"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTY_BUILD_TOOLS=ON -DSTY_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j "${STY_JOBS:-$(nproc)}" > /dev/null
stylize=$build/tools/stylize

echo "Stylizing the samples"
mkdir -p "$out"
"$stylize" "$repo/samples/coffee.png" --all-styles -o "$out/coffee_styles.png"
"$stylize" "$repo/tests/data/walkers_320x240.y4m" --style 3 -o "$out/walkers_style3.y4m"
results=("$out/coffee_styles.png" "$out/walkers_style3.y4m")
# An MP4 as well, for players that do not take Y4M.
if command -v ffmpeg > /dev/null; then
  ffmpeg -loglevel error -y -i "$out/walkers_style3.y4m" -pix_fmt yuv420p "$out/walkers_style3.mp4"
  results+=("$out/walkers_style3.mp4")
fi

echo "Nine styles of the photo, and the clip in style 3:"
printf '  %s\n' "${results[@]}"
# The README's examples call the tool by its name.
echo "The stylize tool is $stylize; to run the README's examples as they stand:"
echo "  export PATH=\"${stylize%/*}:\$PATH\""
