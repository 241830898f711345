// The cartoon stylizer in WebAssembly: contexts of the C library behind a small JavaScript class.
// Works in browsers (main thread or a worker) and in node; see stylize.d.ts for the contract.

/** Status codes of the library (include/stylizeTamro/status.h). */
export const Status = Object.freeze({
  OK: 0,
  NOT_INITIALISED: -1,
  NULL_FRAME: -2,
  SIZE_MISMATCH: -3,
  BAD_STYLE: -4,
  NO_MEMORY: -5,
  BAD_SIZE: -6,
  BAD_STRIDE: -7,
  BAD_PIXEL_STRIDE: -8,
  BUFFER_TOO_SMALL: -9,
  OVERLAP: -10,
  BAD_OPTIONS: -11,
  BAD_FORMAT: -12,
});

/** Number of styles: a style is 0 ... STYLE_COUNT - 1. */
export const STYLE_COUNT = 9;

/** Packed YUV 4:2:0 layouts, each with the C API's number for it. */
export const LAYOUTS = Object.freeze({ I420: 0, YV12: 1, NV12: 2, NV21: 3 });

/** Packed RGB pixel formats, named by their bytes in memory, each with the C API's number for it. */
export const PIXEL_FORMATS = Object.freeze({ RGB24: 0, BGR24: 1, RGBA: 2, BGRA: 3, ARGB: 4, ABGR: 5 });

// Sizes of the C records on wasm32: StyImage (11 four-byte fields), StyRgbImage (6), StyOptions (4).
const IMAGE_BYTES = 44;
const RGB_IMAGE_BYTES = 24;
const OPTIONS_BYTES = 16;

/**
 * The stylizer size for a picture of width x height: the picture's own, as a stylizer takes any
 * size. Kept for code written when the sides had to be multiples of 8 and 4.
 * @deprecated
 */
export function frameSize(width, height) {
  return { width, height };
}

/** A failure of the library, with its status code and its own reason. */
export class StylizeError extends Error {
  constructor(status, reason, operation, detail) {
    super(`${operation}: ${reason}${detail ? ` (${detail})` : ''}`);
    this.name = 'StylizeError';
    this.status = status;
    this.reason = reason;
  }
}

// Arguments are checked before anything reaches the library: the C API takes 32-bit integers and
// bytes, and a value JavaScript would coerce on the way (3.7, '2', NaN, 2 ** 32 + 1, a Float32Array)
// is refused rather than turned into another one. So a rejected call changes nothing.

function describe(value) {
  if (value === null) return 'null';
  if (ArrayBuffer.isView(value)) return value[Symbol.toStringTag] ?? 'DataView';
  if (typeof value === 'object') return value.constructor?.name ?? 'an object';
  return typeof value === 'string' ? `the string ${JSON.stringify(value)}` : String(value);
}

// A 32-bit signed integer, as the C API's int32_t parameters take it.
function int32(value, name) {
  if (typeof value !== 'number') throw new TypeError(`${name} must be a number, not ${describe(value)}`);
  if (!Number.isInteger(value) || value < -0x80000000 || value > 0x7fffffff)
    throw new RangeError(`${name} must be a 32-bit integer, not ${value}`);
  return value;
}

// A byte array: a Uint8Array (a node Buffer too) or a Uint8ClampedArray (ImageData.data).
function isBytes(value) {
  if (!ArrayBuffer.isView(value)) return false;
  const tag = value[Symbol.toStringTag];
  return tag === 'Uint8Array' || tag === 'Uint8ClampedArray';
}

// Checks a byte array of at least length bytes; a detached one holds none (engines without
// ArrayBuffer.prototype.detached cannot tell it from an empty one).
function bytes(core, value, name, length, operation) {
  if (!isBytes(value))
    throw new TypeError(`${name} must be a Uint8Array or a Uint8ClampedArray, not ${describe(value)}`);
  if (value.length < length) {
    const held = value.buffer.detached ? 'is detached' : `holds ${value.length} bytes`;
    core.fail(Status.BUFFER_TOO_SMALL, operation, `${name} ${held}, ${length} needed`);
  }
  return value;
}

// An options object of the known keys alone: a misspelt key would otherwise be ignored without a
// word. A key set to undefined is one left out.
function optionsOf(value, known) {
  if (typeof value !== 'object' || value === null)
    throw new TypeError(`options must be an object, not ${describe(value)}`);
  const unknown = Object.keys(value).find((key) => !known.includes(key));
  if (unknown !== undefined)
    throw new RangeError(`options has no ${JSON.stringify(unknown)}; the options are ${known.join(', ')}`);
  return value;
}

// A switch: true or false (left out: false), never a value JavaScript would take for one.
function flag(value, name) {
  if (value !== undefined && typeof value !== 'boolean')
    throw new TypeError(`${name} must be true or false, not ${describe(value)}`);
  return value === true;
}

const LOAD_OPTIONS = ['simd', 'baseUrl'];
// A stylizer's options may come with the loader's, as createStylizer takes both in one object.
const STYLIZER_OPTIONS = [...LOAD_OPTIONS, 'steady', 'refine'];

// One of the names of an option's own table (never one of Object.prototype's).
function choice(value, name, table) {
  if (typeof value !== 'string') throw new TypeError(`${name} must be a string, not ${describe(value)}`);
  if (!Object.hasOwn(table, value))
    throw new RangeError(`${name} must be one of ${Object.keys(table).join(', ')}, not ${JSON.stringify(value)}`);
  return table[value];
}

const isNode = typeof process === 'object' && typeof process.versions?.node === 'string';

// The smallest module that uses a SIMD128 instruction (i8x16.splat): an engine validates it only when
// it has SIMD128.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15,
  253, 98, 11]);

/** True when this engine runs WebAssembly SIMD128. */
export function simdSupported() {
  return typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
}

const cores = new Map();  // 'simd' | 'scalar' -> Promise of a loaded core

async function readWasm(url) {
  if (isNode && url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  const response = fetch(url, { credentials: 'same-origin' });
  if (WebAssembly.compileStreaming) {
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (e) {
      // A server that sends .wasm without application/wasm: compile the bytes instead.
      if (!(e instanceof TypeError)) throw e;
    }
  }
  const bytes = await (await response).arrayBuffer();
  return WebAssembly.compile(bytes);
}

async function loadCore(simd, baseUrl) {
  const name = simd ? 'stylize-core-simd' : 'stylize-core';
  const base = baseUrl ?? new URL('./dist/', import.meta.url);
  const [{ default: createCore }, module] = await Promise.all([
    import(new URL(`${name}.mjs`, base).href),
    readWasm(new URL(`${name}.wasm`, base)),
  ]);
  // The wrapper compiles the module itself, so the loader never has to find or fetch it.
  const core = await createCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  });
  return new Core(core, simd);
}

/**
 * Loads the WebAssembly library once per variant. simd: true, false or 'auto' (default: SIMD128
 * where the engine has it). baseUrl: where stylize-core*.mjs and .wasm are (default: ./dist/ next to
 * this file).
 */
export async function loadStylize(options = {}) {
  const { simd = 'auto', baseUrl } = optionsOf(options, LOAD_OPTIONS);
  if (simd !== 'auto' && typeof simd !== 'boolean')
    throw new TypeError(`simd must be true, false or 'auto', not ${describe(simd)}`);
  const useSimd = simd === 'auto' ? simdSupported() : simd;
  const key = `${useSimd ? 'simd' : 'scalar'} ${baseUrl ?? ''}`;
  if (!cores.has(key)) {
    const loading = loadCore(useSimd, baseUrl);
    loading.catch(() => cores.delete(key));
    cores.set(key, loading);
  }
  return cores.get(key);
}

/** Creates a stylizer for frames of width x height; see Core.createStylizer for the options. */
export async function createStylizer(width, height, options = {}) {
  const { simd, baseUrl } = optionsOf(options, STYLIZER_OPTIONS);
  const core = await loadStylize({ simd, baseUrl });
  return core.createStylizer(width, height, options);
}

// One loaded instance of the library.
class Core {
  constructor(exports, simd) {
    this.c = exports;
    this.simd = simd;
    this.steadySupported = this.#probeSteady();
  }

  get heap() {
    // Memory may have grown since the last call: always take a fresh view.
    return this.c.HEAPU8;
  }

  statusText(status) {
    return this.c.UTF8ToString(this.c._sty_status_text(status));
  }

  fail(status, operation, detail) {
    throw new StylizeError(status, this.statusText(status), operation, detail);
  }

  check(status, operation) {
    if (status !== Status.OK) this.fail(status, operation);
  }

  malloc(bytes) {
    const ptr = this.c._malloc(bytes);
    if (!ptr) throw new StylizeError(Status.NO_MEMORY, this.statusText(Status.NO_MEMORY), 'allocate');
    return ptr;
  }

  // Writes a StyOptions record at ptr.
  writeOptions(ptr, { steady = false, refine = false }) {
    this.c._sty_options_init_sized(ptr, OPTIONS_BYTES);
    const words = new Int32Array(this.heap.buffer, ptr, OPTIONS_BYTES / 4);
    words[2] = steady ? 1 : 0;
    words[3] = refine ? 1 : 0;
  }

  // True when the library knows the steady video mode (an older one rejects the option).
  #probeSteady() {
    const block = this.malloc(OPTIONS_BYTES + 4);
    try {
      this.writeOptions(block, { steady: true });
      const ctx = this.c._sty_create(8, 4, block, block + OPTIONS_BYTES);
      this.c._sty_destroy(ctx);
      return ctx !== 0;
    } finally {
      this.c._free(block);
    }
  }

  /**
   * options.steady: the steady video mode (only where steadySupported); options.refine: the
   * refined look (region boundaries that follow the picture, outlines without specks; several
   * times the cost of a frame); each true or false. simd and baseUrl may come along and are
   * ignored: the library is loaded. The stylizer holds its own memory inside the WebAssembly heap
   * until free().
   */
  createStylizer(width, height, options = {}) {
    return new Stylizer(this, width, height, options);
  }
}

// processRGBA's byte orders of 4-byte pixels.
const RGBA_ORDERS = Object.freeze({ RGBA: PIXEL_FORMATS.RGBA, BGRA: PIXEL_FORMATS.BGRA,
                                    ARGB: PIXEL_FORMATS.ARGB, ABGR: PIXEL_FORMATS.ABGR });
// VideoFrame formats of 4-byte pixels, stylized in place: an X byte stays as it is.
const VIDEO_FRAME_RGB = Object.freeze({ RGBA: PIXEL_FORMATS.RGBA, RGBX: PIXEL_FORMATS.RGBA,
                                        BGRA: PIXEL_FORMATS.BGRA, BGRX: PIXEL_FORMATS.BGRA });

/** One context of the library: its own frame-to-frame memory, buffers in the WebAssembly heap. */
export class Stylizer {
  #core;
  #ctx = 0;
  #block = 0;   // [input image][output image][options][status]; RGB images in the image records
  #frame = 0;   // one YUV 4:2:0 frame, processed in place
  #pixels = 0;  // width * height * 4: an RGB picture, allocated on first use
  #cartoon = 0; // the same for an RGBA cartoon of a picture in another order

  constructor(core, width, height, options) {
    int32(width, 'width');
    int32(height, 'height');
    optionsOf(options, STYLIZER_OPTIONS);
    const steady = flag(options.steady, 'steady');
    const refine = flag(options.refine, 'refine');
    this.#core = core;
    this.width = width;
    this.height = height;
    // Chroma planes of ceil(width / 2) x ceil(height / 2) samples, as the library keeps odd sides.
    this.chromaWidth = Math.ceil(width / 2);
    this.chromaHeight = Math.ceil(height / 2);
    this.frameBytes = width * height + 2 * this.chromaWidth * this.chromaHeight;
    this.steady = steady;
    this.refine = refine;
    this.simd = core.simd;
    const c = core.c;
    this.#block = core.malloc(2 * IMAGE_BYTES + OPTIONS_BYTES + 4);
    const statusPtr = this.#block + 2 * IMAGE_BYTES + OPTIONS_BYTES;
    core.writeOptions(this.#block + 2 * IMAGE_BYTES, { steady, refine });
    this.#ctx = c._sty_create(width, height, this.#block + 2 * IMAGE_BYTES, statusPtr);
    if (!this.#ctx) {
      const status = new Int32Array(core.heap.buffer, statusPtr, 1)[0];
      c._free(this.#block);
      this.#block = 0;
      core.check(status, 'create');
    }
    try {
      this.#frame = core.malloc(this.frameBytes);
    } catch (e) {
      this.free();
      throw e;
    }
  }

  #live(operation) {
    if (!this.#ctx) this.#core.fail(Status.NOT_INITIALISED, operation);
    return this.#core;
  }

  // Stylizes the frame in the heap buffer, laid out as layout, in place.
  #run(layout, style, operation) {
    const core = this.#core;
    const image = this.#block;
    core.check(core.c._sty_image_packed(image, this.#frame, this.frameBytes, this.width, this.height,
                                        layout), operation);
    core.check(core.c._sty_process(this.#ctx, image, image, style), operation);
  }

  #frameView() {
    return this.#core.heap.subarray(this.#frame, this.#frame + this.frameBytes);
  }

  #takeFrame(output) {
    const view = this.#frameView();
    if (output === undefined) return view.slice();
    output.set(view);
    return output;
  }

  /**
   * Stylizes one packed YUV 4:2:0 frame (frameBytes: width * height luma bytes, then chroma rows of
   * ceil(width / 2) samples) in layout 'I420', 'YV12', 'NV12' or 'NV21' and returns the cartoon in the same layout: in output when given, otherwise in
   * a new Uint8Array. The input is not changed.
   */
  process(frame, style, options = {}) {
    const core = this.#live('process');
    const { layout = 'I420', output } = optionsOf(options, ['layout', 'output']);
    const layoutCode = choice(layout, 'layout', LAYOUTS);
    bytes(core, frame, 'frame', this.frameBytes, 'process');
    int32(style, 'style');
    if (output !== undefined) bytes(core, output, 'output', this.frameBytes, 'process');
    this.#frameView().set(frame.subarray(0, this.frameBytes));
    this.#run(layoutCode, style, 'process');
    return this.#takeFrame(output);
  }

  processI420(frame, style, output) {
    return this.process(frame, style, { layout: 'I420', output });
  }

  processNV12(frame, style, output) {
    return this.process(frame, style, { layout: 'NV12', output });
  }

  /**
   * Stylizes a picture of 4-byte pixels of the stylizer's size (ImageData.data, or any byte array;
   * bytes R, G, B, A, or in the order given: 'BGRA', 'ARGB', 'ABGR'). Converted through full-range
   * BT.601 YUV both ways as the stylize tool does; returns RGBA, each pixel's alpha as it came in,
   * in output or a new Uint8ClampedArray. width and height, when given, must be the stylizer's.
   */
  processRGBA(rgba, style, output, options = {}) {
    const core = this.#live('process');
    const { order = 'RGBA', width = this.width, height = this.height } =
      optionsOf(options, ['order', 'width', 'height']);
    const format = choice(order, 'order', RGBA_ORDERS);
    int32(width, 'width');
    int32(height, 'height');
    if (width !== this.width || height !== this.height)
      core.fail(Status.SIZE_MISMATCH, 'process',
                `a ${width} x ${height} picture for a ${this.width} x ${this.height} stylizer`);
    const pixelBytes = width * height * 4;
    bytes(core, rgba, 'rgba', pixelBytes, 'process');
    int32(style, 'style');
    if (output !== undefined) bytes(core, output, 'output', pixelBytes, 'process');
    const pixels = this.#pixelBuffer();
    core.heap.set(rgba.subarray(0, pixelBytes), pixels);
    if (format !== PIXEL_FORMATS.RGBA && !this.#cartoon) this.#cartoon = core.malloc(pixelBytes);
    const cartoon = format === PIXEL_FORMATS.RGBA ? pixels : this.#cartoon;
    this.#runRgb(pixels, format, cartoon, PIXEL_FORMATS.RGBA, style, 'process');
    const view = core.heap.subarray(cartoon, cartoon + pixelBytes);
    if (output === undefined) return new Uint8ClampedArray(view);
    output.set(view);
    return output;
  }

  #pixelBuffer() {
    if (!this.#pixels) this.#pixels = this.#core.malloc(this.width * this.height * 4);
    return this.#pixels;
  }

  // Stylizes the RGB picture at input (packed rows of 4-byte pixels) into the one at output.
  #runRgb(input, inputFormat, output, outputFormat, style, operation) {
    const core = this.#core;
    const records = new Int32Array(core.heap.buffer, this.#block, 2 * RGB_IMAGE_BYTES / 4);
    const bytesPerPicture = this.width * this.height * 4;
    [[input, inputFormat], [output, outputFormat]].forEach(([data, format], k) => {
      records.set([this.width, this.height, data, this.width * 4, format, bytesPerPicture],
                  k * RGB_IMAGE_BYTES / 4);
    });
    core.check(core.c._sty_process_rgb(this.#ctx, this.#block, this.#block + RGB_IMAGE_BYTES, style),
               operation);
  }

  /**
   * Stylizes a VideoFrame of the stylizer's size. I420 and NV12 frames go to the library as they
   * are; RGBA, RGBX, BGRA and BGRX frames through full-range BT.601, their X or alpha bytes left as
   * they are. Resolves to { data, layout }: the cartoon packed (in output when given), NV12 for an
   * NV12 frame, I420 for I420 and I420A, and an RGB frame's own format for an RGB one.
   */
  async processVideoFrame(frame, style, output) {
    const core = this.#live('process');
    const { width, height } = this;
    const rect = frame.visibleRect;
    if (!rect || rect.width !== width || rect.height !== height)
      core.fail(Status.SIZE_MISMATCH, 'process');
    int32(style, 'style');
    const format = frame.format;
    const rgb = Object.hasOwn(VIDEO_FRAME_RGB, format);
    const outputBytes = rgb ? width * height * 4 : this.frameBytes;
    const checkOutput = () => output === undefined || bytes(core, output, 'output', outputBytes, 'process');
    checkOutput();
    const luma = width * height;
    const chromaWidth = this.chromaWidth;
    if (format === 'I420' || format === 'I420A' || format === 'NV12') {
      const planes = format === 'NV12'
        ? [{ offset: 0, stride: width }, { offset: luma, stride: 2 * chromaWidth }]
        : [{ offset: 0, stride: width }, { offset: luma, stride: chromaWidth },
           { offset: luma + chromaWidth * this.chromaHeight, stride: chromaWidth }];
      // The alpha plane of I420A lands after the frame and is not used.
      if (format === 'I420A') planes.push({ offset: this.frameBytes, stride: width });
      // Staged outside the heap: another stylizer of this instance may grow it meanwhile.
      const staging = new Uint8Array(this.frameBytes + (format === 'I420A' ? luma : 0));
      await frame.copyTo(staging, { layout: planes });
      // The output may have been transferred meanwhile.
      this.#live('process');
      checkOutput();
      this.#frameView().set(staging.subarray(0, this.frameBytes));
      const layout = format === 'NV12' ? 'NV12' : 'I420';
      this.#run(LAYOUTS[layout], style, 'process');
      return { data: this.#takeFrame(output), layout };
    }
    if (rgb) {
      const staging = new Uint8Array(outputBytes);
      await frame.copyTo(staging, { layout: [{ offset: 0, stride: width * 4 }] });
      this.#live('process');
      checkOutput();
      const pixels = this.#pixelBuffer();
      core.heap.set(staging, pixels);
      this.#runRgb(pixels, VIDEO_FRAME_RGB[format], pixels, VIDEO_FRAME_RGB[format], style, 'process');
      const view = core.heap.subarray(pixels, pixels + outputBytes);
      if (output === undefined) return { data: view.slice(), layout: format };
      output.set(view);
      return { data: output, layout: format };
    }
    core.fail(Status.BAD_OPTIONS, 'process', `a ${format} VideoFrame`);
  }

  /** Forgets the previous frames: the next one comes out as the first of a new stylizer. */
  reset() {
    this.#live('reset').c._sty_reset(this.#ctx);
  }

  /** Releases the context and its buffers; the stylizer cannot be used afterwards. Idempotent. */
  free() {
    const c = this.#core.c;
    if (this.#ctx) c._sty_destroy(this.#ctx);
    for (const ptr of [this.#block, this.#frame, this.#pixels, this.#cartoon]) if (ptr) c._free(ptr);
    this.#ctx = this.#block = this.#frame = this.#pixels = this.#cartoon = 0;
  }
}
