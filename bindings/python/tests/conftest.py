"""Shared data for the binding's tests: the repository's clip, photos and golden digests, and the
layout conversions the tests check the binding against."""
import os
import pathlib
import shutil

import numpy as np
import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("STY_SOURCE_DIR",
                                         pathlib.Path(__file__).resolve().parents[3]))
CLIP_SIZE = (320, 240)


def read_y4m(path):
    """Width, height and the frames (flat I420 arrays) of an 8-bit 4:2:0 Y4M file."""
    data = path.read_bytes()
    header, _, rest = data.partition(b"\n")
    fields = {f[:1]: f[1:] for f in header.split()[1:]}
    width, height = int(fields[b"W"]), int(fields[b"H"])
    length = width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2)
    frames = []
    while rest.startswith(b"FRAME"):
        start = rest.index(b"\n") + 1
        frames.append(np.frombuffer(rest[start:start + length], np.uint8).copy())
        rest = rest[start + length:]
    return width, height, frames


def write_y4m(path, width, height, frames):
    with open(path, "wb") as out:
        out.write(b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg XCOLORRANGE=FULL\n" % (width, height))
        for frame in frames:
            out.write(b"FRAME\n" + frame.tobytes())


def planes(i420, width, height):
    """Y, U and V of a flat I420 frame as 2-D views."""
    cw, ch = (width + 1) // 2, (height + 1) // 2
    n = width * height
    return (i420[:n].reshape(height, width), i420[n:n + cw * ch].reshape(ch, cw),
            i420[n + cw * ch:].reshape(ch, cw))


def from_i420(i420, width, height, layout):
    """The same samples in another packed layout: i420, yv12, nv12 or nv21."""
    y, u, v = planes(i420, width, height)
    if layout == "i420":
        chroma = [u, v]
    elif layout == "yv12":
        chroma = [v, u]
    elif layout == "nv12":
        chroma = [np.stack([u, v], axis=-1)]
    else:
        chroma = [np.stack([v, u], axis=-1)]
    return np.concatenate([y.reshape(-1)] + [c.reshape(-1) for c in chroma])


def to_i420(frame, width, height, layout):
    """The inverse of from_i420."""
    frame = frame.reshape(-1)
    cw, ch = (width + 1) // 2, (height + 1) // 2
    n, q = width * height, cw * ch
    y, chroma = frame[:n], frame[n:]
    if layout in ("nv12", "nv21"):
        pairs = chroma.reshape(q, 2)
        first, second = pairs[:, 0], pairs[:, 1]
    else:
        first, second = chroma[:q], chroma[q:]
    u, v = (first, second) if layout in ("i420", "nv12") else (second, first)
    return np.concatenate([y, u, v])


# FNV-1a with 64 bits, the digest of tests/pipeline/golden.txt.
FNV_OFFSET = 14695981039346656037
FNV_PRIME = 1099511628211


def digests(frames):
    """The FNV-1a digests (16 hex digits) of equally long frames, computed side by side: the loop
    runs over byte positions, each step over all frames at once."""
    data = np.stack(frames).astype(np.uint64)
    h = np.full(len(frames), FNV_OFFSET, np.uint64)
    prime = np.uint64(FNV_PRIME)
    for column in data.T:
        h ^= column
        h *= prime
    return [f"{int(value):016x}" for value in h]


@pytest.fixture(scope="session")
def clip():
    width, height, frames = read_y4m(SOURCE_DIR / "tests" / "data" / "walkers_320x240.y4m")
    assert (width, height) == CLIP_SIZE and len(frames) >= 10
    return frames


@pytest.fixture(scope="session")
def coffee():
    """The sample photo as I420, 600 x 400."""
    return np.fromfile(SOURCE_DIR / "tests" / "data" / "coffee_600x400.i420", np.uint8)


@pytest.fixture(scope="session")
def golden():
    lines = (SOURCE_DIR / "tests" / "pipeline" / "golden.txt").read_text().split("\n")
    table = {}
    for line in filter(None, lines):
        scenario, frame, value = line.split()
        table.setdefault(scenario, {})[int(frame)] = value
    return table


@pytest.fixture(scope="session")
def tool():
    """The stylize command, when the build has one."""
    path = os.environ.get("STY_STYLIZE_TOOL") or shutil.which("stylize")
    if not path:
        pytest.skip("no stylize tool: set STY_STYLIZE_TOOL")
    return path
