// The module's contract under node: errors carry the library's reason, contexts are independent,
// reset starts afresh, the layouts agree, and output buffers are used as given.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { dataPath, digest, readY4m } from './frames.mjs';
import { stylize } from './package.mjs';

const clip = readY4m(dataPath('walkers_320x240.y4m'));
const { width, height } = clip;
const library = await stylize.loadStylize({ simd: false });

function i420ToNv12(i420) {
  const n = width * height, q = n / 4;
  const out = new Uint8Array(i420.subarray(0, n + 2 * q));
  for (let i = 0; i < q; ++i) {
    out[n + 2 * i] = i420[n + i];
    out[n + 2 * i + 1] = i420[n + q + i];
  }
  return out;
}

function throwsStatus(fn, status) {
  assert.throws(fn, (e) => {
    assert.ok(e instanceof stylize.StylizeError, String(e));
    assert.equal(e.status, status);
    assert.equal(e.reason, library.statusText(status));
    assert.ok(e.message.includes(e.reason));
    return true;
  });
}

test('the digest is the standard 64-bit FNV-1a', () => {
  const text = (t) => new TextEncoder().encode(t);
  assert.equal(digest(text('')), 'cbf29ce484222325');
  assert.equal(digest(text('a')), 'af63dc4c8601ec8c');
  assert.equal(digest(text('foobar')), '85944171f73967e8');
});

test('failures throw StylizeError with the library\'s reason', () => {
  const { Status } = stylize;
  for (const [w, h] of [[0, 240], [8192, 8192], [-8, 4]])
    throwsStatus(() => library.createStylizer(w, h), Status.BAD_SIZE);
  const s = library.createStylizer(width, height);
  throwsStatus(() => s.processI420(clip.frames[0], 9), Status.BAD_STYLE);
  throwsStatus(() => s.processI420(clip.frames[0], -1), Status.BAD_STYLE);
  throwsStatus(() => s.processI420(clip.frames[0].subarray(1), 0), Status.BUFFER_TOO_SMALL);
  throwsStatus(() => s.processI420(clip.frames[0], 0, new Uint8Array(10)), Status.BUFFER_TOO_SMALL);
  assert.throws(() => s.process(clip.frames[0], 0, { layout: 'YUY2' }), RangeError);
  s.free();
  s.free();
  throwsStatus(() => s.processI420(clip.frames[0], 0), Status.NOT_INITIALISED);
  throwsStatus(() => s.reset(), Status.NOT_INITIALISED);
  assert.equal(typeof library.statusText(-9), 'string');
  assert.notEqual(library.statusText(-9), library.statusText(-10));
});

test('a failed frame leaves the stylizer as it was', () => {
  const a = library.createStylizer(width, height);
  const b = library.createStylizer(width, height);
  a.processI420(clip.frames[0], 1);
  b.processI420(clip.frames[0], 1);
  assert.throws(() => a.processI420(clip.frames[1], 12));
  assert.equal(digest(a.processI420(clip.frames[1], 1)), digest(b.processI420(clip.frames[1], 1)));
  a.free();
  b.free();
});

// Values JavaScript would silently turn into others on the way to the C API's 32-bit integers
// and bytes: each is refused with a TypeError or RangeError that names the argument.
test('arguments are taken as they are or refused, naming the argument', () => {
  const s = library.createStylizer(64, 48);
  const frame = clip.frames[0].subarray(0, s.frameBytes);
  const rgba = new Uint8ClampedArray(64 * 48 * 4).fill(120);
  const cases = [
    [() => library.createStylizer(16 - 2 ** 32, 4), RangeError, /width/],
    [() => library.createStylizer(64, 2 ** 32 + 4), RangeError, /height/],
    [() => library.createStylizer(64.5, 48), RangeError, /width/],
    [() => library.createStylizer('64', 48), TypeError, /width/],
    [() => library.createStylizer(64, NaN), RangeError, /height/],
    // Switches JavaScript would take by their truth ('no' would turn the mode on), misspelt keys
    // it would ignore.
    ...['yes', 'no', 1, 0, null].map(
        (steady) => [() => library.createStylizer(8, 8, { steady }), TypeError, /steady/]),
    [() => library.createStylizer(8, 8, { refine: 'yes' }), TypeError, /refine/],
    [() => library.createStylizer(8, 8, { refin: true }), RangeError, /"refin"/],
    [() => library.createStylizer(8, 8, null), TypeError, /options/],
    [() => library.createStylizer(8, 8, 'steady'), TypeError, /options/],
    [() => s.process(frame, 1, { layot: 'NV12' }), RangeError, /"layot"/],
    [() => s.processRGBA(rgba, 1, undefined, { Order: 'BGRA' }), RangeError, /"Order"/],
    ...[3.7, NaN, Infinity, 2 ** 32 + 1, -(2 ** 31) - 1].map(
        (style) => [() => s.processI420(frame, style), RangeError, /style/]),
    ...['2', null, undefined, 2n, [3]].map(
        (style) => [() => s.processI420(frame, style), TypeError, /style/]),
    ...['__proto__', 'toString', 'constructor', 'i420', 'YUY2', ''].map(
        (layout) => [() => s.process(frame, 1, { layout }), RangeError, /layout/]),
    [() => s.process(frame, 1, { layout: 0 }), TypeError, /layout/],
    ...[Float32Array, Uint16Array, Int8Array, Float64Array].map(
        (Type) => [() => s.processI420(new Type(s.frameBytes), 1), TypeError, /frame/]),
    [() => s.processI420([...frame], 1), TypeError, /frame/],
    [() => s.processI420(frame.buffer, 1), TypeError, /frame/],
    [() => s.processI420(new DataView(frame.buffer), 1), TypeError, /frame/],
    [() => s.processI420(frame, 1, new Uint16Array(s.frameBytes)), TypeError, /output/],
    ...['RGB24', 'RGBX', 'rgba', '__proto__', 'hasOwnProperty'].map(
        (order) => [() => s.processRGBA(rgba, 1, undefined, { order }), RangeError, /order/]),
    [() => s.processRGBA(new Uint16Array(rgba.length), 1), TypeError, /rgba/],
    [() => s.processRGBA(new Float32Array(rgba.length), 1), TypeError, /rgba/],
    [() => s.processRGBA(rgba, 1, new Float32Array(rgba.length)), TypeError, /output/],
    [() => s.processRGBA(rgba, 2.5), RangeError, /style/],
    [() => s.processRGBA(rgba, 1, undefined, { width: 60.5 }), RangeError, /width/],
    [() => s.processRGBA(rgba, 1, undefined, { height: '48' }), TypeError, /height/],
  ];
  cases.forEach(([call, type, names], k) => {
    assert.throws(call, (e) => {
      assert.ok(e instanceof type, `case ${k}: ${e}`);
      assert.match(e.message, names, `case ${k}`);
      return true;
    });
  });
  // Integers in range that the library refuses still give its own reason.
  throwsStatus(() => s.processI420(frame, 2 ** 31 - 1), stylize.Status.BAD_STYLE);
  throwsStatus(() => library.createStylizer(2 ** 31 - 8, 4), stylize.Status.BAD_SIZE);
  s.free();
});

// Everything is checked before the library is called: a call that throws leaves the stylizer's
// memory of the previous frames as it was, and the output as it was.
test('a rejected call changes nothing', () => {
  const a = library.createStylizer(width, height);
  const b = library.createStylizer(width, height);
  a.processI420(clip.frames[0], 2);
  b.processI420(clip.frames[0], 2);
  const small = new Uint8Array(a.frameBytes - 1).fill(7);
  throwsStatus(() => a.processI420(clip.frames[1], 2, small), stylize.Status.BUFFER_TOO_SMALL);
  assert.ok(small.every((v) => v === 7));
  const detached = new Uint8Array(a.frameBytes);
  structuredClone(detached.buffer, { transfer: [detached.buffer] });
  assert.throws(() => a.process(clip.frames[1], 2, { layout: 'NV12', output: detached }),
                (e) => e.status === stylize.Status.BUFFER_TOO_SMALL &&
                       /output (is detached|holds 0 bytes)/.test(e.message));
  assert.throws(() => a.processI420(clip.frames[1], 2.5));
  assert.throws(() => a.process(clip.frames[1], 2, { layout: '__proto__' }));
  assert.throws(() => a.processI420(new Uint16Array(clip.frames[1]), 2));
  assert.equal(digest(a.processI420(clip.frames[1], 2)), digest(b.processI420(clip.frames[1], 2)));
  a.free();
  b.free();
});

test('stylizers keep their own memory of the previous frames', () => {
  const alone = library.createStylizer(width, height);
  const expected = clip.frames.slice(0, 6).map((f) => digest(alone.processI420(f, 4)));
  alone.free();
  const a = library.createStylizer(width, height);
  const b = library.createStylizer(width, height);
  const got = [];
  clip.frames.slice(0, 6).forEach((f, k) => {
    got.push(digest(a.processI420(f, 4)));
    b.processI420(clip.frames[29 - k], 7);  // another stream between every two frames
  });
  assert.deepEqual(got, expected);
  a.free();
  b.free();
});

test('reset makes the next frame come out as a fresh stylizer\'s first', () => {
  const s = library.createStylizer(width, height);
  const first = digest(s.processI420(clip.frames[5], 2));
  const carried = digest(s.processI420(clip.frames[6], 2));
  s.reset();
  assert.equal(digest(s.processI420(clip.frames[5], 2)), first);
  const fresh = library.createStylizer(width, height);
  fresh.processI420(clip.frames[5], 2);
  assert.equal(digest(fresh.processI420(clip.frames[6], 2)), carried);
  s.free();
  fresh.free();
});

test('I420 and NV12 give the same picture, the input untouched, the output where asked', () => {
  const i420 = library.createStylizer(width, height);
  const nv12 = library.createStylizer(width, height);
  for (const frame of clip.frames.slice(0, 3)) {
    const before = digest(frame);
    const output = new Uint8Array(frame.length + 16);
    const fromI420 = i420.processI420(frame, 6, output);
    assert.equal(fromI420, output);
    assert.equal(digest(frame), before);
    const fromNv12 = nv12.processNV12(i420ToNv12(frame), 6);
    assert.equal(digest(fromNv12), digest(i420ToNv12(fromI420.subarray(0, frame.length))));
  }
  i420.free();
  nv12.free();
});

// The planes of a packed I420 frame of w x h: [offset, width, height] of Y, U and V.
function i420Planes(w, h) {
  const cw = Math.ceil(w / 2), ch = Math.ceil(h / 2);
  return [[0, w, h], [w * h, cw, ch], [w * h + cw * ch, cw, ch]];
}

// The I420 frame of w x h read from the one of fw x fh, each sample from column min(x, width - 1)
// and row min(y, height - 1) of its plane in the source: a cut when smaller, the padding that
// repeats the last column and row when larger.
function reshapeI420(frame, fw, fh, w, h) {
  const from = i420Planes(fw, fh), to = i420Planes(w, h);
  const out = new Uint8Array(to[2][0] + to[2][1] * to[2][2]);
  to.forEach(([offset, pw, ph], p) => {
    const [sourceOffset, sw, sh] = from[p];
    for (let y = 0; y < ph; ++y)
      for (let x = 0; x < pw; ++x)
        out[offset + y * pw + x] = frame[sourceOffset + Math.min(y, sh - 1) * sw + Math.min(x, sw - 1)];
  });
  return out;
}

// I420 to NV21 (V/U pairs), for frames of any size.
function i420ToNv21(frame, w, h) {
  const [, [u, cw, ch], [v]] = i420Planes(w, h);
  const out = new Uint8Array(frame.length);
  out.set(frame.subarray(0, w * h));
  for (let i = 0; i < cw * ch; ++i) {
    out[u + 2 * i] = frame[v + i];
    out[u + 2 * i + 1] = frame[u + i];
  }
  return out;
}

test('frames of any size come out as the padded frame cropped, in every layout', () => {
  for (const [w, h] of [[317, 237], [314, 238], [1, 1], [7, 3]]) {
    const fw = Math.ceil(w / 8) * 8, fh = Math.ceil(h / 4) * 4;
    const odd = library.createStylizer(w, h);
    const odd21 = library.createStylizer(w, h);
    const padded = library.createStylizer(fw, fh);
    assert.equal(odd.frameBytes, w * h + 2 * Math.ceil(w / 2) * Math.ceil(h / 2));
    clip.frames.slice(0, 3).forEach((frame, k) => {
      const cut = reshapeI420(frame, width, height, w, h);
      const expected = reshapeI420(padded.processI420(reshapeI420(cut, w, h, fw, fh), 5), fw, fh, w, h);
      assert.equal(digest(odd.processI420(cut, 5)), digest(expected), `${w} x ${h}, frame ${k}`);
      assert.equal(digest(odd21.process(i420ToNv21(cut, w, h), 5, { layout: 'NV21' })),
                   digest(i420ToNv21(expected, w, h)), `${w} x ${h} NV21, frame ${k}`);
    });
    throwsStatus(() => odd.processI420(new Uint8Array(odd.frameBytes - 1), 5),
                 stylize.Status.BUFFER_TOO_SMALL);
    for (const s of [odd, odd21, padded]) s.free();
  }
});

test('RGBA in, RGBA out: of the same size, a changed picture, each alpha as it came in', () => {
  const s = library.createStylizer(64, 48);
  const rgba = new Uint8ClampedArray(64 * 48 * 4);
  for (let i = 0; i < rgba.length; ++i) rgba[i] = (i * 37) % 251;
  const out = s.processRGBA(rgba, 3);
  assert.ok(out instanceof Uint8ClampedArray);
  assert.equal(out.length, rgba.length);
  for (let i = 3; i < out.length; i += 4) assert.equal(out[i], rgba[i]);
  assert.notEqual(digest(out), digest(rgba));
  s.free();
});

test('a picture of any size goes to a stylizer of its size as it is', () => {
  // frameSize is kept for code that asked for a stylizer of sides the library once needed.
  assert.deepEqual(stylize.frameSize(451, 301), { width: 451, height: 301 });
  const s = library.createStylizer(61, 45);
  const picture = new Uint8ClampedArray(61 * 45 * 4);
  for (let i = 0; i < picture.length; ++i) picture[i] = (i * 29) % 253;
  const out = s.processRGBA(picture, 1, undefined, { width: 61, height: 45 });
  assert.equal(out.length, picture.length);
  for (const [w, h] of [[64, 48], [60, 45], [61, 44]]) {
    throwsStatus(() => s.processRGBA(new Uint8ClampedArray(w * h * 4), 1, undefined, { width: w, height: h }),
                 stylize.Status.SIZE_MISMATCH);
  }
  s.free();
});

test('the loader\'s options are checked too', async () => {
  const cases = [
    [() => stylize.loadStylize({ simd: 'no' }), TypeError, /simd/],
    [() => stylize.loadStylize({ simd: 0 }), TypeError, /simd/],
    [() => stylize.loadStylize({ steady: true }), RangeError, /"steady"/],
    [() => stylize.createStylizer(8, 8, { simd: 'off' }), TypeError, /simd/],
    [() => stylize.createStylizer(8, 8, { refine: 'yes' }), TypeError, /refine/],
    [() => stylize.createStylizer(8, 8, { refin: true }), RangeError, /"refin"/],
  ];
  for (const [call, type, names] of cases) {
    await assert.rejects(async () => call(), (e) => e instanceof type && names.test(e.message));
  }
  const s = await stylize.createStylizer(8, 8, { steady: undefined, refine: true, simd: false });
  assert.deepEqual([s.steady, s.refine, s.simd], [false, true, false]);
  s.free();
});

test('the SIMD128 build is chosen where the engine has it', async () => {
  assert.equal(stylize.simdSupported(), true);  // node 16 and later
  assert.equal((await stylize.loadStylize()).simd, true);
  const s = await stylize.createStylizer(width, height, { simd: false });
  assert.equal(s.simd, false);
  s.free();
});
