"""The Stylizer's life: options, padding, reset, closing, errors, and several at once."""
import copy
import os
import pathlib
import pickle
import signal
import threading
import time

import numpy as np
import pytest

import stylizetamro
from conftest import CLIP_SIZE, from_i420, planes, to_i420

ERR_BAD_SIZE = -6


def stylize_all(frames, style, layout="nv21", size=CLIP_SIZE):
    with stylizetamro.Stylizer(*size, style) as stylizer:
        return [stylizer.process(from_i420(f, *size, layout), layout) for f in frames]


def resized_i420(frame, width, height, new_width, new_height):
    """The frame cut to, or extended by repeating its last column and row to, the new size."""
    new_planes = []
    for plane, (w, h) in zip(planes(frame, width, height),
                             [(new_width, new_height)] + [((new_width + 1) // 2,
                                                           (new_height + 1) // 2)] * 2):
        plane = np.pad(plane, ((0, max(0, h - plane.shape[0])), (0, max(0, w - plane.shape[1]))),
                       mode="edge")
        new_planes.append(plane[:h, :w].reshape(-1))
    return np.concatenate(new_planes)


def test_the_package_carries_its_library():
    assert (pathlib.Path(stylizetamro.__file__).parent / "libstylizeTamro.so").is_file()


def test_the_records_are_laid_out_as_the_library_fills_them():
    import ctypes
    from stylizetamro import _native
    options = _native.StyOptions()
    _native.lib.sty_options_init_sized(ctypes.byref(options), ctypes.sizeof(options))
    assert (options.size, options.threads, options.steady, options.refine) == (
        ctypes.sizeof(options), 1, 0, 0)
    frame = np.zeros(320 * 240 * 3 // 2, np.uint8)
    image = _native.StyImage()
    assert _native.lib.sty_image_packed(ctypes.byref(image), frame.ctypes.data, frame.nbytes, 320,
                                        240, _native.LAYOUT_NV21) == 0
    base = frame.ctypes.data
    assert (image.width, image.height, image.y, image.v - base, image.u - base) == (
        320, 240, base, 320 * 240, 320 * 240 + 1)
    assert (image.y_stride, image.uv_stride, image.uv_pixel_stride) == (320, 320, 2)
    assert image.y_length >= 320 * 240 and 0 < image.u_length <= 320 * 120 - 1


@pytest.mark.parametrize("layout", ["i420", "nv12"])
@pytest.mark.parametrize("width, height", [(314, 234), (320, 238), (318, 240), (8, 4)])
def test_a_size_off_the_8x4_grid_is_the_padded_frame_cut_back(clip, layout, width, height):
    padded_size = (-(-width // 8) * 8, -(-height // 4) * 4)
    small = [resized_i420(f, *CLIP_SIZE, width, height) for f in clip[:3]]
    padded = [resized_i420(f, width, height, *padded_size) for f in small]
    with stylizetamro.Stylizer(width, height, 2) as stylizer:
        got = [to_i420(stylizer.process(from_i420(f, width, height, layout), layout), width,
                       height, layout) for f in small]
    expected = [resized_i420(to_i420(f, *padded_size, layout), *padded_size, width, height)
                for f in stylize_all(padded, 2, layout, padded_size)]
    for k, (a, b) in enumerate(zip(got, expected)):
        assert np.array_equal(a, b), f"frame {k}"


def test_reset_makes_the_next_frame_a_first_frame(clip):
    first = stylize_all(clip[5:6], 4)[0]
    with stylizetamro.Stylizer(*CLIP_SIZE, 4) as stylizer:
        for frame in clip[:5]:
            stylizer.process(from_i420(frame, *CLIP_SIZE, "nv21"), "nv21")
        # The memory of earlier frames shows, so the comparison below means something.
        assert not np.array_equal(stylizer.process(from_i420(clip[5], *CLIP_SIZE, "nv21"),
                                                   "nv21"), first)
        stylizer.reset()
        assert np.array_equal(stylizer.process(from_i420(clip[5], *CLIP_SIZE, "nv21"), "nv21"),
                              first)


def test_two_stylizers_interleaved_each_keep_their_own_memory(clip):
    alone = {style: stylize_all(clip[:6], style) for style in (1, 5)}
    with stylizetamro.Stylizer(*CLIP_SIZE, 1) as a, stylizetamro.Stylizer(*CLIP_SIZE, 5) as b:
        for k, frame in enumerate(clip[:6]):
            for stylizer in (a, b):
                out = stylizer.process(from_i420(frame, *CLIP_SIZE, "nv21"), "nv21")
                assert np.array_equal(out, alone[stylizer.style][k]), f"frame {k}"


def test_stylizers_on_threads_of_their_own_give_what_each_gives_alone(clip):
    styles = [0, 3, 3, 7, 8, 2]
    alone = {style: stylize_all(clip[:8], style) for style in set(styles)}
    results = [None] * len(styles)
    start = threading.Barrier(len(styles))

    def work(index):
        with stylizetamro.Stylizer(*CLIP_SIZE, styles[index]) as stylizer:
            start.wait()
            results[index] = [stylizer.process(from_i420(f, *CLIP_SIZE, "nv21"), "nv21")
                              for f in clip[:8]]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(styles))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for style, outputs in zip(styles, results):
        assert outputs is not None
        assert all(np.array_equal(a, b) for a, b in zip(outputs, alone[style]))


def test_one_stylizer_shared_by_threads_takes_one_frame_at_a_time(clip):
    # A frame given again and again comes out the same each time, so every call must give what
    # one thread alone gets; calls running into each other in the library's buffers would not.
    frame = from_i420(clip[0], *CLIP_SIZE, "nv21")
    with stylizetamro.Stylizer(*CLIP_SIZE) as alone:
        expected = alone.process(frame, "nv21")
        assert np.array_equal(alone.process(frame, "nv21"), expected)
    outputs = []
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        def work():
            for _ in range(6):
                outputs.append(stylizer.process(frame, "nv21"))

        threads = [threading.Thread(target=work) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert len(outputs) == 48
    assert all(np.array_equal(output, expected) for output in outputs)


@pytest.mark.parametrize("steady", [False, True])
@pytest.mark.parametrize("threads", [2, 5, 16])
def test_threads_share_out_a_frame_without_changing_a_byte(clip, steady, threads):
    def outputs(count):
        with stylizetamro.Stylizer(*CLIP_SIZE, 3, steady=steady, threads=count) as stylizer:
            assert (stylizer.steady, stylizer.threads) == (steady, count)
            return [stylizer.process(from_i420(f, *CLIP_SIZE, "nv21"), "nv21") for f in clip[:4]]

    assert all(np.array_equal(a, b) for a, b in zip(outputs(threads), outputs(1)))


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="needs Linux's /proc")
@pytest.mark.parametrize("threads", [1, 2, 16])
def test_threads_reach_the_library_and_close_takes_them_down(threads):
    def running():
        return len(os.listdir("/proc/self/task"))

    before = running()
    stylizer = stylizetamro.Stylizer(*CLIP_SIZE, threads=threads)
    # One thread needs no helpers; more start some (the calling thread may be one of them).
    started = running() - before
    assert started == 0 if threads == 1 else threads - 1 <= started <= threads
    stylizer.close()
    assert running() == before


def test_the_steady_mode_starts_as_the_default_and_then_holds_what_it_showed(clip):
    frames = [from_i420(f, *CLIP_SIZE, "nv21") for f in clip[:8]]
    default = stylize_all(clip[:8], 2)
    with stylizetamro.Stylizer(*CLIP_SIZE, 2, steady=True) as steady:
        assert steady.steady
        outputs = [steady.process(f, "nv21") for f in frames]
        steady.reset()
        again = steady.process(frames[0], "nv21")
    assert np.array_equal(outputs[0], default[0]) and np.array_equal(again, default[0])
    assert any(not np.array_equal(a, b) for a, b in zip(outputs[1:], default[1:]))


def test_the_refined_look_reaches_the_library_and_combines_with_the_steady_mode(clip):
    frames = [from_i420(f, *CLIP_SIZE, "nv21") for f in clip[:4]]
    default = stylize_all(clip[:4], 2)
    with stylizetamro.Stylizer(*CLIP_SIZE, 2, refine=True) as refined, \
            stylizetamro.Stylizer(*CLIP_SIZE, 2, refine=True, steady=True, threads=2) as both:
        assert (refined.refine, refined.steady, both.refine, both.steady) == (True, False, True, True)
        assert "refine=True" in repr(refined)
        looks = [refined.process(f, "nv21") for f in frames]
        held = [both.process(f, "nv21") for f in frames]
    luma = CLIP_SIZE[0] * CLIP_SIZE[1]
    assert not np.array_equal(looks[0], default[0])
    assert np.array_equal(held[0][:luma], looks[0][:luma])  # the chroma is held per block
    assert any(not np.array_equal(a, b) for a, b in zip(held[1:], looks[1:]))


@pytest.mark.parametrize("args, kwargs, error, text", [
    ((0, 240), {}, ValueError, "positive"),
    ((320, -4), {}, ValueError, "positive"),
    ((320.0, 240), {}, TypeError, "width must be an integer"),
    ((2**32 + 320, 240), {}, ValueError, "32 bits"),
    ((320, 2**31), {}, ValueError, "32 bits"),
    ((320, 240, 9), {}, ValueError, "style must be 0 ... 8"),
    ((320, 240, -1), {}, ValueError, "style must be 0 ... 8"),
    ((320, 240, "3"), {}, TypeError, "style must be an integer"),
    ((320, 240), {"threads": 1.5}, TypeError, "threads must be an integer"),
    ((320, 240), {"threads": 0}, ValueError, r"threads must be 1 \.\.\. 16"),
    ((320, 240), {"threads": 17}, ValueError, r"threads must be 1 \.\.\. 16"),
    # bool() of each would be True (or False for None): only booleans say what they mean.
    ((320, 240), {"steady": "no"}, TypeError, "steady must be True or False, not str"),
    ((320, 240), {"steady": None}, TypeError, "steady must be True or False, not NoneType"),
    ((320, 240), {"refine": 2}, TypeError, "refine must be True or False, not int"),
    ((320, 240), {"refine": "yes"}, TypeError, "refine must be True or False, not str"),
])
def test_bad_arguments_to_the_constructor_are_refused(args, kwargs, error, text):
    with pytest.raises(error, match=text):
        stylizetamro.Stylizer(*args, **kwargs)


def test_numpy_booleans_are_booleans_for_the_modes():
    with stylizetamro.Stylizer(8, 4, steady=np.True_, refine=np.bool_(False)) as stylizer:
        assert (stylizer.steady, stylizer.refine) == (True, False)
        assert type(stylizer.steady) is bool


@pytest.mark.parametrize("width, height", [(8192, 8192), (5800, 5805)])
def test_what_the_library_refuses_is_a_stylize_error_with_its_reason(width, height):
    # 5800 x 5805 is within the pixel limit, but not once padded to 5800 x 5808.
    with pytest.raises(stylizetamro.StylizeError) as caught:
        stylizetamro.Stylizer(width, height)
    error = caught.value
    assert error.status == ERR_BAD_SIZE
    assert f"{width}x{height}" in str(error) and f"{error.reason} (status -6)" in str(error)
    assert "size" in error.reason
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), copy.status, str(copy)) == (type(error), error.status, str(error))


NV21 = np.zeros(320 * 240 * 3 // 2, np.uint8)
RGB = np.zeros((240, 320, 3), np.uint8)


@pytest.mark.parametrize("frame, layout, kwargs, error, text", [
    (NV21.astype(np.uint16), "nv21", {}, TypeError, "dtype uint8"),
    (NV21.astype(np.float32), "nv21", {}, TypeError, "dtype uint8"),
    (NV21.tolist(), "nv21", {}, TypeError, "numpy array"),
    (NV21[:-1], "nv21", {}, ValueError,
     r"^NV21 frames of 320x240 must have shape \(115200,\) or \(360, 320\)"),
    (NV21[:-1], "yv12", {}, ValueError, "^YV12 frames of 320x240 must have shape"),
    (NV21.reshape(240, 480), "i420", {}, ValueError, "must have shape"),
    (RGB, "nv21", {}, ValueError, "must have shape"),
    (NV21, "rgb", {}, ValueError, r"must have shape \(240, 320, 3\)"),
    (RGB[:, :, :2], "bgr", {}, ValueError,
     r"^BGR pictures of 320x240 must have shape \(240, 320, 3\), not \(240, 320, 2\)"),
    (RGB[:120], "rgb", {}, ValueError, "must have shape"),
    (RGB, "rgba", {}, ValueError, r"^RGBA pictures of 320x240 must have shape \(240, 320, 4\)"),
    (NV21, "yuyv", {}, ValueError, "layout must be one of"),
    (NV21, None, {}, ValueError, "layout must be one of"),
    (np.zeros((360, 640), np.uint8)[:, ::2], "nv21", {}, ValueError, "copy=True"),
    (np.zeros((360, 384), np.uint8)[:, :320], "i420", {}, ValueError, "copy=True"),
    (np.zeros((360, 384), np.uint8)[:, :320], "yv12", {}, ValueError, "copy=True"),
    (NV21, "nv21", {"style": 9}, ValueError, "style must be 0 ... 8"),
    (NV21, "nv21", {"out": NV21[:-2]}, ValueError, "out has shape"),
    (NV21, "nv21", {"out": NV21.astype(np.int8)}, TypeError, "out must have dtype uint8"),
    (NV21, "nv21", {"out": np.zeros(115200 * 2, np.uint8)[::2]}, ValueError,
     "out is not C-contiguous"),
    (RGB, "rgb", {"out": RGB.reshape(320, 240, 3)}, ValueError, "out has shape"),
])
def test_bad_frames_are_refused_with_the_reason(frame, layout, kwargs, error, text):
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        with pytest.raises(error, match=text):
            stylizer.process(frame, layout, **kwargs)


def test_read_only_and_partly_overlapping_outputs_are_refused():
    frame = np.zeros(320 * 240 * 3 // 2 + 8, np.uint8)
    read_only = frame[:-8].copy()
    read_only.flags.writeable = False
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        with pytest.raises(ValueError, match="read-only"):
            stylizer.process(frame[:-8], "nv21", out=read_only)
        with pytest.raises(ValueError, match="overlaps"):
            stylizer.process(frame[:-8], "nv21", out=frame[8:])
        # A read-only input is fine: it is only read.
        stylizer.process(read_only, "nv21")


def test_a_non_contiguous_frame_is_copied_when_asked(clip):
    frame = from_i420(clip[0], *CLIP_SIZE, "nv12").reshape(360, 320)
    wide = np.zeros((360, 640), np.uint8)
    wide[:, ::2] = frame
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        got = stylizer.process(wide[:, ::2], "nv12", copy=True)
        stylizer.reset()
        assert np.array_equal(got, stylizer.process(frame, "nv12"))


@pytest.mark.parametrize("layout", ["nv12", "nv21"])
@pytest.mark.parametrize("width, height", [(320, 240), (314, 234)])
@pytest.mark.parametrize("in_place", [False, True])
def test_nv_frames_with_a_row_stride_are_taken_as_they_are(clip, layout, width, height,
                                                          in_place):
    # Rows cut from buffers wider than the frame, as cameras hand them over; the margins stay.
    with stylizetamro.Stylizer(width, height, 6) as stylizer:
        frames = [from_i420(resized_i420(f, *CLIP_SIZE, width, height), width, height, layout)
                  .reshape(-1, width) for f in clip[:3]]
        expected = [stylizer.process(f, layout) for f in frames]
        stylizer.reset()
        for frame, want in zip(frames, expected):
            wide = np.full((frame.shape[0], width + 40), 7, np.uint8)
            wide[:, 16:16 + width] = frame
            view = wide[:, 16:16 + width]
            target = view if in_place else np.full_like(wide, 9)[:, 16:16 + width]
            result = stylizer.process(view, layout, out=target)
            assert result is target and np.array_equal(result, want)
            assert (wide[:, :16] == 7).all() and (wide[:, 16 + width:] == 7).all()
            assert (target.base[:, :16] == (7 if in_place else 9)).all()


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs fork")
def test_a_forked_child_is_told_to_create_its_own_stylizer():
    frame = np.zeros(320 * 240 * 3 // 2, np.uint8)
    with stylizetamro.Stylizer(*CLIP_SIZE, threads=4) as stylizer:
        stylizer.process(frame, "nv21")
        child = os.fork()
        if child == 0:
            # In the child: report through the exit status, and never return into pytest.
            code = 1
            try:
                stylizer.process(frame, "nv21")
            except RuntimeError as error:
                code = 0 if "create one in the child" in str(error) else 2
            try:
                stylizer.reset()
                code = 3
            except RuntimeError:
                pass
            stylizer.close()
            with stylizetamro.Stylizer(*CLIP_SIZE, threads=4) as own:
                own.process(frame, "nv21")
            os._exit(code)
        for _ in range(600):  # a child stuck waiting for threads fails the test within a minute
            done, status = os.waitpid(child, os.WNOHANG)
            if done:
                break
            time.sleep(0.1)
        else:
            os.kill(child, signal.SIGKILL)
            os.waitpid(child, 0)
            pytest.fail("the forked child hung")
        assert os.waitstatus_to_exitcode(status) == 0
        # The parent's Stylizer is untouched by the child's close().
        stylizer.process(frame, "nv21")


def test_a_closed_stylizer_refuses_work_and_closes_again_quietly():
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        assert not stylizer.closed
    assert stylizer.closed
    stylizer.close()
    with pytest.raises(ValueError, match="closed"):
        stylizer.process(NV21, "nv21")
    with pytest.raises(ValueError, match="closed"):
        stylizer.reset()
    assert "closed" in repr(stylizer)


@pytest.mark.parametrize("duplicate", [copy.copy, copy.deepcopy, pickle.dumps],
                         ids=["copy", "deepcopy", "pickle"])
def test_a_stylizer_cannot_be_copied_and_stays_its_own(clip, duplicate):
    # A copy would share the library's context, which the first close() would free under the
    # other: a use after free, then a double free.
    frame = from_i420(clip[0], *CLIP_SIZE, "nv21")
    with stylizetamro.Stylizer(*CLIP_SIZE) as stylizer:
        expected = stylizer.process(frame, "nv21")
        stylizer.reset()
        with pytest.raises(TypeError, match="cannot be copied"):
            duplicate(stylizer)
        assert np.array_equal(stylizer.process(frame, "nv21"), expected)


def clip_picture(frame):
    """An RGB picture made of the clip's luma, each channel seen another way round."""
    y = planes(frame, *CLIP_SIZE)[0]
    return np.ascontiguousarray(np.stack([y, y[::-1], y[:, ::-1]], axis=-1))


def test_rgb_in_place_into_out_and_through_views(clip):
    picture = clip_picture(clip[0])
    with stylizetamro.Stylizer(*CLIP_SIZE, 5) as stylizer:
        def first_frame(frame, out=None):
            stylizer.reset()
            result = stylizer.process(frame, "rgb", out=out)
            assert out is None or result is out
            return result

        expected = first_frame(picture)
        outputs = {"into out": first_frame(picture, np.zeros_like(picture))}
        in_place = picture.copy()
        outputs["in place"] = first_frame(in_place, in_place)
        # Rows cut from a wider picture go as they are; the margins stay untouched.
        wide = np.full((240, 336, 3), 7, np.uint8)
        wide[:, 8:328] = picture
        outputs["rows of a wider picture, in place"] = first_frame(wide[:, 8:328], wide[:, 8:328])
        assert (wide[:, :8] == 7).all() and (wide[:, 328:] == 7).all()
        # Pixels that are not packed go through copies, out too.
        spaced = np.zeros((240, 640, 3), np.uint8)
        spaced[:, ::2] = picture
        outputs["spaced pixels"] = first_frame(spaced[:, ::2], np.zeros_like(spaced)[:, ::2])
        for name, output in outputs.items():
            assert np.array_equal(output, expected), name
        with pytest.raises(ValueError, match="overlaps"):
            stylizer.process(wide[:, :320], "rgb", out=wide[:, 8:328])
