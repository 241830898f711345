"""The pipeline's golden frames through the binding, in every layout and array shape."""
import numpy as np
import pytest

import stylizetamro
from conftest import CLIP_SIZE, digests, from_i420, to_i420

LAYOUTS = ["i420", "yv12", "nv12", "nv21"]


def run(frames, styles, width, height, layout, shape="flat", in_place=False):
    """Every frame through one Stylizer in the given layout; the outputs back as I420."""
    outputs = []
    with stylizetamro.Stylizer(width, height) as stylizer:
        for frame, style in zip(frames, styles):
            packed = from_i420(frame, width, height, layout)
            if shape == "opencv":
                packed = packed.reshape(height * 3 // 2, width)
            result = stylizer.process(packed, layout, style=style,
                                      out=packed if in_place else None)
            assert result.shape == packed.shape
            if in_place:
                assert result is packed
            outputs.append(to_i420(result, width, height, layout))
    return outputs


def check(outputs, expected, layout):
    """Compares with the golden digests, which are of frames in the scenario's layout."""
    frames = [from_i420(frame, *CLIP_SIZE, layout) for frame in outputs]
    assert digests(frames) == [expected[k] for k in range(len(frames))]


@pytest.fixture(scope="module")
def reference(clip, golden):
    """The binding's NV21 outputs of the clip in each style, once checked against the golden
    digests; the other layouts are compared with these bytes, which is quicker than digesting."""
    outputs = {}

    def outputs_of(style):
        if style not in outputs:
            result = run(clip[:4], [style] * 4, *CLIP_SIZE, "nv21")
            check(result, golden[f"clip_nv21_style{style}"], "nv21")
            outputs[style] = result
        return outputs[style]

    return outputs_of


@pytest.mark.parametrize("style", range(9))
@pytest.mark.parametrize("layout", LAYOUTS)
def test_clip_in_each_style_matches_the_golden_frames(clip, reference, layout, style):
    expected = reference(style)
    outputs = run(clip[:4], [style] * 4, *CLIP_SIZE, layout)
    assert all(np.array_equal(a, b) for a, b in zip(outputs, expected))


@pytest.fixture(scope="module")
def cycling(clip, golden):
    outputs = run(clip[:9], range(9), *CLIP_SIZE, "i420")
    check(outputs, golden["clip_i420_cycling"], "i420")
    return outputs


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, in_place", [("flat", False), ("flat", True), ("opencv", False),
                                             ("opencv", True)])
def test_styles_changing_from_frame_to_frame_match_the_golden_frames(clip, cycling, layout, shape,
                                                                     in_place):
    outputs = run(clip[:9], range(9), *CLIP_SIZE, layout, shape, in_place)
    assert all(np.array_equal(a, b) for a, b in zip(outputs, cycling))


def test_photo_in_every_style_matches_the_golden_frames(coffee, golden):
    outputs = run([coffee] * 9, range(9), 600, 400, "i420")
    assert digests(outputs) == [golden["photo_i420_styles"][k] for k in range(9)]


def test_a_frame_given_as_input_and_out_stays_untouched_as_input(clip):
    frame = from_i420(clip[0], *CLIP_SIZE, "nv21")
    original = frame.copy()
    out = np.zeros_like(frame)
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        assert stylizer.process(frame, "nv21", out=out) is out
    assert np.array_equal(frame, original)
    assert not np.array_equal(out, original)


def test_the_digest_is_fnv_1a_with_64_bits():
    # Published values of FNV-1a 64 for "a" and "foobar".
    assert digests([np.frombuffer(b"a", np.uint8)]) == ["af63dc4c8601ec8c"]
    assert digests([np.frombuffer(b"foobar", np.uint8)]) == ["85944171f73967e8"]
