// Frame time of the WebAssembly library under node, scalar and SIMD128 builds, beside the native
// library in the same run (native_bench.c, with its SIMD kernels and with the references alone), on
// the sample clip scaled to 640 x 480 and 1280 x 720: ms per frame, I420 in and out (the module's
// copies in and out of its heap included), and for the module RGBA in and out too (the same frames
// as canvas pixels, through the library's RGB entry), the clip run forward and back as video,
// style 0, median of the repetitions. Prints a Markdown table.
//   node bench.mjs PACKAGE_DIR NATIVE_BENCH WORK_DIR   (scripts/web-bench.sh runs it)
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

import { dataPath, readY4m } from '../test/frames.mjs';

const [packageDir, nativeBench, workDir] = process.argv.slice(2);
const { loadStylize } = await import(`${packageDir}/stylize.mjs`);

const SIZES = [[640, 480], [1280, 720]];
const WARMUP = 60;
const TIMED = 120;
const REPETITIONS = Number(process.env.STY_BENCH_REPETITIONS ?? 3);
// V8 first runs WebAssembly from its baseline compiler; the warm-up lets the optimised code take over.

// Bilinear scaling of each plane, for a picture as smooth as a camera's at the larger sizes.
function scalePlane(src, sw, sh, dw, dh) {
  const dst = new Uint8Array(dw * dh);
  for (let y = 0; y < dh; ++y) {
    const fy = Math.max(0, ((y + 0.5) * sh) / dh - 0.5);
    const y0 = Math.min(sh - 1, Math.floor(fy)), y1 = Math.min(sh - 1, y0 + 1), wy = fy - y0;
    for (let x = 0; x < dw; ++x) {
      const fx = Math.max(0, ((x + 0.5) * sw) / dw - 0.5);
      const x0 = Math.min(sw - 1, Math.floor(fx)), x1 = Math.min(sw - 1, x0 + 1), wx = fx - x0;
      const top = src[y0 * sw + x0] * (1 - wx) + src[y0 * sw + x1] * wx;
      const bottom = src[y1 * sw + x0] * (1 - wx) + src[y1 * sw + x1] * wx;
      dst[y * dw + x] = Math.round(top * (1 - wy) + bottom * wy);
    }
  }
  return dst;
}

export function scaleI420(frame, sw, sh, dw, dh) {
  const n = sw * sh, q = n / 4;
  const planes = [
    scalePlane(frame.subarray(0, n), sw, sh, dw, dh),
    scalePlane(frame.subarray(n, n + q), sw / 2, sh / 2, dw / 2, dh / 2),
    scalePlane(frame.subarray(n + q, n + 2 * q), sw / 2, sh / 2, dw / 2, dh / 2),
  ];
  const out = new Uint8Array((dw * dh * 3) / 2);
  out.set(planes[0]);
  out.set(planes[1], dw * dh);
  out.set(planes[2], (dw * dh * 5) / 4);
  return out;
}

// The frame as RGBA pixels (full-range BT.601, alpha 255): the picture a canvas would hand over,
// so that the RGBA rows stylize what the I420 rows do.
function i420ToRgba(frame, width, height) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  const chroma = width * height, half = width / 2, quarter = chroma / 4;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const c = (y >> 1) * half + (x >> 1);
      const luma = frame[y * width + x], u = frame[chroma + c] - 128, v = frame[chroma + quarter + c] - 128;
      const p = (y * width + x) * 4;
      rgba[p] = luma + 1.402 * v;
      rgba[p + 1] = luma - 0.344136 * u - 0.714136 * v;
      rgba[p + 2] = luma + 1.772 * u;
      rgba[p + 3] = 255;
    }
  }
  return rgba;
}

// 0, 1, ... 29, 28, ... 1, 0, 1, ...
const videoIndex = (k, count) => {
  const period = 2 * (count - 1);
  const p = k % period;
  return p < count ? p : period - p;
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const clip = readY4m(dataPath('walkers_320x240.y4m'));
const rows = new Map();  // row name -> ms per size
const record = (row, size, ms) => rows.set(row, { ...rows.get(row), [size]: ms });
for (const [width, height] of SIZES) {
  const size = `${width}x${height}`;
  const frames = clip.frames.map((f) => scaleI420(f, clip.width, clip.height, width, height));
  const framesPath = `${workDir}/clip_${size}.i420`;
  writeFileSync(framesPath, Buffer.concat(frames));
  for (const [row, env] of [['native, SIMD kernels', {}], ['native, reference kernels', { STY_DISABLE_SIMD: '1' }]]) {
    const out = execFileSync(nativeBench, [String(width), String(height), framesPath, String(REPETITIONS)],
                             { encoding: 'utf8', env: { ...process.env, ...env } });
    record(row, size, Number(out.trim()));
  }
  const pictures = frames.map((f) => i420ToRgba(f, width, height));
  for (const simd of [false, true]) {
    const library = await loadStylize({ simd });
    const build = simd ? 'WebAssembly, SIMD128' : 'WebAssembly, scalar';
    const routes = [
      ['', frames, new Uint8Array((width * height * 3) / 2), (s, frame, output) => s.processI420(frame, 0, output)],
      [', RGBA', pictures, new Uint8ClampedArray(width * height * 4), (s, picture, output) => s.processRGBA(picture, 0, output)],
    ];
    for (const [route, inputs, output, process] of routes) {
      const times = [];
      for (let r = 0; r < REPETITIONS; ++r) {
        const stylizer = library.createStylizer(width, height);
        for (let k = 0; k < WARMUP; ++k) process(stylizer, inputs[videoIndex(k, inputs.length)], output);
        const start = performance.now();
        for (let k = WARMUP; k < WARMUP + TIMED; ++k) process(stylizer, inputs[videoIndex(k, inputs.length)], output);
        times.push((performance.now() - start) / TIMED);
        stylizer.free();
      }
      record(build + route, size, median(times));
    }
  }
}

const sizes = SIZES.map(([w, h]) => `${w}x${h}`);
const figure = (ms) => (ms < 10 ? ms.toFixed(2) : ms.toFixed(1));
console.log(`| ms per frame (× native reference kernels) | ${SIZES.map(([w, h]) => `${w} × ${h}`).join(' | ')} |`);
console.log(`|---|${sizes.map(() => '---:').join('|')}|`);
for (const [row, values] of rows) {
  const cells = sizes.map((s) => {
    const ratio = values[s] / rows.get('native, reference kernels')[s];
    return `${figure(values[s])} (${ratio.toFixed(2)}×)`;
  });
  console.log(`| ${row} | ${cells.join(' | ')} |`);
}
for (const build of ['WebAssembly, scalar', 'WebAssembly, SIMD128']) {
  const ratios = sizes.map((s) => `${(rows.get(`${build}, RGBA`)[s] / rows.get(build)[s]).toFixed(2)}× at ${s}`);
  console.log(`\n${build}: RGBA costs ${ratios.join(', ')} of I420`);
}
console.log(`\nnode ${process.version}, ${REPETITIONS} repetitions of ${TIMED} frames after ${WARMUP}`);
