package org.stylizetamro;

import java.nio.ByteBuffer;

/**
 * One YUV 4:2:0 picture as three planes in direct {@link ByteBuffer}s, as an Android {@code Image}
 * of format {@code YUV_420_888} hands them out: each plane's bytes start at its buffer's position
 * and end at its limit.
 *
 * <p>Chroma sample {@code i} of chroma row {@code r} is at {@code r * uvRowStride + i *
 * uvPixelStride} in both the U and the V buffer. A pixel stride of 1 describes I420 and YV12, a
 * pixel stride of 2 NV12 and NV21 (U and V interleaved, each buffer starting at its own first
 * sample). Nothing is copied: the stylizer reads and writes these buffers where they are.
 */
public final class Planes {
  public final int width;
  public final int height;
  public final ByteBuffer y;
  public final int yRowStride;
  public final ByteBuffer u;
  public final ByteBuffer v;
  public final int uvRowStride;
  public final int uvPixelStride;

  /**
   * Describes a picture of {@code width} x {@code height} luma samples.
   *
   * @throws NullPointerException if a buffer is null
   * @throws IllegalArgumentException if a buffer is not direct: native code cannot reach the bytes
   *     of a heap buffer without copying them
   */
  public Planes(int width, int height, ByteBuffer y, int yRowStride, ByteBuffer u, ByteBuffer v,
      int uvRowStride, int uvPixelStride) {
    this.width = width;
    this.height = height;
    this.y = direct(y, "y");
    this.yRowStride = yRowStride;
    this.u = direct(u, "u");
    this.v = direct(v, "v");
    this.uvRowStride = uvRowStride;
    this.uvPixelStride = uvPixelStride;
  }

  /**
   * The planes of a packed NV21 frame: width * height luma bytes, then ceil(height / 2) rows of
   * ceil(width / 2) V/U pairs (width * height * 3 / 2 bytes in all for even sides).
   */
  public static Planes nv21(ByteBuffer frame, int width, int height) {
    return packed(frame, width, height, true);
  }

  /**
   * The planes of a packed I420 frame: width * height luma bytes, then the U and the V plane of
   * ceil(width / 2) x ceil(height / 2) samples each.
   */
  public static Planes i420(ByteBuffer frame, int width, int height) {
    return packed(frame, width, height, false);
  }

  private static Planes packed(ByteBuffer frame, int width, int height, boolean nv21) {
    direct(frame, "frame");
    // Offsets in long: a size the library rejects must not wrap into a valid-looking slice here.
    long lumaBytes = (long) width * height;
    int chromaWidth = (int) (((long) width + 1) / 2);
    long chromaBytes = (long) chromaWidth * (((long) height + 1) / 2);
    ByteBuffer y = slice(frame, 0, lumaBytes);
    if (nv21) {
      ByteBuffer v = slice(frame, lumaBytes, 2 * chromaBytes);
      ByteBuffer u = slice(frame, lumaBytes + 1, 2 * chromaBytes - 1);
      return new Planes(width, height, y, width, u, v, 2 * chromaWidth, 2);
    }
    ByteBuffer u = slice(frame, lumaBytes, chromaBytes);
    ByteBuffer v = slice(frame, lumaBytes + chromaBytes, chromaBytes);
    return new Planes(width, height, y, width, u, v, chromaWidth, 1);
  }

  /**
   * A view of {@code length} bytes at {@code offset} from the frame's position, cut short where the
   * frame ends, so that a frame too short for its size is reported by the library, not here.
   */
  private static ByteBuffer slice(ByteBuffer frame, long offset, long length) {
    ByteBuffer view = frame.duplicate();
    long start = Math.min(frame.position() + Math.max(offset, 0), frame.limit());
    long end = Math.min(start + Math.max(length, 0), frame.limit());
    view.position((int) start);
    view.limit((int) end);
    return view.slice();
  }

  private static ByteBuffer direct(ByteBuffer buffer, String plane) {
    if (buffer == null) throw new NullPointerException(plane + " plane is null");
    if (!buffer.isDirect()) {
      throw new IllegalArgumentException(
          plane + " plane is a heap ByteBuffer; use ByteBuffer.allocateDirect or an Image's planes");
    }
    return buffer;
  }
}
