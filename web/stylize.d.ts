// Types of stylize.mjs: the cartoon stylizer of libstylizeTamro in WebAssembly.

/** Status codes of the library; a StylizeError carries one. */
export declare const Status: Readonly<{
  OK: 0;
  NOT_INITIALISED: -1;
  NULL_FRAME: -2;
  SIZE_MISMATCH: -3;
  BAD_STYLE: -4;
  NO_MEMORY: -5;
  BAD_SIZE: -6;
  BAD_STRIDE: -7;
  BAD_PIXEL_STRIDE: -8;
  BUFFER_TOO_SMALL: -9;
  OVERLAP: -10;
  BAD_OPTIONS: -11;
  BAD_FORMAT: -12;
}>;

/** Number of styles: a style is 0 ... STYLE_COUNT - 1. */
export declare const STYLE_COUNT: 9;

/** Packed YUV 4:2:0 layouts, each with the C API's number for it. */
export declare const LAYOUTS: Readonly<{
  I420: 0;
  YV12: 1;
  NV12: 2;
  NV21: 3;
}>;

/**
 * Packed YUV 4:2:0 layouts: width * height luma bytes, then chroma planes of ceil(width / 2) x
 * ceil(height / 2) samples (width * height * 3 / 2 bytes in all for even sides).
 */
export type Layout = keyof typeof LAYOUTS;

/** Packed RGB pixel formats, named by their bytes in memory, each with the C API's number for it. */
export declare const PIXEL_FORMATS: Readonly<{
  RGB24: 0;
  BGR24: 1;
  RGBA: 2;
  BGRA: 3;
  ARGB: 4;
  ABGR: 5;
}>;

/** processRGBA's byte orders of 4-byte pixels. */
export type RgbaOrder = 'RGBA' | 'BGRA' | 'ARGB' | 'ABGR';

/** A failure of the library: `status` is its code, `reason` the library's own text for it. */
export declare class StylizeError extends Error {
  readonly name: 'StylizeError';
  readonly status: number;
  readonly reason: string;
}

export interface LoadOptions {
  /** SIMD128 build: true, false, or 'auto' (default) where the engine has SIMD128. */
  simd?: boolean | 'auto';
  /** Where stylize-core*.mjs and .wasm are served from; default ./dist/ beside stylize.mjs. */
  baseUrl?: URL;
}

export interface StylizerOptions extends LoadOptions {
  /** Steady video mode: only where the loaded library has it (Library.steadySupported). */
  steady?: boolean;
  /** The refined look: region boundaries that follow the picture, outlines without specks. */
  refine?: boolean;
}

/** One loaded instance of the WebAssembly library; every stylizer of it shares its heap. */
export interface Library {
  readonly simd: boolean;
  /** True when this build of the library has the steady video mode. */
  readonly steadySupported: boolean;
  /** The library's own text for a status code. */
  statusText(status: number): string;
  /** Any size, odd sides too; throws StylizeError for a size the library refuses (too large). */
  createStylizer(width: number, height: number, options?: StylizerOptions): Stylizer;
}

/**
 * The stylizer size for a picture: its own, as a stylizer takes any size. Kept for code written
 * when the sides had to be multiples of 8 and 4.
 * @deprecated
 */
export declare function frameSize(width: number, height: number): { width: number; height: number };

/** True when this engine runs WebAssembly SIMD128. */
export declare function simdSupported(): boolean;

/** Loads (once per variant) and returns the library. */
export declare function loadStylize(options?: LoadOptions): Promise<Library>;

/** loadStylize(options), then createStylizer. */
export declare function createStylizer(width: number, height: number,
                                       options?: StylizerOptions): Promise<Stylizer>;

export interface VideoFrameResult {
  /** The cartoon, packed. */
  data: Uint8Array;
  /** NV12 for an NV12 frame, I420 for I420 and I420A, an RGB frame's own format for an RGB one. */
  layout: 'I420' | 'NV12' | 'RGBA' | 'RGBX' | 'BGRA' | 'BGRX';
}

/**
 * One stylizer: its own memory of the previous frames (regions and colours carried over), so
 * consecutive frames of a video go through one stylizer in order. Not shared between threads: use
 * one per worker. Every method throws StylizeError with the library's reason. Arguments are
 * checked before the library is called, so a call that throws changes nothing: sizes and styles
 * must be 32-bit integers (else TypeError or RangeError naming the argument; an integer the
 * library refuses gives its StylizeError), frames and outputs Uint8Array or Uint8ClampedArray
 * (else TypeError), layouts and orders one of their names (else RangeError).
 */
export declare class Stylizer {
  private constructor();
  readonly width: number;
  readonly height: number;
  /** Samples of a chroma row and rows of a chroma plane: ceil(width / 2), ceil(height / 2). */
  readonly chromaWidth: number;
  readonly chromaHeight: number;
  /** width * height + 2 * chromaWidth * chromaHeight: the bytes of a packed frame */
  readonly frameBytes: number;
  readonly steady: boolean;
  readonly refine: boolean;
  readonly simd: boolean;

  /**
   * Stylizes a packed frame and returns the cartoon in the same layout, in `output` when given
   * (at least frameBytes), else in a new array. The input is not changed.
   */
  process(frame: Uint8Array, style: number,
          options?: { layout?: Layout; output?: Uint8Array }): Uint8Array;
  processI420(frame: Uint8Array, style: number, output?: Uint8Array): Uint8Array;
  processNV12(frame: Uint8Array, style: number, output?: Uint8Array): Uint8Array;

  /**
   * A picture of the stylizer's size in pixels of 4 bytes (ImageData.data), in the order given
   * (default RGBA). Converted to YUV and back with full-range BT.601 like the stylize tool; comes
   * back as RGBA, each pixel's alpha as it came in. width and height, when given, must be the
   * stylizer's.
   */
  processRGBA<T extends Uint8Array | Uint8ClampedArray = Uint8ClampedArray>(
      rgba: Uint8Array | Uint8ClampedArray, style: number, output?: T,
      options?: { order?: RgbaOrder; width?: number; height?: number }): T;

  /**
   * A VideoFrame of the stylizer's size: I420, I420A, NV12 exactly; RGBA, RGBX, BGRA, BGRX through
   * the RGB conversion, in their own format (output: at least width * height * 4 bytes for those).
   */
  processVideoFrame(frame: VideoFrame, style: number, output?: Uint8Array): Promise<VideoFrameResult>;

  /** Forgets the previous frames: the next comes out as the first frame of a new stylizer. */
  reset(): void;
  /** Releases the context and its buffers; afterwards every method throws. Safe to call twice. */
  free(): void;
}
