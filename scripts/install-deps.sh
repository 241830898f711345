#!/usr/bin/env bash
# Installs the Debian packages the given jobs need, when they are missing: build, test, demo, bench,
# web (the WebAssembly build, its demo and its browser tests), format (scripts/format.sh).
set -euo pipefail

packages=(cmake make g++)
for job in "$@"; do
  case "$job" in
    build) ;;
    test) packages+=(googletest g++-arm-linux-gnueabihf g++-aarch64-linux-gnu qemu-user clang libclang-rt-14-dev valgrind
                     ccache ninja-build libpng-dev libjpeg-dev libyuv-dev pkg-config time dpkg-dev
                     libobs-dev libx11-dev xvfb xauth libgl1-mesa-dri frei0r-plugins-dev ffmpeg melt
                     libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
                     gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
                     python3-numpy python3-venv python3-setuptools python3-wheel python3-pytest
                     python3-pil python3-mypy openjdk-17-jdk-headless junit5) ;;
    demo) packages+=(libpng-dev libjpeg-dev libyuv-dev) ;;
    format) packages+=(clang-format) ;;
    bench) packages+=(libbenchmark-dev libpng-dev libjpeg-dev libyuv-dev) ;;
    # node and npm may come from another source than Debian's packages; then those stay.
    web) packages+=(emscripten chromium)
         command -v node >/dev/null || packages+=(nodejs)
         command -v npm >/dev/null || packages+=(npm) ;;
    *) echo "install-deps: unknown job '$job'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
