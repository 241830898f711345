"""What a frame costs through each of the package's routes: the sample clip scaled to one size,
the same frames as I420 and as BGR (OpenCV's order) through one Stylizer each, style 0. Prints
the median time of a frame per route, and its ratio to the I420 route, as a markdown table.

    python bench/routes.py [--size 768x576] [--frames 60] [--repetitions 3]

Run it with the Python of a virtual environment that has the package (the CMake build's
build*/bindings/python/venv), from bindings/python or anywhere else. BGR frames come from the
I420 ones through libyuv (Debian: libyuv-dev), so both routes see the same pictures."""
import argparse
import ctypes
import ctypes.util
import pathlib
import statistics
import time

import numpy as np

import stylizetamro

CLIP = pathlib.Path(__file__).resolve().parents[3] / "tests" / "data" / "walkers_320x240.y4m"


def read_clip():
    data = CLIP.read_bytes()
    header, _, rest = data.partition(b"\n")
    fields = {f[:1]: f[1:] for f in header.split()[1:]}
    width, height = int(fields[b"W"]), int(fields[b"H"])
    length = width * height * 3 // 2
    frames = []
    while rest.startswith(b"FRAME"):
        start = rest.index(b"\n") + 1
        frames.append(np.frombuffer(rest[start:start + length], np.uint8))
        rest = rest[start + length:]
    return width, height, frames


def planes(frame, width, height):
    cw, ch = (width + 1) // 2, (height + 1) // 2
    n = width * height
    return (frame[:n].reshape(height, width), frame[n:n + cw * ch].reshape(ch, cw),
            frame[n + cw * ch:].reshape(ch, cw))


def scaled(frame, width, height, new_width, new_height):
    """Nearest-sample scale of an I420 frame, plane by plane."""
    out = []
    for plane, (w, h) in zip(planes(frame, width, height),
                             [(new_width, new_height)] + [((new_width + 1) // 2,
                                                           (new_height + 1) // 2)] * 2):
        rows = np.arange(h) * plane.shape[0] // h
        columns = np.arange(w) * plane.shape[1] // w
        out.append(plane[rows][:, columns].reshape(-1))
    return np.concatenate(out)


def to_bgr(libyuv, frame, width, height):
    y, u, v = planes(frame, width, height)
    picture = np.empty((height, width, 3), np.uint8)
    # libyuv's RGB24 is bytes B, G, R.
    status = libyuv.J420ToRGB24(y.ctypes.data, width, u.ctypes.data, u.shape[1], v.ctypes.data,
                                v.shape[1], picture.ctypes.data, width * 3, width, height)
    assert status == 0
    return picture


def frame_times(width, height, frames, layout):
    times = []
    with stylizetamro.Stylizer(width, height) as stylizer:
        for frame in frames:
            start = time.perf_counter()
            stylizer.process(frame, layout)
            times.append(time.perf_counter() - start)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", default="768x576")
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    width, height = map(int, args.size.split("x"))
    libyuv = ctypes.CDLL(ctypes.util.find_library("yuv") or "libyuv.so.0")
    libyuv.J420ToRGB24.argtypes = [ctypes.c_void_p, ctypes.c_int] * 4 + [ctypes.c_int] * 2

    clip_width, clip_height, clip = read_clip()
    i420 = [scaled(clip[k % len(clip)], clip_width, clip_height, width, height)
            for k in range(args.frames)]
    routes = {"i420": i420, "bgr": [to_bgr(libyuv, f, width, height) for f in i420]}
    medians = {}
    for layout, frames in routes.items():
        frame_times(width, height, frames[:5], layout)  # warm up
        medians[layout] = statistics.median(
            statistics.median(frame_times(width, height, frames, layout))
            for _ in range(args.repetitions))
    print(f"| route, {width} × {height}, style 0 | ms a frame | against `i420` |")
    print("|---|---:|---:|")
    for layout, median in medians.items():
        print(f"| `process(frame, \"{layout}\")` | {median * 1e3:.2f} | "
              f"{median / medians['i420']:.2f}× |")


if __name__ == "__main__":
    main()
