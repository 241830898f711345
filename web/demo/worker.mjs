// The demo's processing: one stylizer for the live picture, one for the style thumbnails, both in
// this worker so that the page stays responsive.
import { loadStylize, STYLE_COUNT } from '../stylize.mjs';
import { digest } from './digest.mjs';

const params = new URLSearchParams(self.location.search);
const library = loadStylize({ simd: params.get('simd') === 'off' ? false : 'auto' });
let stylizer = null;
let thumbs = null;

function post(message, transfer = []) {
  self.postMessage(message, transfer);
}

// A stylizer of the given size and mode, recreated only when one of them changes.
function stylizerFor(lib, width, height, steady, refine) {
  if (stylizer && (stylizer.width !== width || stylizer.height !== height || stylizer.steady !== steady ||
                   stylizer.refine !== refine)) {
    stylizer.free();
    stylizer = null;
  }
  stylizer ??= lib.createStylizer(width, height, { steady, refine });
  return stylizer;
}

const handlers = {
  async hello() {
    const lib = await library;
    post({ type: 'ready', simd: lib.simd, steadySupported: lib.steadySupported });
  },

  // A camera or video frame: I420 and NV12 go in as they are, RGB frames through the library's RGB
  // entry; the cartoon comes back as a VideoFrame in the same format and colour space. With log,
  // the digests of both frames come along.
  async video({ frame, style, steady, refine, log }) {
    const lib = await library;
    try {
      const { width, height } = frame.visibleRect;
      const s = stylizerFor(lib, width, height, steady, refine);
      const start = performance.now();
      const { data, layout } = await s.processVideoFrame(frame, style);
      const ms = performance.now() - start;
      let input = null;
      if (log && (frame.format === 'I420' || frame.format === 'NV12')) {
        const bytes = new Uint8Array(s.frameBytes);
        const luma = width * height;
        const { chromaWidth, chromaHeight } = s;
        await frame.copyTo(bytes, {
          layout: frame.format === 'NV12'
            ? [{ offset: 0, stride: width }, { offset: luma, stride: 2 * chromaWidth }]
            : [{ offset: 0, stride: width }, { offset: luma, stride: chromaWidth },
               { offset: luma + chromaWidth * chromaHeight, stride: chromaWidth }],
        });
        input = digest(bytes);
      }
      const output = log ? digest(data) : null;
      const cartoon = new VideoFrame(data, {
        format: layout, codedWidth: width, codedHeight: height, timestamp: frame.timestamp,
        colorSpace: frame.colorSpace.toJSON(),
      });
      post({ type: 'video', frame: cartoon, ms, format: frame.format, input, output, style },
           [cartoon]);
    } finally {
      frame.close();
    }
  },

  // RGBA pixels of any size: a photo, or a camera whose frames cannot be had as VideoFrames.
  async rgba({ image, style, steady, refine }) {
    const lib = await library;
    const s = stylizerFor(lib, image.width, image.height, steady, refine);
    const start = performance.now();
    const out = s.processRGBA(image.data, style);
    const ms = performance.now() - start;
    const result = new ImageData(out, image.width, image.height);
    post({ type: 'rgba', image: result, ms, style }, [result.data.buffer]);
  },

  // The same small picture in every style, each from a fresh start.
  async thumbs({ image }) {
    const lib = await library;
    if (thumbs && (thumbs.width !== image.width || thumbs.height !== image.height)) {
      thumbs.free();
      thumbs = null;
    }
    thumbs ??= lib.createStylizer(image.width, image.height);
    const images = [];
    for (let style = 0; style < STYLE_COUNT; ++style) {
      thumbs.reset();
      images.push(new ImageData(thumbs.processRGBA(image.data, style), image.width, image.height));
    }
    post({ type: 'thumbs', images }, images.map((i) => i.data.buffer));
  },

  reset() {
    stylizer?.reset();
  },
};

self.onmessage = async ({ data }) => {
  try {
    await handlers[data.type](data);
  } catch (e) {
    data.frame?.close?.();
    post({ type: 'error', request: data.type, message: String(e.message ?? e), status: e.status });
  }
};
