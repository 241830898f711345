package org.stylizetamro;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The native pipeline's scenarios through the binding, by every route a frame can take into it,
 * against the golden digests of tests/pipeline/golden.txt: each output frame must be bit-exact.
 */
class GoldenFramesTest {
  /** Frames of I420 source processed in order by one stylizer; digests are of the scenario's layout. */
  record Scenario(String name, int width, int height, boolean i420, List<byte[]> frames,
      int[] styles) {
    @Override
    public String toString() {
      return name;
    }
  }

  /** One way of handing a frame to a stylizer; returns the output as I420. */
  interface Route {
    byte[] run(Stylizer stylizer, byte[] i420, int width, int height, int style);
  }

  static final Frames.Layout PACKED_NV21 = new Frames.Layout("NV21", 0, 0, 2, true, false);
  static final Frames.Layout PADDED_NV12 = new Frames.Layout("padded NV12", 24, 8, 2, false, false);
  static final Frames.Layout PADDED_NV21 = new Frames.Layout("padded NV21", 13, 3, 2, true, false);
  static final Frames.Layout ANDROID_NV21 = new Frames.Layout("Android NV21", 64, 64, 2, true, true);
  static final Frames.Layout PADDED_I420 = new Frames.Layout("padded I420", 16, 5, 1, false, false);
  static final Frames.Layout PADDED_YV12 = new Frames.Layout("padded YV12", 7, 9, 1, true, true);
  static final Frames.Layout PACKED_I420 = new Frames.Layout("I420", 0, 0, 1, false, false);

  static Stream<Arguments> routes() {
    List<Arguments> routes = new ArrayList<>();
    routes.add(Arguments.of("packed NV21 direct buffer, in place", (Route) (s, f, w, h, style) -> {
      ByteBuffer frame = direct(Frames.i420ToNv21(f, w, h));
      s.process(Planes.nv21(frame, w, h), style);
      return Frames.nv21ToI420(bytes(frame), w, h);
    }));
    routes.add(Arguments.of("packed I420 direct buffer, in place", (Route) (s, f, w, h, style) -> {
      ByteBuffer frame = direct(f);
      s.process(Planes.i420(frame, w, h), style);
      return bytes(frame);
    }));
    routes.add(Arguments.of("NV21 byte[], in place", (Route) (s, f, w, h, style) -> {
      byte[] frame = Frames.i420ToNv21(f, w, h);
      s.processNv21(frame, style);
      return Frames.nv21ToI420(frame, w, h);
    }));
    routes.add(Arguments.of("NV21 byte[] into a longer one", (Route) (s, f, w, h, style) -> {
      byte[] input = Frames.i420ToNv21(f, w, h);
      byte[] copy = input.clone();
      byte[] output = new byte[input.length + 5];
      s.processNv21(input, output, style);
      assertArrayEquals(copy, input, "input untouched");
      assertArrayEquals(new byte[5], java.util.Arrays.copyOfRange(output, input.length,
          output.length), "bytes past the frame untouched");
      return Frames.nv21ToI420(java.util.Arrays.copyOf(output, input.length), w, h);
    }));
    Frames.Layout[][] pairs = {
        {ANDROID_NV21, ANDROID_NV21}, {PADDED_NV12, PADDED_YV12}, {PADDED_I420, ANDROID_NV21},
        {PADDED_NV21, PACKED_I420}, {PADDED_YV12, PADDED_NV12}, {PACKED_NV21, PADDED_I420}};
    for (Frames.Layout[] pair : pairs) {
      Frames.Layout in = pair[0];
      Frames.Layout out = pair[1];
      boolean inPlace = in == out;
      String name = inPlace ? in + ", in place" : in + " into " + out;
      routes.add(Arguments.of(name, (Route) (s, f, w, h, style) -> {
        Frames.Picture input = in.picture(f, w, h);
        Frames.Picture output = inPlace ? input : out.picture(new byte[f.length], w, h);
        s.process(input.planes, output.planes, style);
        if (!inPlace) {
          assertArrayEquals(f, input.i420(), "input untouched");
          input.assertOnlySamplesWritten();
        }
        output.assertOnlySamplesWritten();
        return output.i420();
      }));
    }
    return routes.stream();
  }

  private static List<Scenario> scenarios;

  static synchronized List<Scenario> scenarios() {
    if (scenarios != null) return scenarios;
    Frames.Video clip = Frames.readY4m(Frames.data("walkers_320x240.y4m"));
    byte[] photo = Frames.read(Frames.data("coffee_600x400.i420"));
    int w = clip.width();
    int h = clip.height();
    List<Scenario> list = new ArrayList<>();
    for (int style = 0; style < Stylizer.STYLE_COUNT; style++) {
      list.add(new Scenario("clip_nv21_style" + style, w, h, false, clip(clip, 0, 4, w, h),
          new int[] {style, style, style, style}));
    }
    list.add(new Scenario("clip_i420_cycling", w, h, true, clip(clip, 0, 9, w, h),
        new int[] {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    list.add(new Scenario("clip_qcif_nv21", 176, 144, false, clip(clip, 3, 5, 176, 144),
        new int[] {0, 2, 4, 6, 8}));
    list.add(new Scenario("clip_qcif_i420", 176, 144, true, clip(clip, 3, 3, 176, 144),
        new int[] {5, 5, 5}));
    list.add(new Scenario("clip_vga_nv21", 640, 480, false, clip(clip, 10, 3, 640, 480),
        new int[] {1, 1, 1}));
    list.add(new Scenario("photo_nv21_still", 600, 400, false, List.of(photo, photo, photo),
        new int[] {0, 0, 7}));
    list.add(new Scenario("photo_i420_styles", 600, 400, true, Collections.nCopies(9, photo),
        new int[] {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    byte[] noRegion = Frames.allEdges(64, 32);
    list.add(new Scenario("no_region_i420", 64, 32, true, List.of(noRegion, noRegion),
        new int[] {0, 8}));
    scenarios = list;
    return list;
  }

  private static List<byte[]> clip(Frames.Video clip, int first, int count, int width,
      int height) {
    List<byte[]> frames = new ArrayList<>();
    for (int k = first; k < first + count; k++) {
      byte[] frame = clip.frames().get(k);
      frames.add(width == clip.width() && height == clip.height()
          ? frame
          : Frames.resizeNearest(frame, clip.width(), clip.height(), width, height));
    }
    return frames;
  }

  static Stream<Arguments> cases() {
    return routes().flatMap(route -> scenarios().stream()
        .map(scenario -> Arguments.of(route.get()[0], route.get()[1], scenario)));
  }

  private static final Map<String, String> golden = Frames.golden();

  @ParameterizedTest(name = "{0}: {2}")
  @MethodSource("cases")
  void everyOutputFrameMatchesItsGoldenDigest(String routeName, Route route, Scenario scenario) {
    try (Stylizer stylizer = new Stylizer(scenario.width(), scenario.height())) {
      for (int k = 0; k < scenario.frames().size(); k++) {
        byte[] out = route.run(stylizer, scenario.frames().get(k), scenario.width(),
            scenario.height(), scenario.styles()[k]);
        byte[] layout = scenario.i420() ? out
            : Frames.i420ToNv21(out, scenario.width(), scenario.height());
        String key = scenario.name() + " " + k;
        assertNotNull(golden.get(key), "no golden digest for " + key);
        assertEquals(golden.get(key), Frames.fnv1a64(layout), key);
      }
    }
  }

  static ByteBuffer direct(byte[] bytes) {
    ByteBuffer buffer = ByteBuffer.allocateDirect(bytes.length);
    buffer.put(bytes).flip();
    return buffer;
  }

  static byte[] bytes(ByteBuffer buffer) {
    byte[] out = new byte[buffer.remaining()];
    buffer.duplicate().get(out);
    return out;
  }
}
