"""RGB and full-range YUV 4:2:0, converted the way the stylize tool converts them (libyuv's J420).

Every sum is formed in integers with the tool's rounding, so a picture converted here and one
converted by the tool are the same bytes. The sums are arranged to stay within 16 bits, which
halves numpy's memory traffic against 32-bit arithmetic."""
import numpy as np

# Luma in 6 fractional bits as libyuv forms it, (y * 0x0101 * 16320) >> 16, a hair under y * 64;
# at most 16319.
_LUMA_TERM = ((np.arange(256, dtype=np.int64) * 0x0101 * 16320) >> 16).astype(np.int16)


def i420_length(width, height):
    """Bytes of an I420 frame: chroma planes of ceil(width / 2) x ceil(height / 2) samples."""
    return width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2)


def _channels(image, order):
    if order == "rgb":
        return image[..., 0], image[..., 1], image[..., 2]
    return image[..., 2], image[..., 1], image[..., 0]


def _average_up(a, b):
    """(a + b + 1) >> 1 of two uint8 arrays without leaving 8 bits: a + b is
    2 (a & b) + (a ^ b)."""
    return (a | b) - ((a ^ b) >> 1)


def _weighted(terms, start):
    """start + the sum of weight * channel over (channel, weight) in unsigned 16 bits, the first
    weight positive."""
    total = np.multiply(terms[0][0], np.uint16(terms[0][1]), dtype=np.uint16)
    total += np.uint16(start)
    for channel, weight in terms[1:]:
        if weight > 0:
            total += np.multiply(channel, np.uint16(weight), dtype=np.uint16)
        else:
            total -= np.multiply(channel, np.uint16(-weight), dtype=np.uint16)
    return total


def rgb_to_i420(image, order):
    """The I420 frame (flat) of an H x W x 3 uint8 picture whose channels come in order "rgb" or
    "bgr"."""
    height, width = image.shape[:2]
    r, g, b = _channels(image, order)
    frame = np.empty(i420_length(width, height), np.uint8)
    luma = width * height
    # 77 + 150 + 29 = 256: full-range luma in 8 fractional bits, rounded; at most 65408.
    y = _weighted([(r, 77), (g, 150), (b, 29)], 128)
    frame[:luma] = (y >> np.uint16(8)).reshape(-1)

    # Chroma of each 2 x 2 block from the block's colour averaged the way the tool's SIMD does it:
    # the two rows first, then the two columns, each average rounding up. An odd last column or row
    # stands for itself twice.
    def block_average(channel):
        if width % 2 or height % 2:
            channel = np.pad(channel, ((0, height % 2), (0, width % 2)), mode="edge")
        rows = _average_up(channel[0::2], channel[1::2])
        return _average_up(rows[:, 0::2], rows[:, 1::2])

    r, g, b = block_average(r), block_average(g), block_average(b)
    chroma = r.size
    # 0x8080 adds the offset 128 and rounds. Added before the negative terms, it keeps every
    # partial sum within 511 ... 65281, so unsigned 16 bits never wrap.
    u = _weighted([(b, 127), (g, -84), (r, -43)], 0x8080)
    v = _weighted([(r, 127), (g, -107), (b, -20)], 0x8080)
    frame[luma:luma + chroma] = (u >> np.uint16(8)).reshape(-1)
    frame[luma + chroma:] = (v >> np.uint16(8)).reshape(-1)
    return frame


def i420_to_rgb(frame, width, height, order, out=None):
    """The H x W x 3 picture of a flat I420 frame, channels in order "rgb" or "bgr"; into out when
    given."""
    chroma_width, chroma_height = (width + 1) // 2, (height + 1) // 2
    luma = width * height
    chroma = chroma_width * chroma_height
    # Luma rounded up to whole 2 x 2 blocks, so that each chroma row adds to its two luma rows by
    # broadcasting, with whole rows in numpy's inner loop.
    y = frame[:luma].reshape(height, width)
    if width % 2 or height % 2:
        y = np.pad(y, ((0, height % 2), (0, width % 2)), mode="edge")
    y = np.take(_LUMA_TERM, y).reshape(chroma_height, 2, 2 * chroma_width)

    def doubled(plane):
        plane = plane.reshape(chroma_height, 1, chroma_width).astype(np.int16)
        return plane.repeat(2, axis=2)

    u = doubled(frame[luma:luma + chroma])
    v = doubled(frame[luma + chroma:luma + 2 * chroma])
    # Everything in 6 fractional bits: 113, 22, 46 and 90 are 1.772, 0.34414, 0.71414 and 1.402
    # times 64; the constants remove the chroma offset 128 and add the rounding 32. Each sum stays
    # within -14432 ... 30702: signed 16 bits suffice.
    blue = y + (u * np.int16(113) - np.int16(14432))
    green = y + (np.int16(8736) - u * np.int16(22) - v * np.int16(46))
    red = y + (v * np.int16(90) - np.int16(11488))
    if out is None:
        out = np.empty((height, width, 3), np.uint8)
    indices = (0, 1, 2) if order == "rgb" else (2, 1, 0)
    for index, channel in zip(indices, (red, green, blue)):
        channel >>= np.int16(6)
        np.clip(channel, 0, 255, out=channel)
        out[..., index] = channel.reshape(2 * chroma_height, 2 * chroma_width)[:height, :width]
    return out
