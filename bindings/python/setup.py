"""Puts libstylizeTamro.so inside the package: the file named by STYLIZETAMRO_LIBRARY, or else one
built here with CMake from the repository this folder belongs to. The package's version is the
version of the library it carries."""
import ctypes
import os
import shutil
import subprocess

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

try:
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:  # setuptools before 70.1
    from wheel.bdist_wheel import bdist_wheel

LIBRARY = "libstylizeTamro.so"
HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", ".."))


def built_library():
    """Builds the shared library alone (no tests, tool or other bindings) under build/native."""
    if not os.path.isfile(os.path.join(REPOSITORY, "include", "stylizeTamro", "context.h")):
        raise RuntimeError(f"no libstylizeTamro sources at {REPOSITORY}: set STYLIZETAMRO_LIBRARY "
                           f"to the path of a built {LIBRARY}")
    build = os.path.join(HERE, "build", "native")
    subprocess.check_call(["cmake", "-S", REPOSITORY, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                           "-DSTY_BUILD_TESTS=OFF", "-DSTY_BUILD_TOOLS=OFF",
                           "-DSTY_BUILD_PYTHON=OFF", "-DSTY_BUILD_GSTREAMER=OFF",
                           "-DSTY_BUILD_JAVA=OFF"])
    subprocess.check_call(["cmake", "--build", build, "--target", "stylize", "--parallel",
                           os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))])
    return os.path.join(build, LIBRARY)


def caller_path(path):
    """A path given in the environment, relative ones taken from the directory pip was started in:
    pip runs this file in its own folder, but leaves the shell's PWD as it was."""
    return os.path.join(os.environ.get("PWD") or os.getcwd(), path)


def carried_library():
    """The library the package carries: STYLIZETAMRO_LIBRARY's, or else one built here."""
    given = os.environ.get("STYLIZETAMRO_LIBRARY")
    library = caller_path(given) if given else built_library()
    if not os.path.isfile(library):
        raise RuntimeError(f"STYLIZETAMRO_LIBRARY names {library}, which is not a file")
    return library


def library_version(library):
    """major.minor.patch of the library's own sty_version()."""
    try:
        sty_version = ctypes.CDLL(library).sty_version
    except AttributeError:
        raise RuntimeError(f"{library} has no sty_version: a library older than 1.1") from None
    sty_version.restype = ctypes.c_uint32
    version = sty_version()
    return f"{version >> 16}.{version >> 8 & 0xFF}.{version & 0xFF}"


CARRIED_LIBRARY = carried_library()


class BuildPyWithLibrary(build_py):
    def run(self):
        super().run()
        shutil.copy(CARRIED_LIBRARY, os.path.join(self.build_lib, "stylizetamro", LIBRARY))


class NativeDistribution(Distribution):
    """The wheel carries a native library, so it is tagged for this platform."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    """Tagged py3-none-<platform>: the package loads its library through ctypes and has no extension
    module, so any Python 3 on this platform takes the wheel."""

    def get_tag(self):
        return ("py3", "none") + tuple(super().get_tag()[2:])


setup(version=library_version(CARRIED_LIBRARY),
      cmdclass={"build_py": BuildPyWithLibrary, "bdist_wheel": PlatformWheel},
      distclass=NativeDistribution)
