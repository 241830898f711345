"""Pictures: RGB, BGR, RGBA and BGRA through the library come out as the stylize tool makes them
(the tool converts with libyuv's J420 functions, which the library's own conversions equal)."""
import subprocess

import numpy as np
import pytest

import stylizetamro
from conftest import SOURCE_DIR, planes, read_y4m, write_y4m

PIL = pytest.importorskip("PIL.Image")


def read_png(path):
    with PIL.open(path) as picture:
        assert picture.mode == "RGB"
        return np.asarray(picture).copy()


@pytest.mark.parametrize("name, style", [("coffee.png", 3), ("chelsea.png", 0),
                                         ("chelsea.png", 8)])
def test_photo_comes_out_as_the_tool_makes_it(tool, tmp_path, name, style):
    photo = SOURCE_DIR / "samples" / name
    subprocess.run([tool, str(photo), "--style", str(style), "-o", str(tmp_path / "out.png")],
                   check=True)
    picture = read_png(photo)
    height, width = picture.shape[:2]
    expected = read_png(tmp_path / "out.png")
    alpha = np.random.default_rng(style).integers(0, 256, (height, width), dtype=np.uint8)
    rgba = np.dstack([picture, alpha])
    with stylizetamro.Stylizer(width, height, style) as stylizer:
        assert np.array_equal(stylizer.process(picture, "rgb"), expected)
        stylizer.reset()
        # A view with negative strides, as OpenCV users turn RGB into BGR.
        assert np.array_equal(stylizer.process(picture[..., ::-1], "bgr"), expected[..., ::-1])
        # Four channels: the same colours, and the alpha as it was.
        for layout, order in (("rgba", [0, 1, 2, 3]), ("bgra", [2, 1, 0, 3])):
            stylizer.reset()
            result = stylizer.process(np.ascontiguousarray(rgba[..., order]), layout)
            assert np.array_equal(result[..., order], np.dstack([expected, alpha])), layout


@pytest.mark.parametrize("steady", [False, True])
def test_odd_sized_video_comes_out_as_the_tool_makes_it(tool, tmp_path, clip, steady):
    # A crop of the clip whose sides are neither multiples of 8 x 4 nor even.
    width, height = 317, 233
    frames = []
    for frame in clip[:8]:
        y, u, v = planes(frame, 320, 240)
        frames.append(np.concatenate([y[:height, :width].reshape(-1),
                                      u[:117, :159].reshape(-1), v[:117, :159].reshape(-1)]))
    write_y4m(tmp_path / "in.y4m", width, height, frames)
    subprocess.run([tool, str(tmp_path / "in.y4m"), "--quiet", "--style", "6", "-o",
                    str(tmp_path / "out.y4m")] + (["--steady"] if steady else []), check=True)
    _, _, expected = read_y4m(tmp_path / "out.y4m")
    with stylizetamro.Stylizer(width, height, 6, steady=steady) as stylizer:
        outputs = [stylizer.process(frame, "i420") for frame in frames]
    assert len(expected) == len(outputs)
    for k, (a, b) in enumerate(zip(outputs, expected)):
        assert np.array_equal(a, b), f"frame {k}"
