"""The library's context API through ctypes: records, prototypes and status texts."""
import ctypes
import os

# Copies of constants of the library's headers (tests/test_constants.py compares them).
OK = 0
STYLE_COUNT = 9
MAX_THREADS = 16
MAX_PIXELS = 33686016

LAYOUT_I420 = 0
LAYOUT_YV12 = 1
LAYOUT_NV12 = 2
LAYOUT_NV21 = 3

RGB24 = 0
BGR24 = 1
RGBA = 2
BGRA = 3
ARGB = 4
ABGR = 5


class StyOptions(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("threads", ctypes.c_int32),
        ("steady", ctypes.c_int32),
        ("refine", ctypes.c_int32),
    ]


class StyImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("y", ctypes.c_void_p),
        ("u", ctypes.c_void_p),
        ("v", ctypes.c_void_p),
        ("y_stride", ctypes.c_int32),
        ("uv_stride", ctypes.c_int32),
        ("uv_pixel_stride", ctypes.c_int32),
        ("y_length", ctypes.c_size_t),
        ("u_length", ctypes.c_size_t),
        ("v_length", ctypes.c_size_t),
    ]


class StyRgbImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("data", ctypes.c_void_p),
        ("stride", ctypes.c_int32),
        ("format", ctypes.c_int32),
        ("length", ctypes.c_size_t),
    ]


def _load():
    # The package carries its own copy of the library, next to this file.
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libstylizeTamro.so")
    # ctypes.CDLL releases the GIL for the length of every call, so stylizers on different threads
    # run at the same time.
    lib = ctypes.CDLL(path)
    ctx = ctypes.c_void_p
    image = ctypes.POINTER(StyImage)
    lib.sty_options_init_sized.argtypes = [ctypes.POINTER(StyOptions), ctypes.c_uint32]
    lib.sty_options_init_sized.restype = None
    lib.sty_image_packed.argtypes = [image, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int32,
                                     ctypes.c_int32, ctypes.c_int]
    lib.sty_image_packed.restype = ctypes.c_int
    lib.sty_create.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(StyOptions),
                               ctypes.POINTER(ctypes.c_int)]
    lib.sty_create.restype = ctx
    lib.sty_process.argtypes = [ctx, image, image, ctypes.c_int]
    lib.sty_process.restype = ctypes.c_int
    rgb_image = ctypes.POINTER(StyRgbImage)
    lib.sty_process_rgb.argtypes = [ctx, rgb_image, rgb_image, ctypes.c_int]
    lib.sty_process_rgb.restype = ctypes.c_int
    lib.sty_reset.argtypes = [ctx]
    lib.sty_reset.restype = None
    lib.sty_destroy.argtypes = [ctx]
    lib.sty_destroy.restype = None
    lib.sty_status_text.argtypes = [ctypes.c_int]
    lib.sty_status_text.restype = ctypes.c_char_p
    lib.sty_version.argtypes = []
    lib.sty_version.restype = ctypes.c_uint32
    return lib


lib = _load()


def _version_text(version):
    """STY_VERSION (major, minor and patch from bit 16, 8 and 0) as "major.minor.patch"."""
    return f"{version >> 16}.{version >> 8 & 0xFF}.{version & 0xFF}"


# The version of the library itself.
VERSION = _version_text(lib.sty_version())


def status_text(status):
    """The library's short English text for a status code."""
    return lib.sty_status_text(status).decode("ascii", "replace")
