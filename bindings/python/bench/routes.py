"""What a frame costs through each of the package's routes: a photo (samples/coffee.png) scaled to
one size and panned across two pixels a frame, the same frames as I420 and as BGR (OpenCV's
order), through one Stylizer each, style 0, with 1 and 4 threads. Prints the median time of a
frame per route and thread count, and its ratio to the I420 route, as a markdown table.

    python bench/routes.py [--size 768x576] [--frames 48] [--repetitions 3] [--threads 1 4]

Run it with the Python of a virtual environment that has the package and Pillow (the CMake
build's build*/bindings/python/venv), from bindings/python or anywhere else. The I420 frames are
Pillow's full-range BT.601 conversion of the BGR ones, chroma averaged over 2 x 2 pixels."""
import argparse
import pathlib
import statistics
import time

import numpy as np
from PIL import Image

import stylizetamro

PHOTO = pathlib.Path(__file__).resolve().parents[3] / "samples" / "coffee.png"
PAN = 2  # pixels a frame


def pictures(width, height, count):
    """count RGB pictures of width x height: windows of the photo, scaled to the frame's height,
    moving right by PAN pixels a frame and back."""
    with Image.open(PHOTO) as photo:
        photo = photo.convert("RGB")
        scale = max(height / photo.height, (width + PAN * count) / photo.width)
        photo = photo.resize((round(photo.width * scale), round(photo.height * scale)),
                             Image.BICUBIC)
    whole = np.asarray(photo)
    steps = (whole.shape[1] - width) // PAN
    offsets = [PAN * min(k % (2 * steps), 2 * steps - k % (2 * steps)) for k in range(count)]
    return [np.ascontiguousarray(whole[:height, x:x + width]) for x in offsets]


def to_i420(picture):
    """The flat I420 frame of an RGB picture of even sides."""
    ycbcr = np.asarray(Image.fromarray(picture).convert("YCbCr"), dtype=np.uint16)
    height, width = picture.shape[:2]
    chroma = ycbcr[..., 1:].reshape(height // 2, 2, width // 2, 2, 2).sum(axis=(1, 3))
    chroma = ((chroma + 2) // 4).astype(np.uint8)
    return np.concatenate([ycbcr[..., 0].astype(np.uint8).reshape(-1),
                           chroma[..., 0].reshape(-1), chroma[..., 1].reshape(-1)])


def frame_times(width, height, frames, layout, threads):
    times = []
    with stylizetamro.Stylizer(width, height, threads=threads) as stylizer:
        for frame in frames:
            start = time.perf_counter()
            stylizer.process(frame, layout)
            times.append(time.perf_counter() - start)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", default="768x576")
    parser.add_argument("--frames", type=int, default=48)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 4])
    args = parser.parse_args()
    width, height = map(int, args.size.split("x"))
    if width % 2 or height % 2:
        parser.error("the size needs even sides (the I420 frames are made with 2 x 2 chroma)")

    rgb = pictures(width, height, args.frames)
    routes = {"i420": [to_i420(p) for p in rgb],
              "bgr": [np.ascontiguousarray(p[..., ::-1]) for p in rgb]}
    print(f"| route, {width} × {height}, style 0 | threads | ms a frame | against `i420` |")
    print("|---|---:|---:|---:|")
    for threads in args.threads:
        medians = {}
        for layout, frames in routes.items():
            frame_times(width, height, frames[:5], layout, threads)  # warm up
            medians[layout] = statistics.median(
                statistics.median(frame_times(width, height, frames, layout, threads))
                for _ in range(args.repetitions))
        for layout, median in medians.items():
            print(f"| `process(frame, \"{layout}\")` | {threads} | {median * 1e3:.2f} | "
                  f"{median / medians['i420']:.2f}× |")


if __name__ == "__main__":
    main()
