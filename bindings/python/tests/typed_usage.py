"""Code of a user of the package, type-checked with mypy --strict by test_type_hints.py: every call
of the public API, so that a missing or wrong type hint (or a missing py.typed) fails the check."""
import numpy as np
from numpy.typing import NDArray

import stylizetamro


def cartoon(picture: NDArray[np.uint8], frames: list[NDArray[np.uint8]]) -> int:
    height, width = picture.shape[:2]
    with stylizetamro.Stylizer(width, height, 3, steady=True, threads=2, refine=True) as stylizer:
        result: NDArray[np.uint8] = stylizer.process(picture, "rgb", style=stylizer.style)
        for frame in frames:
            stylizer.process(frame, "nv21", out=frame, copy=False)
        stylizer.reset()
        stylizer.style = 5
        size: tuple[int, int] = (stylizer.width, stylizer.height)
        options: tuple[bool, int, bool, bool] = (stylizer.steady, stylizer.threads,
                                                 stylizer.closed, stylizer.refine)
    try:
        stylizetamro.Stylizer(8, 4).close()
    except stylizetamro.StylizeError as error:
        code: int = error.status
        reason: str = error.reason
        return code + len(reason)
    version: str = stylizetamro.__version__
    limits: int = stylizetamro.STYLE_COUNT + stylizetamro.MAX_THREADS + stylizetamro.MAX_PIXELS
    layouts: list[str] = [*stylizetamro.YUV_LAYOUTS, *stylizetamro.RGB_LAYOUTS]
    return int(result[0, 0, 0]) + sum(size) + sum(options) + len(version) + limits + len(layouts)
