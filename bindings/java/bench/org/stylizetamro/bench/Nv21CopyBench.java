package org.stylizetamro.bench;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.stylizetamro.Planes;
import org.stylizetamro.Stylizer;

/**
 * What the native copy of processNv21 costs: the same clip, scaled to the given size, through a
 * packed NV21 byte[] and through direct buffers (no copy), frame by frame on two stylizers in
 * turn, so that both see the same machine at the same moment. Prints the medians.
 *
 * <p>java -Djava.library.path=BUILD -cp BUILD/bindings/java/stylizeTamro.jar:BUILD/bindings/java/
 * stylize_java_bench.jar org.stylizetamro.bench.Nv21CopyBench tests/data/walkers_320x240.y4m 1280x720
 */
public final class Nv21CopyBench {
  public static void main(String[] args) throws IOException {
    String[] size = args[1].split("x");
    int w = Integer.parseInt(size[0]);
    int h = Integer.parseInt(size[1]);
    List<byte[]> clip = nv21Clip(Files.readAllBytes(Paths.get(args[0])), w, h);
    int frames = 600;
    double[] direct = new double[frames];
    double[] array = new double[frames];
    ByteBuffer in = ByteBuffer.allocateDirect(w * h * 3 / 2);
    ByteBuffer out = ByteBuffer.allocateDirect(w * h * 3 / 2);
    byte[] outArray = new byte[w * h * 3 / 2];
    try (Stylizer a = new Stylizer(w, h); Stylizer b = new Stylizer(w, h)) {
      Planes input = Planes.nv21(in, w, h);
      Planes output = Planes.nv21(out, w, h);
      for (int k = 0; k < frames; k++) {
        // The clip forward and back, as video goes on: each frame follows its neighbour.
        int period = 2 * clip.size() - 2;
        byte[] frame = clip.get(Math.min(k % period, period - k % period));
        in.clear();
        in.put(frame).flip();
        long t0 = System.nanoTime();
        a.process(input, output, 3);
        long t1 = System.nanoTime();
        b.processNv21(frame, outArray, 3);
        long t2 = System.nanoTime();
        direct[k] = (t1 - t0) / 1e6;
        array[k] = (t2 - t1) / 1e6;
      }
    }
    double d = median(direct);
    double c = median(array);
    System.out.printf("%dx%d: direct buffers %.3f ms, byte[] %.3f ms, copy %.3f ms (%.1f %%)%n",
        w, h, d, c, c - d, 100 * (c - d) / d);
  }

  private static double median(double[] values) {
    double[] sorted = values.clone();
    Arrays.sort(sorted);
    return sorted[sorted.length / 2];
  }

  /** Every frame of a 4:2:0 Y4M clip, scaled to w x h by nearest sample, as NV21. */
  private static List<byte[]> nv21Clip(byte[] y4m, int w, int h) {
    int pos = 0;
    while (y4m[pos] != '\n') pos++;
    String header = new String(y4m, 0, pos, java.nio.charset.StandardCharsets.US_ASCII);
    int sw = 0;
    int sh = 0;
    for (String field : header.split(" ")) {
      if (field.startsWith("W")) sw = Integer.parseInt(field.substring(1));
      if (field.startsWith("H")) sh = Integer.parseInt(field.substring(1));
    }
    int sn = sw * sh;
    int n = w * h;
    List<byte[]> frames = new ArrayList<>();
    pos++;
    while (pos < y4m.length) {
      while (y4m[pos] != '\n') pos++;
      int src = pos + 1;
      if (src + sn * 3 / 2 > y4m.length) break;
      byte[] nv21 = new byte[n * 3 / 2];
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) nv21[y * w + x] = y4m[src + (y * sh / h) * sw + x * sw / w];
      }
      for (int y = 0; y < h / 2; y++) {
        for (int x = 0; x < w / 2; x++) {
          int s = (y * sh / h) * (sw / 2) + x * sw / w;
          nv21[n + y * w + 2 * x] = y4m[src + sn + sn / 4 + s];
          nv21[n + y * w + 2 * x + 1] = y4m[src + sn + s];
        }
      }
      frames.add(nv21);
      pos = src + sn * 3 / 2;
    }
    return frames;
  }
}
