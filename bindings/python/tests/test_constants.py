"""The package's copies of the headers' constants, the texts it shows for status codes and its
version, against the headers as the compiler reads them (tests/abi/header_constants.c)."""
import importlib.metadata
import json
import os
import subprocess

import pytest

import stylizetamro
from stylizetamro import _native

# Constants of the headers that the package has no copy of: statuses come back from the library as
# numbers with its own text, the frame API's format is not used, the version is compared below.
NOT_COPIED = ("STY_ERR_", "STY_FORMAT_I420", "STY_VERSION")


@pytest.fixture(scope="module")
def headers():
    program = os.environ.get("STY_HEADER_CONSTANTS")
    if not program:
        pytest.skip("STY_HEADER_CONSTANTS names no build of tests/abi/header_constants.c")
    return json.loads(subprocess.run([program], check=True, capture_output=True, text=True).stdout)


def test_the_copies_are_the_headers_constants(headers):
    # A constant added to a header fails this test until the package copies it or lists it above.
    expected = {name[len("STY_"):]: value for name, value in headers["constants"].items()
                if not name.startswith(NOT_COPIED)}
    copies = {name: value for name, value in vars(_native).items()
              if name.isupper() and type(value) is int}
    assert copies == expected, "copy each constant into _native.py, or add it to NOT_COPIED"


def test_status_texts_are_the_librarys_own(headers):
    for status, text in headers["status_texts"].items():
        error = stylizetamro.StylizeError(int(status), "cannot stylize")
        assert (_native.status_text(int(status)), error.reason) == (text, text)


def test_the_package_carries_the_headers_version(headers):
    constants = headers["constants"]
    version = "{STY_VERSION_MAJOR}.{STY_VERSION_MINOR}.{STY_VERSION_PATCH}".format(**constants)
    assert headers["sty_version"] == constants["STY_VERSION"]
    assert (stylizetamro.__version__, importlib.metadata.version("stylizetamro")) == (version, version)
