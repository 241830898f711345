"""Cartoon-like stylization of camera frames and pictures with libstylizeTamro.

    import numpy as np, stylizetamro
    with stylizetamro.Stylizer(640, 480, style=3) as stylizer:
        cartoon = stylizer.process(rgb_picture, "rgb")       # H x W x 3 uint8
        stylizer.process(nv21_frame, "nv21", out=nv21_frame)  # in place
"""
from __future__ import annotations

from typing import TYPE_CHECKING

import numpy as np

from . import _color
from ._native import MAX_PIXELS, MAX_THREADS, STYLE_COUNT, VERSION
from ._stylizer import RGB_LAYOUTS, YUV_LAYOUTS, StylizeError, Stylizer

__all__ = ["Stylizer", "StylizeError", "rgb_to_i420", "i420_to_rgb", "STYLE_COUNT", "MAX_THREADS",
           "MAX_PIXELS", "YUV_LAYOUTS", "RGB_LAYOUTS"]
if TYPE_CHECKING:
    from numpy.typing import NDArray

__version__ = VERSION


def _check_order(order: str) -> None:
    if order not in RGB_LAYOUTS:
        raise ValueError(f"order must be 'rgb' or 'bgr', not {order!r}")


def rgb_to_i420(image: NDArray[np.uint8], order: str = "rgb") -> NDArray[np.uint8]:
    """The flat full-range I420 frame of an H x W x 3 uint8 picture, as the stylize tool converts
    it. Chroma planes have ceil(W / 2) x ceil(H / 2) samples."""
    _check_order(order)
    if not isinstance(image, np.ndarray) or image.dtype != np.uint8:
        raise TypeError("the picture must be a numpy array of dtype uint8")
    if image.ndim != 3 or image.shape[2] != 3 or 0 in image.shape:
        raise ValueError(f"the picture must have shape (height, width, 3), not {image.shape}")
    return _color.rgb_to_i420(image, order)


def i420_to_rgb(frame: NDArray[np.uint8], width: int, height: int,
                order: str = "rgb") -> NDArray[np.uint8]:
    """The height x width x 3 picture of a full-range I420 frame (flat, or of any shape holding its
    bytes in order), as the stylize tool converts it."""
    _check_order(order)
    if not isinstance(frame, np.ndarray) or frame.dtype != np.uint8:
        raise TypeError("the frame must be a numpy array of dtype uint8")
    if width <= 0 or height <= 0:
        raise ValueError(f"the size must be positive, not {width}x{height}")
    if frame.size != _color.i420_length(width, height):
        raise ValueError(f"an I420 frame of {width}x{height} has "
                         f"{_color.i420_length(width, height)} bytes, not {frame.size}")
    return _color.i420_to_rgb(frame.reshape(-1), width, height, order)
