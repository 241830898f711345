"""Pictures: the RGB conversions bit for bit as libyuv's J420 functions (which the stylize tool
uses), and whole pictures as the tool makes them."""
import ctypes
import ctypes.util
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


@pytest.fixture(scope="module")
def libyuv():
    path = ctypes.util.find_library("yuv")
    if not path:
        pytest.skip("libyuv is not installed")
    lib = ctypes.CDLL(path)
    for name in ("RAWToJ420", "J420ToRAW"):
        getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_int] * 4 + [ctypes.c_int] * 2
    return lib


def libyuv_to_i420(lib, picture):
    height, width = picture.shape[:2]
    frame = np.zeros(width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2), np.uint8)
    y, u, v = planes(frame, width, height)
    picture = np.ascontiguousarray(picture)
    assert lib.RAWToJ420(picture.ctypes.data, width * 3, y.ctypes.data, width, u.ctypes.data,
                         u.shape[1], v.ctypes.data, v.shape[1], width, height) == 0
    return frame


def libyuv_to_rgb(lib, frame, width, height):
    picture = np.zeros((height, width, 3), np.uint8)
    y, u, v = planes(frame, width, height)
    assert lib.J420ToRAW(y.ctypes.data, width, u.ctypes.data, u.shape[1], v.ctypes.data,
                         v.shape[1], picture.ctypes.data, width * 3, width, height) == 0
    return picture


def every_colour_in_2x2_blocks(rows):
    """A band of the 4096 x 4096 blocks of 2 x 2 pixels that together hold every RGB colour once."""
    colour = np.arange(rows.start * 4096, rows.stop * 4096, dtype=np.uint32)
    rgb = np.stack([colour >> 16, (colour >> 8) & 255, colour & 255], -1).astype(np.uint8)
    return rgb.reshape(-1, 4096, 3).repeat(2, axis=0).repeat(2, axis=1)


@pytest.mark.parametrize("band", range(4))
def test_every_colour_converts_to_yuv_as_libyuv_does(libyuv, band):
    picture = every_colour_in_2x2_blocks(range(band * 1024, (band + 1) * 1024))
    assert np.array_equal(stylizetamro.rgb_to_i420(picture), libyuv_to_i420(libyuv, picture))


def test_every_yuv_triple_converts_to_rgb_as_libyuv_does(libyuv):
    # Luma constant within a frame, chroma (U along a row, V down the columns) covering all pairs.
    u, v = np.meshgrid(np.arange(256, dtype=np.uint8), np.arange(256, dtype=np.uint8))
    for luma in range(256):
        frame = np.concatenate([np.full(512 * 512, luma, np.uint8), u.reshape(-1), v.reshape(-1)])
        assert np.array_equal(stylizetamro.i420_to_rgb(frame, 512, 512),
                              libyuv_to_rgb(libyuv, frame, 512, 512)), f"luma {luma}"


@pytest.mark.parametrize("width, height", [(1, 1), (2, 2), (7, 5), (33, 17), (451, 300),
                                           (640, 481)])
def test_mixed_blocks_and_odd_sides_convert_as_libyuv_does(libyuv, width, height):
    rng = np.random.default_rng(width * 1000 + height)
    picture = rng.integers(0, 256, (height, width, 3), dtype=np.uint8)
    frame = stylizetamro.rgb_to_i420(picture)
    assert np.array_equal(frame, libyuv_to_i420(libyuv, picture))
    assert np.array_equal(stylizetamro.i420_to_rgb(frame, width, height),
                          libyuv_to_rgb(libyuv, frame, width, height))


@pytest.mark.parametrize("name", ["coffee.png", "chelsea.png"])
def test_photo_round_trip_through_yuv_stays_close(name):
    picture = read_png(SOURCE_DIR / "samples" / name)
    height, width = picture.shape[:2]
    back = stylizetamro.i420_to_rgb(stylizetamro.rgb_to_i420(picture), width, height)
    error = np.abs(back.astype(int) - picture)
    # Chroma is shared by 2 x 2 pixels, so single pixels may move; the picture as a whole may not.
    assert error.mean() < 3
    assert np.percentile(error, 99) <= 16
    bgr = stylizetamro.rgb_to_i420(np.ascontiguousarray(picture[..., ::-1]), "bgr")
    assert np.array_equal(bgr, stylizetamro.rgb_to_i420(picture))
    assert np.array_equal(stylizetamro.i420_to_rgb(bgr, width, height, "bgr"), back[..., ::-1])


@pytest.mark.parametrize("name, style", [("coffee.png", 3), ("chelsea.png", 0),
                                         ("chelsea.png", 8)])
def test_photo_comes_out_as_the_tool_makes_it(tool, tmp_path, name, style):
    photo = SOURCE_DIR / "samples" / name
    subprocess.run([tool, str(photo), "--style", str(style), "-o", str(tmp_path / "out.png")],
                   check=True)
    subprocess.run([tool, str(photo), "--style", str(style), "-o", str(tmp_path / "out.i420")],
                   check=True)
    picture = read_png(photo)
    height, width = picture.shape[:2]
    expected = read_png(tmp_path / "out.png")
    with stylizetamro.Stylizer(width, height, style) as stylizer:
        assert np.array_equal(stylizer.process(picture, "rgb"), expected)
        stylizer.reset()
        # A view with negative strides, as OpenCV users turn RGB into BGR.
        assert np.array_equal(stylizer.process(picture[..., ::-1], "bgr"), expected[..., ::-1])
        stylizer.reset()
        frame = stylizetamro.rgb_to_i420(picture)
        assert np.array_equal(stylizer.process(frame, "i420"),
                              np.fromfile(tmp_path / "out.i420", np.uint8))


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
