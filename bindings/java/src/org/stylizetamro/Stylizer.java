package org.stylizetamro;

import java.lang.annotation.Native;
import java.lang.ref.PhantomReference;
import java.lang.ref.ReferenceQueue;
import java.nio.ByteBuffer;
import java.util.Collections;
import java.util.HashSet;
import java.util.Set;

/**
 * Turns YUV 4:2:0 frames of one size into cartoons, frame after frame, over one native context.
 *
 * <pre>{@code
 * try (Stylizer stylizer = new Stylizer(640, 480)) {
 *   stylizer.process(cameraPlanes, outputPlanes, 3);   // out of place
 *   stylizer.processNv21(previewBytes, 3);             // a packed NV21 byte[], in place
 * }
 * }</pre>
 *
 * <p>Threads: a stylizer is used by one thread at a time and carries its own memory of the previous
 * frame; different stylizers may run on different threads at the same time. The methods of one
 * stylizer take turns, so calls from several threads never run together. {@link #close} waits for
 * a frame in progress, and the calls still waiting behind it throw instead of running.
 *
 * <p>Memory: {@link #close} releases the native memory and worker threads at once. A stylizer that
 * is never closed is released some time after the collector finds it unreachable, by a daemon
 * thread of this class; the collector runs when the Java heap fills, not the native one, so that
 * is a safety net, not a way to manage stylizers.
 *
 * <p>Errors: {@link StylizerException} for whatever the library refuses (a size, a stride, a buffer
 * too short, a style, the options), with the library's reason; {@link IllegalStateException} after
 * {@link #close}; {@link IllegalArgumentException} for a heap or read-only buffer where native code
 * must read or write directly. Nothing is written when a call throws.
 */
public final class Stylizer implements AutoCloseable {
  static {
    // The library first: Android before 6.0 does not resolve a library's dependencies by itself.
    System.loadLibrary("stylizeTamro");
    System.loadLibrary("stylizeTamro_jni");
  }

  /** Number of colour styles: a style is 0 ... STYLE_COUNT - 1. */
  @Native public static final int STYLE_COUNT = 9;

  /** Most threads a stylizer may use on one frame. */
  @Native public static final int MAX_THREADS = 16;

  /** Options of a stylizer, fixed at creation. */
  public static final class Options {
    private int threads = 1;
    private boolean steady = false;
    private boolean refine = false;

    /**
     * Threads working on one frame, 1 ... MAX_THREADS; 1, the default, starts none. Any other count,
     * 0 too, makes the constructor throw BAD_OPTIONS.
     */
    public Options threads(int threads) {
      this.threads = threads;
      return this;
    }

    /**
     * Steady video mode, which holds colours and outlines where the input is still; off, the
     * default, gives the library's exact default output.
     */
    public Options steady(boolean steady) {
      this.steady = steady;
      return this;
    }

    /**
     * The refined look: region boundaries that follow the picture instead of stair steps, and
     * outlines without specks, at several times the cost of a frame; combines with steady. Off, the
     * default, gives the library's exact default output.
     */
    public Options refine(boolean refine) {
      this.refine = refine;
      return this;
    }
  }

  /** Native memories of stylizers whose memory is not released yet; they keep their references. */
  private static final Set<Resources> LIVE = Collections.synchronizedSet(new HashSet<Resources>());
  private static final ReferenceQueue<Stylizer> UNREACHABLE = new ReferenceQueue<>();

  /**
   * The native memory of one stylizer, and the lock its calls take turns on. The collector queues
   * this reference once its stylizer is unreachable, and the reaper then releases the memory: the
   * lock makes the reaper wait for a call still running after its stylizer's last use.
   */
  private static final class Resources extends PhantomReference<Stylizer> {
    static {
      Thread reaper = new Thread(Resources::reap, "stylizeTamro reaper");
      reaper.setDaemon(true);
      reaper.start();
    }

    long context;
    long scratch; // native copy of one NV21 frame for processNv21, made on first use

    Resources(Stylizer owner, long context) {
      super(owner, UNREACHABLE);
      this.context = context;
      LIVE.add(this);
    }

    /** Releases the memory; later calls do nothing. */
    synchronized void release() {
      if (context == 0) return;
      nativeDestroy(context, scratch);
      context = 0;
      scratch = 0;
      clear();
      LIVE.remove(this);
    }

    private static void reap() {
      while (true) {
        try {
          ((Resources) UNREACHABLE.remove()).release();
        } catch (InterruptedException ignored) {
          // Nothing else to do: this daemon lives as long as the process.
        }
      }
    }
  }

  private final int width;
  private final int height;
  private final Resources resources;
  private volatile boolean closed;

  /** A stylizer with the default options. */
  public Stylizer(int width, int height) {
    this(width, height, new Options());
  }

  /**
   * A stylizer for frames of width x height, any sides of at least 1 whose size rounded up to
   * multiples of 8 x 4 has at most 33,686,016 pixels. Chroma planes have ceil(width / 2) x
   * ceil(height / 2) samples.
   *
   * @throws StylizerException BAD_SIZE, BAD_OPTIONS or NO_MEMORY
   */
  public Stylizer(int width, int height, Options options) {
    // The C options count 0 threads as 1; a host that asks for 0 more likely means "all cores".
    if (options.threads < 1) throw failure(StylizerException.BAD_OPTIONS);
    int[] status = new int[1];
    long created =
        nativeCreate(width, height, options.threads, options.steady, options.refine, status);
    if (created == 0) throw failure(status[0]);
    this.width = width;
    this.height = height;
    this.resources = new Resources(this, created);
  }

  public int width() {
    return width;
  }

  public int height() {
    return height;
  }

  /**
   * Stylizes input into output in the given style. output is either input itself (in place) or
   * planes that overlap none of the input's; each may have its own strides and chroma order.
   */
  public void process(Planes input, Planes output, int style) {
    if (input == null || output == null) throw new NullPointerException("planes are null");
    writable(output);
    ensureOpen();
    synchronized (resources) {
      check(nativeProcess(open(), style,
          input.width, input.height, input.yRowStride, input.uvRowStride, input.uvPixelStride,
          input.y, input.y.position(), input.y.remaining(),
          input.u, input.u.position(), input.u.remaining(),
          input.v, input.v.position(), input.v.remaining(),
          output.width, output.height, output.yRowStride, output.uvRowStride, output.uvPixelStride,
          output.y, output.y.position(), output.y.remaining(),
          output.u, output.u.position(), output.u.remaining(),
          output.v, output.v.position(), output.v.remaining()));
    }
  }

  /** Stylizes frame in place in the given style. */
  public void process(Planes frame, int style) {
    process(frame, frame, style);
  }

  /** Stylizes a packed NV21 frame (Y, then V/U pairs) in place. */
  public void processNv21(byte[] frame, int style) {
    processNv21(frame, frame, style);
  }

  /**
   * Stylizes a packed NV21 frame (width * height luma bytes, then ceil(height / 2) rows of
   * ceil(width / 2) V/U pairs) into output, which may be the same array. The frame goes through a native copy: see the README for why, and use {@link Planes} over
   * direct buffers where the copy matters.
   */
  public void processNv21(byte[] input, byte[] output, int style) {
    if (input == null || output == null) throw new NullPointerException("frame is null");
    ensureOpen();
    synchronized (resources) {
      long context = open();
      if (resources.scratch == 0) {
        resources.scratch = nativeAllocateFrame(width, height);
        if (resources.scratch == 0) throw failure(StylizerException.NO_MEMORY);
      }
      check(nativeProcessNv21(context, resources.scratch, style, width, height, input, output));
    }
  }

  /** Forgets the previous frames: the next frame comes out as the first frame of a new stylizer. */
  public void reset() {
    ensureOpen();
    synchronized (resources) {
      nativeReset(open());
    }
  }

  /**
   * Releases the native context, after the frame in progress if there is one; calls waiting for
   * their turn and later calls throw IllegalStateException. A second close does nothing.
   */
  @Override
  public void close() {
    closed = true;
    resources.release();
  }

  /** The library's English text for a status code. */
  public static String statusText(int status) {
    return nativeStatusText(status);
  }

  /** Stylizers not released yet, for the tests of the safety net. */
  static int liveContexts() {
    return LIVE.size();
  }

  /** Throws for a closed stylizer, without waiting for the turn of the call. */
  private void ensureOpen() {
    if (closed) throw new IllegalStateException("stylizer is closed");
  }

  /** The context, for a call that has its turn: close() may have come while it waited. */
  private long open() {
    ensureOpen();
    return resources.context;
  }

  private static void writable(Planes output) {
    if (output.y.isReadOnly() || output.u.isReadOnly() || output.v.isReadOnly()) {
      throw new IllegalArgumentException("output planes are read-only");
    }
  }

  private static void check(int status) {
    if (status < 0) throw failure(status);
  }

  private static StylizerException failure(int status) {
    return new StylizerException(status, nativeStatusText(status));
  }

  private static native long nativeCreate(int width, int height, int threads, boolean steady,
      boolean refine,
      int[] status);

  private static native int nativeProcess(long context, int style,
      int inWidth, int inHeight, int inYStride, int inUvStride, int inUvPixelStride,
      ByteBuffer inY, int inYOffset, int inYLength,
      ByteBuffer inU, int inUOffset, int inULength,
      ByteBuffer inV, int inVOffset, int inVLength,
      int outWidth, int outHeight, int outYStride, int outUvStride, int outUvPixelStride,
      ByteBuffer outY, int outYOffset, int outYLength,
      ByteBuffer outU, int outUOffset, int outULength,
      ByteBuffer outV, int outVOffset, int outVLength);

  private static native long nativeAllocateFrame(int width, int height);

  private static native int nativeProcessNv21(long context, long scratch, int style, int width,
      int height, byte[] input, byte[] output);

  private static native void nativeReset(long context);

  private static native void nativeDestroy(long context, long scratch);

  private static native String nativeStatusText(int status);
}
