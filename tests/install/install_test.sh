# bash install_test.sh BUILD_DIR CONSUMER_DIR WORK_DIR C_COMPILER CONFIG SANITIZERS
# Installs the build into a fresh prefix and builds the consumer against it with CMake and with
# pkg-config, each the way the README shows, and runs them.
set -euo pipefail
build=$1 consumer=$2 work=$3 cc=$4 config=$5 sanitizers=$6
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" ${config:+--config "$config"} > "$work/install.log"

# An instrumented library needs instrumented hosts.
flags=${sanitizers:+-fsanitize=$sanitizers}

# CMake: find_package(stylizeTamro) and Sty::stylize.
cmake -S "$consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_BUILD_TYPE=Release > "$work/cmake.log" ||
  { cat "$work/cmake.log"; fail "the consumer did not configure against $prefix"; }
cmake --build "$work/cmake" > "$work/build.log" || { cat "$work/build.log"; fail "the consumer did not build"; }
"$work/cmake/consumer" || fail "the find_package consumer failed"

# pkg-config: the .pc file wherever the libdir put it.
if ! command -v pkg-config > /dev/null; then
  echo "pkg-config not installed: skipping its half" >&2
  exit 77
fi
pc=$(find "$prefix" -name stylizeTamro.pc)
[[ -n $pc ]] || fail "no stylizeTamro.pc installed"
export PKG_CONFIG_PATH=${pc%/*}
# As the README builds it: the library's directory as the program's run path, and then the
# program runs as it is, without LD_LIBRARY_PATH.
cc_readme() {
  "$cc" $flags -std=c99 -Wall -Wextra -pedantic -Werror "$@" $(pkg-config --cflags --libs stylizeTamro) \
    -Wl,-rpath,"$(pkg-config --variable=libdir stylizeTamro)"
}
cc_readme "$consumer/consumer.c" -DSTY_FOUND_VERSION="\"$(pkg-config --modversion stylizeTamro)\"" \
  -o "$work/consumer_pc"
env -u LD_LIBRARY_PATH "$work/consumer_pc" || fail "the pkg-config consumer failed"

# The installed tool, when built, finds the installed library by itself.
if [[ -e $prefix/bin/stylize ]]; then
  "$prefix/bin/stylize" --version > /dev/null || fail "the installed stylize does not run"
fi
echo "install tests passed"
