"""The package's type hints as a type checker sees the installed package."""
import pathlib
import subprocess
import sys

import pytest


def test_code_using_the_whole_api_passes_mypy_strict():
    pytest.importorskip("mypy", reason="needs mypy (Debian: python3-mypy)")
    usage = pathlib.Path(__file__).with_name("typed_usage.py")
    result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir=/dev/null",
                             str(usage)], capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
