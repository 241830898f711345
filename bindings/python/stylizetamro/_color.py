"""RGB and full-range YUV 4:2:0, converted the way the stylize tool converts them (libyuv's J420).

Every sum is formed in integers with the tool's rounding, so a picture converted here and one
converted by the tool are the same bytes."""
import numpy as np


def i420_length(width, height):
    """Bytes of an I420 frame: chroma planes of ceil(width / 2) x ceil(height / 2) samples."""
    return width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2)


def _channels(image, order):
    if order == "rgb":
        return image[..., 0], image[..., 1], image[..., 2]
    return image[..., 2], image[..., 1], image[..., 0]


def rgb_to_i420(image, order):
    """The I420 frame (flat) of an H x W x 3 uint8 picture whose channels come in order "rgb" or
    "bgr"."""
    height, width = image.shape[:2]
    r, g, b = (c.astype(np.int32) for c in _channels(image, order))
    frame = np.empty(i420_length(width, height), np.uint8)
    luma = width * height
    # 77 + 150 + 29 = 256: full-range luma in 8 fractional bits, rounded.
    frame[:luma] = ((77 * r + 150 * g + 29 * b + 128) >> 8).reshape(-1)

    # Chroma of each 2 x 2 block from the block's colour averaged the way the tool's SIMD does it:
    # the two rows first, then the two columns, each average rounding up. An odd last column or row
    # stands for itself twice.
    rgb = np.stack([r, g, b])
    rgb = np.pad(rgb, ((0, 0), (0, height % 2), (0, width % 2)), mode="edge")
    rgb = (rgb[:, 0::2] + rgb[:, 1::2] + 1) >> 1
    r, g, b = (rgb[:, :, 0::2] + rgb[:, :, 1::2] + 1) >> 1
    chroma = r.size
    # 0x8080 adds the offset 128 and rounds; the sums stay above -0x8080, so the shift never sees a
    # negative value.
    frame[luma:luma + chroma] = ((127 * b - 84 * g - 43 * r + 0x8080) >> 8).reshape(-1)
    frame[luma + chroma:] = ((127 * r - 107 * g - 20 * b + 0x8080) >> 8).reshape(-1)
    return frame


def i420_to_rgb(frame, width, height, order, out=None):
    """The H x W x 3 picture of a flat I420 frame, channels in order "rgb" or "bgr"; into out when
    given."""
    chroma_width, chroma_height = (width + 1) // 2, (height + 1) // 2
    luma = width * height
    chroma = chroma_width * chroma_height
    y = frame[:luma].reshape(height, width).astype(np.int32)

    def upsampled(plane):
        plane = plane.reshape(chroma_height, chroma_width).astype(np.int32)
        return plane.repeat(2, axis=0).repeat(2, axis=1)[:height, :width]

    u = upsampled(frame[luma:luma + chroma])
    v = upsampled(frame[luma + chroma:luma + 2 * chroma])
    # Luma scaled by 255 / 256 * 257 / 256 in 16.16 fixed point, then everything in 6 fractional
    # bits: 113, 22, 46 and 90 are 1.772, 0.34414, 0.71414 and 1.402 times 64. The constants remove
    # the chroma offset 128 and add the rounding 32.
    y1 = (y * 0x0101 * 16320) >> 16
    if out is None:
        out = np.empty((height, width, 3), np.uint8)
    red, green, blue = (0, 1, 2) if order == "rgb" else (2, 1, 0)
    out[..., blue] = np.clip((y1 + 113 * u - 14432) >> 6, 0, 255)
    out[..., green] = np.clip((y1 + 8736 - (22 * u + 46 * v)) >> 6, 0, 255)
    out[..., red] = np.clip((y1 + 90 * v - 11488) >> 6, 0, 255)
    return out
