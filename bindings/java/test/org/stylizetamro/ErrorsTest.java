package org.stylizetamro;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Every way a call can be refused: the exception, the library's reason, and nothing written. */
class ErrorsTest {
  static final int W = 64;
  static final int H = 32;
  static final int FRAME = W * H * 3 / 2;
  /** Bytes an NV21 chroma plane of the test size needs: to its last sample, not to its row's end. */
  static final int CHROMA_NEEDED = (H / 2 - 1) * W + (W / 2 - 1) * 2 + 1;

  /** A stylizer with the frame it should refuse to touch. */
  static final class Setup {
    final Stylizer stylizer = new Stylizer(W, H);
    final ByteBuffer memory = ByteBuffer.allocateDirect(2 * FRAME); // input, then output
    final ByteBuffer input = at(0);
    final ByteBuffer output = at(FRAME);
    final byte[] nv21 = Frames.allEdges(W, H);

    Setup() {
      input.put(Frames.allEdges(W, H)).flip();
    }

    ByteBuffer at(int offset) {
      ByteBuffer view = memory.duplicate();
      view.position(offset).limit(offset + FRAME);
      return view.slice();
    }

    Planes in() {
      return Planes.nv21(input, W, H);
    }

    Planes out() {
      return Planes.nv21(output, W, H);
    }
  }

  static Planes withInput(Planes p, int width, int height, int yStride, int uvStride,
      int pixelStride) {
    return new Planes(width, height, p.y, yStride, p.u, p.v, uvStride, pixelStride);
  }

  static ByteBuffer shorter(ByteBuffer b, int by) {
    ByteBuffer view = b.duplicate();
    view.limit(view.limit() - by);
    return view;
  }

  /** The chroma plane one byte short of what it needs. */
  static ByteBuffer chromaShort(ByteBuffer b) {
    ByteBuffer view = b.duplicate();
    view.limit(view.position() + CHROMA_NEEDED - 1);
    return view;
  }

  static Arguments refused(String name, int status, Consumer<Setup> call) {
    return Arguments.of(name, status, call);
  }

  static Stream<Arguments> refusals() {
    return Stream.of(
        refused("style -1", StylizerException.BAD_STYLE, s -> s.stylizer.process(s.in(), s.out(), -1)),
        refused("style 9", StylizerException.BAD_STYLE, s -> s.stylizer.process(s.in(), s.out(), 9)),
        refused("byte[] style 9", StylizerException.BAD_STYLE, s -> s.stylizer.processNv21(s.nv21, 9)),
        refused("picture of another size", StylizerException.SIZE_MISMATCH,
            s -> s.stylizer.process(withInput(s.in(), W / 2, H / 2, W, W, 2), s.out(), 0)),
        refused("luma stride shorter than a row", StylizerException.BAD_STRIDE,
            s -> s.stylizer.process(withInput(s.in(), W, H, W - 1, W, 2), s.out(), 0)),
        refused("chroma stride shorter than a row", StylizerException.BAD_STRIDE,
            s -> s.stylizer.process(withInput(s.in(), W, H, W, W - 2, 2), s.out(), 0)),
        refused("pixel stride 3", StylizerException.BAD_PIXEL_STRIDE,
            s -> s.stylizer.process(withInput(s.in(), W, H, W, 3 * W / 2, 3), s.out(), 0)),
        refused("pixel stride 0", StylizerException.BAD_PIXEL_STRIDE,
            s -> s.stylizer.process(withInput(s.in(), W, H, W, W, 0), s.out(), 0)),
        refused("luma plane one byte short", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.in();
          s.stylizer.process(new Planes(W, H, shorter(p.y, 1), W, p.u, p.v, W, 2), s.out(), 0);
        }),
        refused("U plane one byte short", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.in();
          s.stylizer.process(new Planes(W, H, p.y, W, chromaShort(p.u), p.v, W, 2), s.out(), 0);
        }),
        refused("V plane one byte short", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.in();
          s.stylizer.process(new Planes(W, H, p.y, W, p.u, chromaShort(p.v), W, 2), s.out(), 0);
        }),
        refused("output V plane one byte short", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.out();
          s.stylizer.process(s.in(), new Planes(W, H, p.y, W, p.u, chromaShort(p.v), W, 2), 0);
        }),
        refused("empty luma plane", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.in();
          s.stylizer.process(new Planes(W, H, shorter(p.y, W * H), W, p.u, p.v, W, 2), s.out(), 0);
        }),
        refused("empty output U plane", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.out();
          ByteBuffer u = p.u.duplicate();
          u.position(u.limit());
          s.stylizer.process(s.in(), new Planes(W, H, p.y, W, u, p.v, W, 2), 0);
        }),
        refused("luma plane short by its position", StylizerException.BUFFER_TOO_SMALL, s -> {
          Planes p = s.in();
          ByteBuffer y = p.y.duplicate();
          y.position(1);
          s.stylizer.process(new Planes(W, H, y, W, p.u, p.v, W, 2), s.out(), 0);
        }),
        refused("packed frame one byte short", StylizerException.BUFFER_TOO_SMALL,
            s -> s.stylizer.process(Planes.nv21(shorter(s.input, 1), W, H), s.out(), 0)),
        refused("packed frame of a quarter", StylizerException.BUFFER_TOO_SMALL,
            s -> s.stylizer.process(Planes.i420(shorter(s.input, FRAME * 3 / 4), W, H), s.out(), 0)),
        refused("byte[] one byte short", StylizerException.BUFFER_TOO_SMALL,
            s -> s.stylizer.processNv21(java.util.Arrays.copyOf(s.nv21, FRAME - 1), 0)),
        refused("byte[] output one byte short", StylizerException.BUFFER_TOO_SMALL,
            s -> s.stylizer.processNv21(s.nv21, new byte[FRAME - 1], 0)),
        refused("empty byte[]", StylizerException.BUFFER_TOO_SMALL,
            s -> s.stylizer.processNv21(new byte[0], 0)),
        refused("output overlapping the input", StylizerException.OVERLAP,
            s -> s.stylizer.process(s.in(), Planes.nv21(s.at(FRAME - 1), W, H), 0)),
        refused("output rows overlapping input rows", StylizerException.OVERLAP,
            s -> s.stylizer.process(s.in(), Planes.nv21(s.at(W), W, H), 0)));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("refusals")
  void refusedWithTheLibrarysReasonAndNothingWritten(String name, int status,
      Consumer<Setup> call) {
    Setup s = new Setup();
    byte[] input = GoldenFramesTest.bytes(s.input);
    byte[] nv21 = s.nv21.clone();
    StylizerException e = assertThrows(StylizerException.class, () -> call.accept(s));
    assertEquals(status, e.status(), e.getMessage());
    assertTrue(e.getMessage().startsWith(Stylizer.statusText(status)), e.getMessage());
    assertArrayEquals(input, GoldenFramesTest.bytes(s.input), "input untouched");
    assertArrayEquals(new byte[FRAME], GoldenFramesTest.bytes(s.output), "output untouched");
    assertArrayEquals(nv21, s.nv21, "byte[] untouched");
    // The stylizer is still good: the refused call changed nothing in it.
    s.stylizer.process(s.in(), s.out(), 0);
    s.stylizer.close();
  }

  static Stream<Arguments> badSizes() {
    return Stream.of(Arguments.of(0, 32), Arguments.of(64, 0), Arguments.of(-64, 32),
        Arguments.of(1, 4210753), Arguments.of(8192, 4116), Arguments.of(Integer.MAX_VALUE - 7, 4));
  }

  @ParameterizedTest(name = "{0} x {1}")
  @MethodSource("badSizes")
  void aSizeTheLibraryRejectsThrowsBadSize(int width, int height) {
    StylizerException e = assertThrows(StylizerException.class, () -> new Stylizer(width, height));
    assertEquals(StylizerException.BAD_SIZE, e.status(), e.getMessage());
    assertTrue(e.getMessage().startsWith(Stylizer.statusText(StylizerException.BAD_SIZE)));
  }

  static Stream<Arguments> badThreads() {
    return Stream.of(Arguments.of(-1), Arguments.of(0), Arguments.of(Stylizer.MAX_THREADS + 1),
        Arguments.of(Integer.MIN_VALUE));
  }

  @ParameterizedTest(name = "threads {0}")
  @MethodSource("badThreads")
  void threadsOutOfRangeThrowBadOptions(int threads) {
    StylizerException e = assertThrows(StylizerException.class,
        () -> new Stylizer(W, H, new Stylizer.Options().threads(threads)));
    assertEquals(StylizerException.BAD_OPTIONS, e.status(), e.getMessage());
  }

  static Stream<Arguments> closedCalls() {
    return Stream.of(
        Arguments.of("process", (Consumer<Setup>) s -> s.stylizer.process(s.in(), s.out(), 0)),
        Arguments.of("process in place", (Consumer<Setup>) s -> s.stylizer.process(s.in(), 0)),
        Arguments.of("processNv21", (Consumer<Setup>) s -> s.stylizer.processNv21(s.nv21, 0)),
        Arguments.of("reset", (Consumer<Setup>) s -> s.stylizer.reset()));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("closedCalls")
  void aClosedStylizerThrowsIllegalState(String name, Consumer<Setup> call) {
    Setup s = new Setup();
    s.stylizer.processNv21(s.nv21.clone(), 0); // the frame copy exists, and is released by close
    s.stylizer.close();
    s.stylizer.close(); // a second close does nothing
    byte[] nv21 = s.nv21.clone();
    IllegalStateException e = assertThrows(IllegalStateException.class, () -> call.accept(s));
    assertTrue(e.getMessage().contains("closed"), e.getMessage());
    assertArrayEquals(nv21, s.nv21);
  }

  static Stream<Arguments> heapPlanes() {
    ByteBuffer direct = ByteBuffer.allocateDirect(FRAME);
    ByteBuffer heap = ByteBuffer.allocate(FRAME);
    return Stream.of(
        Arguments.of("y", (Runnable) () -> new Planes(W, H, heap, W, direct, direct, W, 2)),
        Arguments.of("u", (Runnable) () -> new Planes(W, H, direct, W, heap, direct, W, 2)),
        Arguments.of("v", (Runnable) () -> new Planes(W, H, direct, W, direct, heap, W, 2)),
        Arguments.of("frame", (Runnable) () -> Planes.nv21(heap, W, H)));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("heapPlanes")
  void aHeapBufferIsRefusedWhereADirectOneIsNeeded(String plane, Runnable make) {
    IllegalArgumentException e = assertThrows(IllegalArgumentException.class, make::run);
    assertTrue(e.getMessage().startsWith(plane + " plane is a heap ByteBuffer"), e.getMessage());
  }

  @Test
  void aNullBufferIsRefused() {
    ByteBuffer direct = ByteBuffer.allocateDirect(FRAME);
    assertThrows(NullPointerException.class, () -> new Planes(W, H, direct, W, null, direct, W, 2));
    assertThrows(NullPointerException.class, () -> Planes.i420(null, W, H));
    try (Stylizer stylizer = new Stylizer(W, H)) {
      assertThrows(NullPointerException.class, () -> stylizer.processNv21(null, 0));
      assertThrows(NullPointerException.class, () -> stylizer.process(null, 0));
    }
  }

  @Test
  void aReadOnlyOutputIsRefusedAndAReadOnlyInputIsRead() {
    Setup s = new Setup();
    Planes readOnly = Planes.nv21(s.input.asReadOnlyBuffer(), W, H);
    assertThrows(IllegalArgumentException.class, () -> s.stylizer.process(readOnly, 0));
    assertThrows(IllegalArgumentException.class, () -> s.stylizer.process(s.in(), readOnly, 0));
    s.stylizer.process(readOnly, s.out(), 0);
    s.stylizer.close();
  }
}
