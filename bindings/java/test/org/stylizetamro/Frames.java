package org.stylizetamro;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** Test data, frame layouts and digests shared by the tests. */
final class Frames {
  private Frames() {}

  /** A 4:2:0 video: every frame as I420 bytes. */
  record Video(int width, int height, List<byte[]> frames) {}

  static Path data(String name) {
    return Paths.get(System.getProperty("stylize.data"), name);
  }

  static byte[] read(Path path) {
    try {
      return Files.readAllBytes(path);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }

  static Video readY4m(Path path) {
    byte[] bytes = read(path);
    int pos = 0;
    int end = indexOf(bytes, (byte) '\n', pos);
    String header = new String(bytes, 0, end, StandardCharsets.US_ASCII);
    int width = 0;
    int height = 0;
    for (String field : header.split(" ")) {
      if (field.startsWith("W")) width = Integer.parseInt(field.substring(1));
      if (field.startsWith("H")) height = Integer.parseInt(field.substring(1));
    }
    int frameBytes = width * height * 3 / 2;
    List<byte[]> frames = new ArrayList<>();
    pos = end + 1;
    while (pos < bytes.length) {
      end = indexOf(bytes, (byte) '\n', pos);
      if (end + 1 + frameBytes > bytes.length) break;
      byte[] frame = new byte[frameBytes];
      System.arraycopy(bytes, end + 1, frame, 0, frameBytes);
      frames.add(frame);
      pos = end + 1 + frameBytes;
    }
    return new Video(width, height, frames);
  }

  private static int indexOf(byte[] bytes, byte value, int from) {
    for (int i = from; i < bytes.length; i++) {
      if (bytes[i] == value) return i;
    }
    return bytes.length;
  }

  /** Samples in each chroma plane of a picture of width x height: odd sides round up. */
  static int chromaSamples(int width, int height) {
    return ((width + 1) / 2) * ((height + 1) / 2);
  }

  static byte[] i420ToNv21(byte[] i420, int width, int height) {
    int n = width * height;
    int q = chromaSamples(width, height);
    byte[] nv21 = new byte[n + 2 * q];
    System.arraycopy(i420, 0, nv21, 0, n);
    for (int i = 0; i < q; i++) {
      nv21[n + 2 * i] = i420[n + q + i];
      nv21[n + 2 * i + 1] = i420[n + i];
    }
    return nv21;
  }

  static byte[] nv21ToI420(byte[] nv21, int width, int height) {
    int n = width * height;
    int q = chromaSamples(width, height);
    byte[] i420 = new byte[n + 2 * q];
    System.arraycopy(nv21, 0, i420, 0, n);
    for (int i = 0; i < q; i++) {
      i420[n + q + i] = nv21[n + 2 * i];
      i420[n + i] = nv21[n + 2 * i + 1];
    }
    return i420;
  }

  /** Point-sampled scale of an I420 frame (nearest sample), as the native tests size their clips. */
  static byte[] resizeNearest(byte[] i420, int width, int height, int newWidth, int newHeight) {
    byte[] out = new byte[newWidth * newHeight * 3 / 2];
    int n = width * height;
    int dn = newWidth * newHeight;
    resizePlane(i420, 0, width, height, out, 0, newWidth, newHeight);
    resizePlane(i420, n, width / 2, height / 2, out, dn, newWidth / 2, newHeight / 2);
    resizePlane(i420, n + n / 4, width / 2, height / 2, out, dn + dn / 4, newWidth / 2,
        newHeight / 2);
    return out;
  }

  private static void resizePlane(byte[] src, int srcOffset, int sw, int sh, byte[] dst,
      int dstOffset, int dw, int dh) {
    for (int y = 0; y < dh; y++) {
      for (int x = 0; x < dw; x++) {
        dst[dstOffset + y * dw + x] = src[srcOffset + (y * sh / dh) * sw + x * sw / dw];
      }
    }
  }

  /**
   * An I420 frame cut to, or extended to, another size: each plane's samples past its last column
   * and row repeat them, as the library pads a picture off the 8 x 4 grid.
   */
  static byte[] fitted(byte[] i420, int width, int height, int newWidth, int newHeight) {
    int cw = (width + 1) / 2;
    int ch = (height + 1) / 2;
    int ncw = (newWidth + 1) / 2;
    int nch = (newHeight + 1) / 2;
    byte[] out = new byte[newWidth * newHeight + 2 * ncw * nch];
    fitPlane(i420, 0, width, height, out, 0, newWidth, newHeight);
    fitPlane(i420, width * height, cw, ch, out, newWidth * newHeight, ncw, nch);
    fitPlane(i420, width * height + cw * ch, cw, ch, out, newWidth * newHeight + ncw * nch, ncw,
        nch);
    return out;
  }

  private static void fitPlane(byte[] src, int srcOffset, int sw, int sh, byte[] dst,
      int dstOffset, int dw, int dh) {
    for (int y = 0; y < dh; y++) {
      for (int x = 0; x < dw; x++) {
        dst[dstOffset + y * dw + x] = src[srcOffset + Math.min(y, sh - 1) * sw + Math.min(x, sw - 1)];
      }
    }
  }

  /** A frame whose reduced luma is an edge at every interior pixel, so that no region forms. */
  static byte[] allEdges(int width, int height) {
    byte[] frame = new byte[width * height * 3 / 2];
    java.util.Arrays.fill(frame, (byte) 128);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        frame[y * width + x] = (byte) (40 * ((x / 2) % 3 + (y / 2) % 3));
      }
    }
    return frame;
  }

  /** 64-bit FNV-1a of the bytes as 16 hex digits, the digest of tests/pipeline/golden.txt. */
  static String fnv1a64(byte[] bytes) {
    long h = 0xcbf29ce484222325L;
    for (byte b : bytes) {
      h ^= b & 0xff;
      h *= 0x100000001b3L;
    }
    return String.format("%016x", h);
  }

  /** golden.txt as "scenario frame" to digest. */
  static Map<String, String> golden() {
    Map<String, String> golden = new HashMap<>();
    String text = new String(read(Paths.get(System.getProperty("stylize.golden"))),
        StandardCharsets.US_ASCII);
    for (String line : text.split("\n")) {
      String[] f = line.trim().split("\\s+");
      if (f.length == 3) golden.put(f[0] + " " + f[1], f[2]);
    }
    return golden;
  }

  /**
   * Where a picture's samples sit in one direct buffer, as a camera lays them out: row strides with
   * padding, chroma interleaved (pixel stride 2) or planar, V or U first, every plane ending right
   * after its last sample when {@code tight} (Android's YUV_420_888 planes do). Every byte that is
   * not a sample is filled with {@link #FILL}; {@link #assertOnlySamplesWritten} checks that it
   * stays so.
   */
  record Layout(String name, int yPadding, int uvPadding, int pixelStride, boolean vFirst,
      boolean tight) {
    static final byte FILL = (byte) 0xa5;
    static final int GUARD = 64;

    @Override
    public String toString() {
      return name;
    }

    /** Allocates the buffer for a picture of width x height and writes the I420 frame into it. */
    Picture picture(byte[] i420, int width, int height) {
      return new Picture(this, i420, width, height);
    }
  }

  /** A picture in a {@link Layout}, with its Planes. */
  static final class Picture {
    final Layout layout;
    final int width;
    final int height;
    final ByteBuffer memory;
    final Planes planes;
    private final int yStart;
    private final int uStart;
    private final int vStart;

    Picture(Layout layout, byte[] i420, int width, int height) {
      this.layout = layout;
      this.width = width;
      this.height = height;
      int cw = (width + 1) / 2;
      int ch = (height + 1) / 2;
      int ps = layout.pixelStride();
      int yStride = width + layout.yPadding();
      int uvStride = cw * ps + layout.uvPadding();
      int yBytes = layout.tight() ? (height - 1) * yStride + width : height * yStride;
      int chromaBytes = layout.tight() ? (ch - 1) * uvStride + (cw - 1) * ps + 1 : ch * uvStride;
      yStart = Layout.GUARD;
      int chromaStart = yStart + yBytes + Layout.GUARD;
      int firstStart = chromaStart;
      int secondStart = ps == 2 ? chromaStart + 1 : chromaStart + chromaBytes + Layout.GUARD;
      uStart = layout.vFirst() ? secondStart : firstStart;
      vStart = layout.vFirst() ? firstStart : secondStart;
      int total = Math.max(uStart, vStart) + chromaBytes + Layout.GUARD;
      memory = ByteBuffer.allocateDirect(total);
      for (int i = 0; i < total; i++) memory.put(i, Layout.FILL);
      for (int i = 0; i < width * height; i++) memory.put(lumaOffset(i), i420[i]);
      for (int i = 0; i < cw * ch; i++) {
        memory.put(uStart + chromaOffset(i), i420[width * height + i]);
        memory.put(vStart + chromaOffset(i), i420[width * height + cw * ch + i]);
      }
      planes = new Planes(width, height, slice(yStart, yBytes), yStride, slice(uStart, chromaBytes),
          slice(vStart, chromaBytes), uvStride, ps);
    }

    /** A view of the whole memory whose position and limit bound the plane. */
    private ByteBuffer slice(int start, int length) {
      ByteBuffer view = memory.duplicate();
      view.position(start).limit(start + length);
      return view;
    }

    private int lumaOffset(int i) {
      return yStart + (i / width) * (width + layout.yPadding()) + i % width;
    }

    private int chromaOffset(int i) {
      int cw = (width + 1) / 2;
      return (i / cw) * (cw * layout.pixelStride() + layout.uvPadding())
          + (i % cw) * layout.pixelStride();
    }

    /** The picture as a packed I420 frame. */
    byte[] i420() {
      int n = width * height;
      int q = chromaSamples(width, height);
      byte[] out = new byte[n + 2 * q];
      for (int i = 0; i < n; i++) out[i] = memory.get(lumaOffset(i));
      for (int i = 0; i < q; i++) {
        out[n + i] = memory.get(uStart + chromaOffset(i));
        out[n + q + i] = memory.get(vStart + chromaOffset(i));
      }
      return out;
    }

    /** Every byte outside the samples (row padding, gaps, guards) still holds the fill. */
    void assertOnlySamplesWritten() {
      boolean[] sample = new boolean[memory.capacity()];
      int n = width * height;
      for (int i = 0; i < n; i++) sample[lumaOffset(i)] = true;
      for (int i = 0; i < chromaSamples(width, height); i++) {
        sample[uStart + chromaOffset(i)] = true;
        sample[vStart + chromaOffset(i)] = true;
      }
      for (int i = 0; i < sample.length; i++) {
        if (!sample[i] && memory.get(i) != Layout.FILL) {
          assertEquals(Layout.FILL, memory.get(i), layout + ": byte " + i + " is not a sample");
        }
      }
    }
  }
}
