# bash deb_test.sh SOURCE_DIR WORK_DIR CPACK C_COMPILER CXX_COMPILER LAUNCHER REFERENCE_TOOL COMPONENTS
# Builds the Debian packages of the source tree for /usr, installs them with dpkg in a mount
# namespace whose /usr, /etc and /var are overlays (the machine itself stays untouched), uses them
# as a user would, with no paths set: gst-inspect-1.0 finds the element, the stylize command gives
# the build tree's bytes, a CMake and a pkg-config host build and run; then purges them and checks
# that nothing is left. COMPONENTS lists what the packages must carry besides the library (tools,
# gstreamer, obs, frei0r).
set -euo pipefail
source=$1 work=$2 cpack=$3 cc=$4 cxx=$5 launcher=$6 reference_tool=$7 components=$8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
has() {
  [[ " $components " == *" $1 "* ]]
}

if [[ ${STY_DEB_TEST_INSIDE:-} != 1 ]]; then
  # Outside: the packages, then this script again inside its own mount namespace.
  if ! command -v dpkg-shlibdeps > /dev/null || ! unshare -m true 2> /dev/null; then
    echo "needs dpkg-dev and mount namespaces (root): skipped" >&2
    exit 77
  fi
  rm -rf "$work"
  mkdir -p "$work/debs"
  on() { has "$1" && echo ON || echo OFF; }
  cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    ${launcher:+-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} \
    -DSTY_BUILD_TESTS=OFF -DSTY_BUILD_PYTHON=OFF -DSTY_BUILD_JAVA=OFF \
    -DSTY_BUILD_TOOLS="$(on tools)" -DSTY_BUILD_GSTREAMER="$(on gstreamer)" \
    -DSTY_BUILD_OBS="$(on obs)" -DSTY_BUILD_FREI0R="$(on frei0r)" > "$work/configure.log" ||
    { cat "$work/configure.log"; fail "the package tree did not configure"; }
  cmake --build "$work/build" -j"$(($(nproc) < 4 ? $(nproc) : 4))" > "$work/build.log" ||
    { tail -n 40 "$work/build.log"; fail "the package tree did not build"; }
  (cd "$work/build" && "$cpack" -G DEB -B "$work/debs") > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack did not make the packages"; }
  ours() { dpkg-query -W -f '${Package} ${Version} ${Status}\n' '*stylizetamro*' 2> /dev/null || true; }
  before=$(ours)
  STY_DEB_TEST_INSIDE=1 unshare -m bash "$0" "$@"
  [[ $(ours) == "$before" ]] || fail "the packages reached the machine itself"
  echo "package tests passed"
  exit 0
fi

# Inside: /usr, /etc and /var become writable overlays kept on a tmpfs of this namespace alone.
mkdir -p "$work/overlay"
mount -t tmpfs sty-deb-test "$work/overlay"
for dir in usr etc var; do
  mkdir -p "$work/overlay/upper/$dir" "$work/overlay/work/$dir"
  mount -t overlay overlay \
    -o "lowerdir=/$dir,upperdir=$work/overlay/upper/$dir,workdir=$work/overlay/work/$dir" "/$dir"
done
scratch=$work/overlay/scratch
mkdir "$scratch"
# As a user's shell would have it: no paths of this build, a registry that starts empty.
unset GST_PLUGIN_PATH GST_PLUGIN_PATH_1_0 GST_PLUGIN_SYSTEM_PATH GST_PLUGIN_SYSTEM_PATH_1_0 \
  LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH FREI0R_PATH
export GST_REGISTRY_1_0=$scratch/registry.bin

debs=("$work"/debs/*.deb)
packages=()
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
expected="libstylizetamro libstylizetamro-dev"
has tools && expected+=" stylizetamro-tools"
has gstreamer && expected+=" gstreamer1.0-stylizetamro"
has obs && expected+=" obs-stylizetamro"
has frei0r && expected+=" frei0r-plugin-stylizetamro"
[[ $(printf '%s\n' "${packages[@]}" | sort | xargs) == $(xargs -n1 <<< "$expected" | sort | xargs) ]] ||
  fail "packages made: ${packages[*]}; expected: $expected"

dpkg -i "${debs[@]}" > "$scratch/dpkg-install.log" 2>&1 ||
  { cat "$scratch/dpkg-install.log"; fail "dpkg -i failed"; }
dpkg -L "${packages[@]}" | sort -u > "$scratch/files.txt"

if has gstreamer; then
  gst-inspect-1.0 stylizetamro > "$scratch/inspect.txt" 2>&1 ||
    { cat "$scratch/inspect.txt"; fail "gst-inspect-1.0 does not find the installed element"; }
  grep -Eq "Filename +(/usr)?/lib/[^ ]*gstreamer-1.0/libgststylizetamro.so$" "$scratch/inspect.txt" ||
    fail "the element was not loaded from GStreamer's plugin folder: $(cat "$scratch/inspect.txt")"
  # Its origin is a file its own package brought, not a path of the machine that built it.
  origin=$(sed -n 's/^ *Origin URL *//p' "$scratch/inspect.txt")
  [[ $origin == file://* && -f ${origin#file://} ]] &&
    dpkg -L gstreamer1.0-stylizetamro | grep -qxF "${origin#file://}" ||
    fail "the element's origin '$origin' is not a file of its package"
fi

if has obs; then
  # Where OBS looks for system modules and their data, loadable with every library found.
  module=$(grep '/obs-plugins/stylizetamro-obs.so$' "$scratch/files.txt") ||
    fail "no stylizetamro-obs.so in an obs-plugins folder"
  [[ $module == "$(pkg-config --variable=libdir libobs)/obs-plugins/stylizetamro-obs.so" ]] ||
    fail "the OBS module is at $module, not in OBS's plugin folder"
  [[ -f /usr/share/obs/obs-plugins/stylizetamro-obs/locale/en-US.ini ]] ||
    fail "the OBS module's texts are not in /usr/share/obs/obs-plugins/stylizetamro-obs"
  ! ldd "$module" | grep -q "not found" || fail "the OBS module misses libraries: $(ldd "$module")"
fi

if has frei0r; then
  [[ -f /usr/lib/frei0r-1/stylizetamro.so ]] || fail "the frei0r plugin is not in /usr/lib/frei0r-1"
  # ffmpeg finds it in the frei0r folder of its own accord.
  if command -v ffmpeg > /dev/null; then
    ffmpeg -v error -nostdin -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 2 \
      -vf "format=rgba,frei0r=filter_name=stylizetamro:filter_params=0.5|y" -f null - \
      > "$scratch/ffmpeg.log" 2>&1 || { cat "$scratch/ffmpeg.log"; fail "ffmpeg does not load the plugin"; }
  fi
fi

if has tools; then
  clip=$source/tests/data/walkers_320x240.y4m
  stylize --quiet --style 3 "$clip" -o "$scratch/installed.y4m" || fail "the installed stylize failed"
  "$reference_tool" --quiet --style 3 "$clip" -o "$scratch/reference.y4m"
  cmp "$scratch/installed.y4m" "$scratch/reference.y4m" ||
    fail "the installed stylize does not give the build tree's bytes"
fi

consumer=$source/tests/install/consumer
cmake -S "$consumer" -B "$scratch/cmake" -DCMAKE_C_COMPILER="$cc" > "$scratch/cmake.log" ||
  { cat "$scratch/cmake.log"; fail "find_package(stylizeTamro) failed on the installed package"; }
cmake --build "$scratch/cmake" > "$scratch/cmake-build.log" ||
  { cat "$scratch/cmake-build.log"; fail "the CMake host did not build"; }
"$scratch/cmake/consumer" || fail "the CMake host failed"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$consumer/consumer.c" -o "$scratch/consumer_pc" \
  -DSTY_FOUND_VERSION="\"$(pkg-config --modversion stylizeTamro)\"" \
  $(pkg-config --cflags --libs stylizeTamro) || fail "the pkg-config host did not build"
"$scratch/consumer_pc" || fail "the pkg-config host failed"

dpkg --purge "${packages[@]}" > "$scratch/dpkg-purge.log" 2>&1 ||
  { cat "$scratch/dpkg-purge.log"; fail "dpkg --purge failed"; }
for package in "${packages[@]}"; do
  ! dpkg -s "$package" > /dev/null 2>&1 || fail "$package is still installed"
done
# Every file the packages brought is gone, and every folder of their own; shared folders stay.
while read -r path; do
  [[ -d $path || ! -e $path ]] || fail "$path left behind"
done < "$scratch/files.txt"
while read -r path; do
  [[ ! -e $path ]] || fail "$path left behind"
done < <(grep -i stylizetamro "$scratch/files.txt")
