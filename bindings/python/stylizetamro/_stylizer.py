"""Stylizer: one context of the library, fed with numpy arrays."""
from __future__ import annotations

import ctypes
import operator
import os
import threading
from typing import TYPE_CHECKING

import numpy as np

from . import _native
from ._native import lib

if TYPE_CHECKING:
    from numpy.typing import NDArray

YUV_LAYOUTS: dict[str, int] = {
    "i420": _native.LAYOUT_I420,
    "yv12": _native.LAYOUT_YV12,
    "nv12": _native.LAYOUT_NV12,
    "nv21": _native.LAYOUT_NV21,
}
RGB_LAYOUTS: dict[str, int] = {
    "rgb": _native.RGB24,
    "bgr": _native.BGR24,
    "rgba": _native.RGBA,
    "bgra": _native.BGRA,
}


class StylizeError(RuntimeError):
    """The library refused a call: status is its STY_ERR_ code, reason the library's text for it."""

    status: int
    reason: str

    def __init__(self, status: int, what: str) -> None:
        self.status = status
        self.reason = _native.status_text(status)
        self._what = what
        super().__init__(f"{what}: {self.reason} (status {status})")

    def __reduce__(self):
        # Rebuilt from its own arguments, so that it crosses process boundaries (multiprocessing).
        return type(self), (self.status, self._what)


def _integer(name, value):
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def _flag(name, value):
    # Only a real boolean: bool("no") and bool(2) are True, and None would pass for False.
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {type(value).__name__}")
    return bool(value)


def _check_style(style):
    style = _integer("style", style)
    if not 0 <= style < _native.STYLE_COUNT:
        raise ValueError(f"style must be 0 ... {_native.STYLE_COUNT - 1}, not {style}")
    return style


def _check_uint8_array(name, array):
    if not isinstance(array, np.ndarray):
        raise TypeError(f"{name} must be a numpy array, not {type(array).__name__}")
    if array.dtype != np.uint8:
        raise TypeError(f"{name} must have dtype uint8, not {array.dtype}")


def _reshaped(array, shape):
    """array seen with another shape; never a copy."""
    view = array.view()
    view.shape = shape
    return view


def _row_strided(array, layout):
    """Whether array is an NV12 or NV21 frame of shape (height * 3 / 2, width) whose rows lie
    apart by a stride of their own, which the library takes as it is."""
    return (layout in ("nv12", "nv21") and array.ndim == 2 and array.strides[1] == 1
            and array.strides[0] >= array.shape[1])


def _i420_length(width, height):
    """Bytes of a packed 4:2:0 frame: chroma planes of ceil(width / 2) x ceil(height / 2)."""
    return width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2)


def _rows_packed(picture):
    """Whether the pixels of an (h, w, channels) picture lie packed within rows that lie apart by
    a positive stride of their own, as the library reads them."""
    channels = picture.shape[2]
    return (picture.strides[2] == 1 and picture.strides[1] == channels
            and picture.strides[0] >= picture.shape[1] * channels)


def _rgb_image(picture, layout):
    """The library's description of a picture whose rows are packed."""
    height, width, channels = picture.shape
    image = _native.StyRgbImage()
    image.width, image.height = width, height
    image.data, image.stride = picture.ctypes.data, picture.strides[0]
    image.format = RGB_LAYOUTS[layout]
    image.length = (height - 1) * picture.strides[0] + width * channels
    return image


def _image(array, width, height, layout):
    """The library's description of a frame that is C-contiguous or row-strided."""
    image = _native.StyImage()
    if array.flags.c_contiguous:
        status = lib.sty_image_packed(ctypes.byref(image), array.ctypes.data, array.nbytes, width,
                                      height, YUV_LAYOUTS[layout])
        if status != _native.OK:
            raise StylizeError(status, "cannot describe the frame")
        return image
    stride = array.strides[0]
    y = array.ctypes.data
    end = y + (array.shape[0] - 1) * stride + array.shape[1]
    u = v = y + height * stride
    if layout == "nv12":
        v += 1
    else:
        u += 1
    image.width, image.height, image.y, image.u, image.v = width, height, y, u, v
    image.y_stride, image.uv_stride, image.uv_pixel_stride = stride, stride, 2
    image.y_length, image.u_length, image.v_length = end - y, end - u, end - v
    return image


class Stylizer:
    """Stylizes frames of one size, keeping the memory of the previous frame that steadies video.

    Pictures of any size the library takes work, odd sides included.
    One Stylizer serves one thread at a time (calls from several threads take turns); different
    Stylizers run on different threads at the same time. A Stylizer belongs to the process that
    created it: a child made by fork (multiprocessing's default on Linux) creates its own.
    """

    def __init__(self, width: int, height: int, style: int = 0, *, steady: bool = False,
                 threads: int = 1, refine: bool = False) -> None:
        width = _integer("width", width)
        height = _integer("height", height)
        if width <= 0 or height <= 0:
            raise ValueError(f"the size must be positive, not {width}x{height}")
        self._width, self._height = width, height
        if max(width, height) > 2**31 - 1:
            # ctypes would cut such a side down to 32 bits instead of refusing it.
            raise ValueError(f"a side of {width}x{height} does not fit the library's 32 bits")
        self.style = style
        options = _native.StyOptions()
        lib.sty_options_init_sized(ctypes.byref(options), ctypes.sizeof(options))
        options.threads = _integer("threads", threads)
        if not 1 <= options.threads <= _native.MAX_THREADS:
            raise ValueError(f"threads must be 1 ... {_native.MAX_THREADS}, not {options.threads}")
        self._steady, self._refine = _flag("steady", steady), _flag("refine", refine)
        options.steady, options.refine = int(self._steady), int(self._refine)
        self._threads = options.threads
        self._lock = threading.Lock()
        self._pid = os.getpid()
        status = ctypes.c_int(_native.OK)
        self._context = lib.sty_create(width, height, ctypes.byref(options),
                                       ctypes.byref(status))
        if not self._context:
            raise StylizeError(status.value, f"cannot stylize {width}x{height} frames with "
                                             f"steady={self._steady}, threads={self._threads}, "
                                             f"refine={self._refine}")

    @property
    def width(self) -> int:
        """Columns of the frames."""
        return self._width

    @property
    def height(self) -> int:
        """Rows of the frames."""
        return self._height

    @property
    def steady(self) -> bool:
        """Whether the steady video mode is on."""
        return self._steady

    @property
    def refine(self) -> bool:
        """Whether the refined look is on."""
        return self._refine

    @property
    def threads(self) -> int:
        """Threads working on one frame."""
        return self._threads

    @property
    def style(self) -> int:
        """Colour style 0 ... 8 of the frames that process() gives no style of their own."""
        return self._style

    @style.setter
    def style(self, value: int) -> None:
        self._style = _check_style(value)

    @property
    def closed(self) -> bool:
        """Whether close() released the context."""
        return self._context is None

    def process(self, frame: NDArray[np.uint8], layout: str, *,
                out: NDArray[np.uint8] | None = None, style: int | None = None,
                copy: bool = False) -> NDArray[np.uint8]:
        """Stylizes one frame and returns the result: out when given, otherwise a new array.

        layout "i420", "yv12", "nv12" or "nv21": frame holds the packed 4:2:0 frame, flat
        (width * height + 2 * ceil(width / 2) * ceil(height / 2) bytes) or, for even sides, as the
        (height * 3 / 2, width) array OpenCV uses. The result has the frame's shape and layout;
        out=frame stylizes in place. An NV12 or NV21 frame of that 2-D shape may be a view with
        a row stride (rows cut from a wider buffer), and out too. A frame that is otherwise not
        C-contiguous is copied when copy=True and refused otherwise.

        layout "rgb", "bgr", "rgba" or "bgra": frame is a height x width x 3 (or 4) picture of
        any strides, channels in the layout's order; the library converts it to full-range BT.601
        YUV and back as the stylize tool does, and keeps its alpha. Pictures whose pixels are
        packed in rows go to the library as they are (out=frame in place); others are copied.

        style overrides the Stylizer's style for this frame. Consecutive frames share the memory
        that keeps regions and colours steady; reset() forgets it.
        """
        style = self._style if style is None else _check_style(style)
        if not isinstance(layout, str) or layout.lower() not in (*YUV_LAYOUTS, *RGB_LAYOUTS):
            raise ValueError(f"layout must be one of {', '.join((*YUV_LAYOUTS, *RGB_LAYOUTS))}, "
                             f"not {layout!r}")
        layout = layout.lower()
        _check_uint8_array("frame", frame)
        if out is not None:
            _check_uint8_array("out", out)
            if not out.flags.writeable:
                raise ValueError("out is read-only")
            if out.shape != frame.shape:
                raise ValueError(f"out has shape {out.shape}, the frame {frame.shape}")
        if layout in RGB_LAYOUTS:
            return self._process_rgb(frame, layout, out, style)
        return self._process_yuv(frame, layout, out, style, copy)

    def _process_rgb(self, frame, layout, out, style):
        shape = (self._height, self._width, len(layout))  # a channel for each letter
        if frame.shape != shape:
            raise ValueError(f"{layout.upper()} pictures of {self._width}x{self._height} must have "
                             f"shape {shape}, not {frame.shape}")
        # Pictures of other strides (a view with its channels reversed, say) go through copies.
        if not _rows_packed(frame):
            frame = np.ascontiguousarray(frame)
        if out is None:
            out = target = np.empty(shape, np.uint8)
        elif not _rows_packed(out):
            target = np.empty(shape, np.uint8)
        elif np.may_share_memory(out, frame) and not (
                out.ctypes.data == frame.ctypes.data and out.strides == frame.strides):
            raise ValueError("out overlaps the picture without being the picture itself")
        else:
            target = out
        self._run(lib.sty_process_rgb, _rgb_image(frame, layout), _rgb_image(target, layout),
                  style)
        if target is not out:
            out[...] = target
        return out

    def _process_yuv(self, frame, layout, out, style, copy):
        width, height = self._width, self._height
        shapes = [(_i420_length(width, height),)]
        if width % 2 == 0 and height % 2 == 0:
            shapes.append((height * 3 // 2, width))
        if frame.shape not in shapes:
            raise ValueError(f"{layout.upper()} frames of {width}x{height} must have shape "
                             f"{' or '.join(map(str, shapes))}, not {frame.shape}")
        if not frame.flags.c_contiguous and not _row_strided(frame, layout):
            if not copy:
                raise ValueError("the frame is not C-contiguous (only NV12 and NV21 frames may "
                                 "have a row stride); pass copy=True to have it copied")
            frame = np.ascontiguousarray(frame)
        if out is None:
            out = np.empty_like(frame)
        elif not out.flags.c_contiguous and not _row_strided(out, layout):
            raise ValueError("out is not C-contiguous (only NV12 and NV21 frames may have a row "
                             "stride)")
        elif np.may_share_memory(out, frame) and not (
                out.ctypes.data == frame.ctypes.data and out.strides == frame.strides):
            raise ValueError("out overlaps the frame without being the frame itself")
        self._run(lib.sty_process, _image(frame, width, height, layout),
                  _image(out, width, height, layout), style)
        return out

    def _run(self, process, source, target, style):
        """Stylizes the picture source describes into target's through the library's process
        (sty_process or sty_process_rgb). In place, both describe the same picture, which the
        library accepts."""
        self._check_process()
        with self._lock:
            if self._context is None:
                raise ValueError("the stylizer is closed")
            status = process(self._context, ctypes.byref(source), ctypes.byref(target), style)
        if status != _native.OK:
            raise StylizeError(status, "the library rejected the frame")

    def reset(self) -> None:
        """Forgets the previous frames: the next frame comes out as the first of a new Stylizer."""
        self._check_process()
        with self._lock:
            if self._context is None:
                raise ValueError("the stylizer is closed")
            lib.sty_reset(self._context)

    def _check_process(self):
        # A forked child has a copy of the context's memory but none of its worker threads, which
        # stayed in the parent: a frame there would wait for them for ever.
        if os.getpid() != self._pid:
            raise RuntimeError("this Stylizer belongs to the process that created it, not to a "
                               "child forked from it; create one in the child")

    def close(self) -> None:
        """Releases the library's context; a second call does nothing."""
        if os.getpid() != self._pid:
            # Only the copy is dropped, without waiting for threads that are not here (nor for a
            # lock that another thread may have held at the fork).
            self._context = None
            return
        with self._lock:
            if self._context is not None:
                lib.sty_destroy(self._context)
                self._context = None

    def __reduce__(self):
        # copy, deepcopy and pickle all come here. A copy would share the context, which closing
        # either one would free under the other.
        raise TypeError("a Stylizer cannot be copied or pickled: create another Stylizer of the "
                        "same size (in the process that uses it)")

    def __enter__(self) -> Stylizer:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __del__(self):
        # A Stylizer that failed in __init__ has no lock yet.
        if getattr(self, "_context", None) is not None:
            self.close()

    def __repr__(self):
        state = "closed" if self._context is None else f"style={self._style}"
        return (f"Stylizer({self._width}x{self._height}, {state}, steady={self._steady}, "
                f"threads={self._threads}, refine={self._refine})")
