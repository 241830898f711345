package org.stylizetamro;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** A stylizer's memory of earlier frames, its options, and the thread rules. */
class StylizerTest {
  static Frames.Video clip;
  static int w;
  static int h;

  @BeforeAll
  static void readClip() {
    clip = Frames.readY4m(Frames.data("walkers_320x240.y4m"));
    w = clip.width();
    h = clip.height();
  }

  /** The clip's first frames as NV21, each stylized in style 3 by the given stylizer. */
  static List<byte[]> run(Stylizer stylizer, int first, int count) {
    List<byte[]> out = new ArrayList<>();
    for (int k = first; k < first + count; k++) {
      byte[] frame = Frames.i420ToNv21(clip.frames().get(k), w, h);
      stylizer.processNv21(frame, 3);
      out.add(frame);
    }
    return out;
  }

  static List<byte[]> fresh(int first, int count) {
    try (Stylizer stylizer = new Stylizer(w, h)) {
      return run(stylizer, first, count);
    }
  }

  static void assertSameFrames(List<byte[]> expected, List<byte[]> actual) {
    assertEquals(expected.size(), actual.size());
    for (int k = 0; k < expected.size(); k++) assertArrayEquals(expected.get(k), actual.get(k), "frame " + k);
  }

  @Test
  void earlierFramesShapeTheNextAndResetForgetsThem() {
    List<byte[]> fromStart = fresh(5, 2);
    try (Stylizer stylizer = new Stylizer(w, h)) {
      run(stylizer, 0, 5);
      List<byte[]> carried = run(stylizer, 5, 2);
      // Frame 5 after frames 0 ... 4 keeps their regions, so it differs from a first frame.
      assertNotEquals(Frames.fnv1a64(fromStart.get(0)), Frames.fnv1a64(carried.get(0)));
      stylizer.reset();
      assertSameFrames(fromStart, run(stylizer, 5, 2));
    }
  }

  @Test
  void interleavedStylizersKeepTheirOwnMemory() {
    List<byte[]> a = fresh(0, 4);
    List<byte[]> b = fresh(10, 4);
    try (Stylizer first = new Stylizer(w, h); Stylizer second = new Stylizer(w, h)) {
      List<byte[]> gotA = new ArrayList<>();
      List<byte[]> gotB = new ArrayList<>();
      for (int k = 0; k < 4; k++) {
        gotA.addAll(run(first, k, 1));
        gotB.addAll(run(second, 10 + k, 1));
      }
      assertSameFrames(a, gotA);
      assertSameFrames(b, gotB);
    }
  }

  @Test
  void stylizersOnDifferentThreadsAtOnceGiveTheirSequentialFrames() throws Exception {
    int threads = 4;
    List<List<byte[]>> expected = new ArrayList<>();
    for (int t = 0; t < threads; t++) expected.add(fresh(t * 5, 5));
    ExecutorService pool = Executors.newFixedThreadPool(threads);
    try {
      List<Future<List<byte[]>>> results = new ArrayList<>();
      for (int t = 0; t < threads; t++) {
        int first = t * 5;
        results.add(pool.submit(() -> fresh(first, 5)));
      }
      for (int t = 0; t < threads; t++) assertSameFrames(expected.get(t), results.get(t).get());
    } finally {
      pool.shutdown();
    }
  }

  @Test
  void closeFromAnotherThreadWaitsForTheFrameInProgress() throws Exception {
    Stylizer stylizer = new Stylizer(w, h);
    AtomicInteger frames = new AtomicInteger();
    AtomicReference<Throwable> failure = new AtomicReference<>();
    Thread worker = new Thread(() -> {
      try {
        while (true) {
          run(stylizer, frames.get() % clip.frames().size(), 1);
          frames.incrementAndGet();
        }
      } catch (IllegalStateException closed) {
        // the way out: the stylizer was closed between two frames
      } catch (Throwable other) {
        failure.set(other);
      }
    });
    worker.start();
    long deadline = System.nanoTime() + 10_000_000_000L;
    while (frames.get() < 3 && worker.isAlive() && System.nanoTime() < deadline) Thread.sleep(1);
    assertTrue(frames.get() >= 3, "the worker stylized its first frames");
    stylizer.close();
    worker.join(10_000);
    assertTrue(!worker.isAlive(), "the worker saw the stylizer closed");
    assertNull(failure.get(), "the worker failed otherwise");
  }

  @Test
  void closeTakesEffectBeforeTheFramesQueuedBehindIt() throws Exception {
    Stylizer stylizer = new Stylizer(w, h);
    int threads = 8;
    AtomicInteger frames = new AtomicInteger();
    AtomicReference<Throwable> failure = new AtomicReference<>();
    List<Thread> workers = new ArrayList<>();
    for (int t = 0; t < threads; t++) {
      Thread worker = new Thread(() -> {
        byte[] frame = Frames.i420ToNv21(clip.frames().get(0), w, h);
        try {
          while (true) {
            stylizer.processNv21(frame, 3);
            frames.incrementAndGet();
          }
        } catch (IllegalStateException closed) {
          // the way out
        } catch (Throwable other) {
          failure.set(other);
        }
      });
      worker.start();
      workers.add(worker);
    }
    long deadline = System.nanoTime() + 10_000_000_000L;
    while (frames.get() < 4 * threads && System.nanoTime() < deadline) Thread.sleep(1);
    int before = frames.get();
    stylizer.close();
    int after = frames.get();
    for (Thread worker : workers) worker.join(10_000);
    assertNull(failure.get(), "a worker failed otherwise");
    // At most the frame in progress, and a frame each thread finished but had not counted yet.
    assertTrue(after - before <= 1 + threads,
        (after - before) + " frames were stylized while close() waited");
    for (Thread worker : workers) assertTrue(!worker.isAlive(), "a worker saw no close()");
  }

  /** Threads of this process, counted by the kernel (the library's workers are not Java threads). */
  static int processThreads() {
    String[] tasks = new File("/proc/self/task").list();
    Assumptions.assumeTrue(tasks != null, "needs /proc/self/task");
    return tasks.length;
  }

  /** Collects until every stylizer not closed is released, for at most 30 seconds. */
  static void collectStylizers() throws InterruptedException {
    long deadline = System.nanoTime() + 30_000_000_000L;
    while (Stylizer.liveContexts() > 0 && System.nanoTime() < deadline) {
      System.gc();
      Thread.sleep(10);
    }
  }

  @Test
  void theCollectorFreesStylizersNeverClosed() throws Exception {
    // Nothing holds a stylizer between tests, so what earlier tests left unclosed goes first.
    collectStylizers();
    assertEquals(0, Stylizer.liveContexts(), "stylizers left by earlier tests");
    int threads = processThreads();
    int count = 20;
    int threadsEach = 8;
    List<Stylizer> unclosed = new ArrayList<>();
    for (int k = 0; k < count; k++) {
      unclosed.add(new Stylizer(64, 32, new Stylizer.Options().threads(threadsEach)));
      unclosed.get(k).processNv21(Frames.allEdges(64, 32), 1);
    }
    assertEquals(count, Stylizer.liveContexts());
    assertTrue(processThreads() >= threads + count * (threadsEach - 1), "workers started");
    unclosed.clear();
    collectStylizers();
    assertEquals(0, Stylizer.liveContexts(), "stylizers never released");
    // Their workers ended with them; the JVM's own threads may come and go a little meanwhile.
    assertTrue(processThreads() < threads + threadsEach - 1, "workers still running");
  }

  @ParameterizedTest(name = "{0} threads")
  @ValueSource(ints = {2, 3, 4, Stylizer.MAX_THREADS})
  void moreThreadsGiveTheSameFrames(int threads) {
    List<byte[]> expected = fresh(0, 3);
    try (Stylizer s = new Stylizer(w, h, new Stylizer.Options().threads(threads))) {
      assertSameFrames(expected, run(s, 0, 3));
    }
  }

  @Test
  void steadyModeIsItsOwnOutputAndRepeatsItself() {
    Stylizer.Options options = new Stylizer.Options().steady(true);
    List<byte[]> first;
    try (Stylizer stylizer = new Stylizer(w, h, options)) {
      first = run(stylizer, 0, 6);
    }
    try (Stylizer stylizer = new Stylizer(w, h, options)) {
      assertSameFrames(first, run(stylizer, 0, 6));
    }
    // The option reaches the library: over moving video the steady frames are not the default ones.
    List<byte[]> plain = fresh(0, 6);
    boolean differs = false;
    for (int k = 0; k < first.size(); k++) differs |= !Arrays.equals(first.get(k), plain.get(k));
    assertTrue(differs, "steady output equals the default output");
  }

  @Test
  void refinedLookReachesTheLibraryAndStartsTheSameWithTheSteadyMode() {
    List<byte[]> refined;
    try (Stylizer stylizer = new Stylizer(w, h, new Stylizer.Options().refine(true))) {
      refined = run(stylizer, 0, 4);
    }
    List<byte[]> both;
    Stylizer.Options options = new Stylizer.Options().refine(true).steady(true).threads(2);
    try (Stylizer stylizer = new Stylizer(w, h, options)) {
      both = run(stylizer, 0, 4);
    }
    List<byte[]> plain = fresh(0, 1);
    assertTrue(!Arrays.equals(refined.get(0), plain.get(0)), "refined output equals the default");
    // The first frame's luma is the refined look's; the steady mode holds chroma per block.
    int luma = w * h;
    assertTrue(Arrays.equals(Arrays.copyOf(refined.get(0), luma), Arrays.copyOf(both.get(0), luma)),
        "steady changed the first refined frame's luma");
    boolean held = false;
    for (int k = 1; k < both.size(); k++) held |= !Arrays.equals(both.get(k), refined.get(k));
    assertTrue(held, "steady held nothing of the refined look");
  }
}
