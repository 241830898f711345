"""Cartoon-like stylization of camera frames and pictures with libstylizeTamro.

    import numpy as np, stylizetamro
    with stylizetamro.Stylizer(640, 480, style=3) as stylizer:
        cartoon = stylizer.process(rgb_picture, "rgb")       # H x W x 3 uint8
        stylizer.process(nv21_frame, "nv21", out=nv21_frame)  # in place
"""
from ._native import MAX_PIXELS, MAX_THREADS, STYLE_COUNT, VERSION
from ._stylizer import RGB_LAYOUTS, YUV_LAYOUTS, StylizeError, Stylizer

__all__ = ["Stylizer", "StylizeError", "STYLE_COUNT", "MAX_THREADS", "MAX_PIXELS", "YUV_LAYOUTS",
           "RGB_LAYOUTS"]
__version__ = VERSION
