#!/bin/sh
# The wheel as the README builds it, from a folder of the user's with the library given by a
# relative path: tagged py3-none-<platform>, installed offline into a fresh virtual environment
# (numpy from the system's packages), where it stylizes the clip's first frame into its golden bytes.
# Usage: wheel_test.sh PYTHON LIBRARY PACKAGE_FOLDER CLIP GOLDEN
set -eu
python=$1 library=$2 package=$3 clip=$4 golden=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# pip builds in the folder it is given: a copy keeps the source tree free of build folders.
mkdir "$work/src" "$work/lib"
cp -R "$package/pyproject.toml" "$package/setup.py" "$package/stylizetamro" "$work/src/"
cp "$library" "$work/lib/"
cd "$work"
export PIP_DISABLE_PIP_VERSION_CHECK=1
STYLIZETAMRO_LIBRARY=lib/libstylizeTamro.so \
  "$python" -m pip wheel --quiet --no-build-isolation --no-index --no-deps --wheel-dir dist ./src
set -- dist/*.whl
case "$*" in
  dist/stylizetamro-*-py3-none-linux_*.whl) echo "built $1" ;;
  *) echo "expected one wheel tagged py3-none-linux_*, got: $*" >&2; exit 1 ;;
esac
"$python" -m venv --system-site-packages venv
venv/bin/pip install --quiet --no-index "$1"
cd /
"$work/venv/bin/python" - "$work/venv" "$clip" "$golden" <<'PYTHON'
import os
import sys

import numpy as np

import stylizetamro

venv, clip, golden = sys.argv[1:]
package = os.path.dirname(stylizetamro.__file__)
assert package.startswith(venv), f"imported {package}, not the wheel's package"
for name in ("libstylizeTamro.so", "py.typed"):
    assert os.path.isfile(os.path.join(package, name)), f"the wheel has no {name}"

with open(clip, "rb") as f:
    f.readline()  # the clip is 320 x 240
    assert f.readline() == b"FRAME\n"
    i420 = np.frombuffer(f.read(320 * 240 * 3 // 2), np.uint8)
luma, u, v = i420[:76800], i420[76800:96000], i420[96000:]
nv21 = np.concatenate([luma, np.stack([v, u], axis=-1).reshape(-1)])
with stylizetamro.Stylizer(320, 240) as stylizer:
    out = stylizer.process(nv21, "nv21")

digest = 14695981039346656037  # FNV-1a with 64 bits, as tests/pipeline/golden.txt has them
for byte in out.tobytes():
    digest = ((digest ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
with open(golden) as f:
    expected = next(line.split()[2] for line in f if line.startswith("clip_nv21_style0 0 "))
assert f"{digest:016x}" == expected, f"digest {digest:016x}, golden {expected}"
print(f"stylized a frame with {package}: digest {expected} as golden")
PYTHON
