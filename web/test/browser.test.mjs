// The demo page in headless Chromium, the sample clip as its camera: every cartoon frame the page
// made must be the native library's output for the same sequence of input frames; the page must show
// the cartoon; switching the style must change it; a dropped photo must give the stylize tool's
// picture, and so must its snapshot. Needs STY_WEB_PACKAGE and STY_WEB_NATIVE (scripts/web-test.sh
// sets both).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from '../serve.mjs';
import { dataPath, digest, readY4m, repoRoot } from './frames.mjs';
import { packageDir } from './package.mjs';

const native = process.env.STY_WEB_NATIVE;
const skip = !native && 'STY_WEB_NATIVE not set';
const clipPath = dataPath('walkers_320x240.y4m');
const clip = readY4m(clipPath);
const { width, height } = clip;

function findChromium() {
  if (process.env.STY_CHROMIUM) return process.env.STY_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH
    }
  throw new Error('no chromium on PATH (set STY_CHROMIUM)');
}

let server, browser, scratch, base;

// Headless Chromium whose camera plays the Y4M file camera (looping), with a profile of its own.
async function launchBrowser(camera, profile) {
  const { default: puppeteer } = await import('puppeteer-core');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: join(scratch, profile),
    args: [
      // Chromium refuses to start as root with its sandbox; users are not root.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
      `--use-file-for-fake-video-capture=${camera}`,
    ],
  });
}

before(async () => {
  if (skip) return;
  scratch = mkdtempSync(join(tmpdir(), 'sty-web-'));
  server = await serve(packageDir);
  base = `http://127.0.0.1:${server.address().port}/demo/`;
  browser = await launchBrowser(clipPath, 'profile');
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openDemo(query, on = browser) {
  const page = await on.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport({ width: 1340, height: 900 });
  await page.goto(`${base}?${query}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.stylizeDemo?.ready, { timeout: 30000 });
  return { page, problems };
}

function waitFrames(page, count) {
  return page.waitForFunction((n) => window.stylizeDemo.frames.length >= n,
                              { timeout: 60000, polling: 50 }, count);
}

// The native library's outputs (digests) for the given (clip frame, style) sequence.
function replayNatively(sequence) {
  const frames = join(scratch, 'clip.i420');
  writeFileSync(frames, Buffer.concat(clip.frames));
  const plan = sequence.map(({ index, style }) => `${index} ${style}\n`).join('');
  const bytes = execFileSync(`${native}/native_replay`, [String(width), String(height), frames],
                             { input: plan, maxBuffer: 1 << 30 });
  const size = (width * height * 3) / 2;
  return sequence.map((_, k) => digest(bytes.subarray(k * size, (k + 1) * size)));
}

// Pixel statistics of a screenshot of each canvas, measured on the screenshot's own pixels.
async function screenshotStats(page) {
  const shots = {};
  for (const id of ['source', 'cartoon']) {
    const element = await page.$(`#${id}`);
    shots[id] = Buffer.from(await element.screenshot({ type: 'png' })).toString('base64');
  }
  return page.evaluate(async ({ source, cartoon }) => {
    const pixels = async (b64) => {
      const image = new Image();
      image.src = `data:image/png;base64,${b64}`;
      await image.decode();
      const c = new OffscreenCanvas(image.width, image.height).getContext('2d');
      c.drawImage(image, 0, 0);
      return c.getImageData(0, 0, image.width, image.height).data;
    };
    const a = await pixels(source), b = await pixels(cartoon);
    let sum = 0, sumSq = 0, diff = 0, n = 0;
    for (let i = 0; i < Math.min(a.length, b.length); i += 4) {
      const y = (b[i] + b[i + 1] + b[i + 2]) / 3;
      sum += y;
      sumSq += y * y;
      diff += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
      ++n;
    }
    const mean = sum / n;
    return { cartoonSpread: Math.sqrt(sumSq / n - mean * mean), meanDifference: diff / (3 * n) };
  }, shots);
}

test('camera frames: exact I420 path, native bytes, a cartoon on screen, styles switch', { skip },
     async () => {
  const { page, problems } = await openDemo('camera&log&style=2');
  await waitFrames(page, 30);
  await page.click('#styles button[data-style="7"]');
  await page.waitForFunction(
      () => window.stylizeDemo.frames.filter((f) => f.style === 7).length >= 30,
      { timeout: 60000, polling: 50 });
  const stats = await screenshotStats(page);
  await page.screenshot({ path: join(process.env.STY_WEB_OUT ?? scratch, 'demo-screenshot.png') });
  const log = await page.evaluate(() => window.stylizeDemo.frames.slice());
  const errors = await page.evaluate(() => window.stylizeDemo.errors);
  await page.close();
  assert.deepEqual([...problems, ...errors], []);

  // Every camera frame is one of the clip's, as it is in the file.
  assert.ok(log.every((f) => f.format === 'I420'), `formats: ${[...new Set(log.map((f) => f.format))]}`);
  const indexOf = new Map(clip.frames.map((f, k) => [digest(f), k]));
  const sequence = log.map((f, k) => {
    assert.ok(indexOf.has(f.input), `camera frame ${k} is not a frame of the clip`);
    return { index: indexOf.get(f.input), style: f.style };
  });
  const styles = [...new Set(sequence.map((s) => s.style))];
  assert.deepEqual(styles, [2, 7]);

  const expected = replayNatively(sequence);
  const mismatches = log.filter((f, k) => f.output !== expected[k]).length;
  assert.equal(mismatches, 0, `${mismatches} of ${log.length} frames differ from the native library`);

  // Without the switch the frames after it would have come out otherwise.
  const switched = sequence.findIndex((s) => s.style === 7);
  const unswitched = replayNatively(sequence.map((s) => ({ index: s.index, style: 2 })));
  const unchanged = log.slice(switched).filter((f, k) => f.output === unswitched[switched + k]).length;
  assert.equal(unchanged, 0, 'frames after the style switch equal those of the old style');

  // The page shows the cartoon: a picture (not blank), and not the camera's.
  assert.ok(stats.cartoonSpread > 10, `cartoon canvas spread ${stats.cartoonSpread}`);
  assert.ok(stats.meanDifference > 4, `cartoon differs from the camera by ${stats.meanDifference}`);
});

test('the style thumbnails differ from each other', { skip }, async () => {
  const { page } = await openDemo('camera');
  await page.waitForFunction(() => window.stylizeDemo.shown() > 3, { timeout: 60000 });
  const thumbs = await page.waitForFunction(() => {
    const canvases = [...document.querySelectorAll('#styles canvas')];
    const sums = canvases.map((c) => {
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let h = 0;
      for (let i = 0; i < d.length; ++i) h = (Math.imul(h, 31) + d[i]) | 0;
      return h;
    });
    return sums.every((s) => s !== 0) && new Set(sums).size === canvases.length ? sums : false;
  }, { timeout: 30000, polling: 200 });
  assert.equal((await thumbs.jsonValue()).length, 9);
  await page.close();
});

// RGB VideoFrames go through the library's RGB conversion in their own format: the cartoon equals
// processRGBA's of the same pixels, an X byte left as it was.
test('RGB VideoFrames come out as processRGBA makes their pixels', { skip }, async () => {
  const { page, problems } = await openDemo('');
  const results = await page.evaluate(async () => {
    const { createStylizer } = await import('../stylize.mjs');
    const [w, h] = [61, 45];
    const rgba = new Uint8Array(w * h * 4);
    for (let i = 0; i < rgba.length; ++i) rgba[i] = (i * 37 + (i >> 7) * 11) % 251;
    const results = {};
    for (const [format, order] of [['RGBA', 'RGBA'], ['RGBX', 'RGBA'], ['BGRA', 'BGRA'], ['BGRX', 'BGRA']]) {
      const frame = new VideoFrame(rgba, { format, codedWidth: w, codedHeight: h, timestamp: 0 });
      const a = await createStylizer(w, h), b = await createStylizer(w, h);
      const { data, layout } = await a.processVideoFrame(frame, 6);
      frame.close();
      const expected = b.processRGBA(rgba, 6, undefined, { order });
      // processRGBA gives RGBA; the frame's cartoon is in the frame's order.
      const swap = order === 'BGRA';
      let differing = 0;
      for (let i = 0; i < data.length; ++i) {
        const c = i % 4, base = i - c;
        const want = expected[base + (swap && c !== 3 ? 2 - c : c)];
        if (data[i] !== want) ++differing;
      }
      results[format] = { layout, length: data.length, differing };
      a.free();
      b.free();
    }
    return results;
  });
  await page.close();
  assert.deepEqual(problems, []);
  for (const [format, r] of Object.entries(results))
    assert.deepEqual(r, { layout: format, length: 61 * 45 * 4, differing: 0 }, format);
});

// A hash of each thumbnail's pixels, or null while any is still blank.
function thumbnailHashes(page) {
  return page.evaluate(() => {
    const hashes = [...document.querySelectorAll('#styles canvas')].map((c) => {
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let h = 0;
      for (let i = 0; i < d.length; ++i) h = (Math.imul(h, 31) + d[i]) | 0;
      return h;
    });
    return hashes.every((h) => h !== 0) ? hashes : null;
  });
}

// A camera that starts black, as many do while their exposure settles: the thumbnails made of its
// first frames are nine times the same black picture, and must follow the picture once it comes.
test('the style thumbnails follow the camera\'s picture', { skip }, async () => {
  const header = readFileSync(clipPath).subarray(0, readFileSync(clipPath).indexOf(0x0a) + 1);
  const black = new Uint8Array(clip.frames[0].length).fill(128).fill(0, 0, width * height);
  const frames = [...Array(20).fill(black), ...clip.frames];  // 2 s of black at 10 fps, then 3 s
  const camera = join(scratch, 'black-start.y4m');
  writeFileSync(camera, Buffer.concat([header, ...frames.flatMap((f) => [Buffer.from('FRAME\n'), f])]));
  const darkBrowser = await launchBrowser(camera, 'profile-black-start');
  try {
    const { page, problems } = await openDemo('camera', darkBrowser);
    const seen = [];  // the thumbnails' hashes, each time they change
    const started = Date.now();
    while (Date.now() - started < 30000) {
      const hashes = await thumbnailHashes(page);
      if (hashes && hashes.join() !== seen.at(-1)?.join()) seen.push(hashes);
      if (seen.length > 1 && new Set(seen.at(-1)).size === hashes.length) break;
      await new Promise((done) => setTimeout(done, 100));
    }
    const sets = await page.evaluate(() => window.stylizeDemo.thumbs?.() ?? 0);
    const seconds = (Date.now() - started) / 1000;
    await page.close();
    assert.deepEqual(problems, []);
    assert.ok(seen.length > 0, 'no thumbnails were drawn');
    assert.equal(new Set(seen[0]).size, 1, 'the first thumbnails are not of the black frames');
    assert.equal(new Set(seen.at(-1)).size, 9, 'the thumbnails never showed the picture in nine styles');
    assert.ok(sets >= 2 && sets <= seconds + 3, `${sets} sets of thumbnails in ${seconds} s`);
  } finally {
    await darkBrowser.close();
  }
});

// coffee.png has sides the library takes; chelsea.png (451 x 300) is padded on the way in.
for (const [photo, style] of [['coffee.png', 5], ['chelsea.png', 2]]) {
  test(`a dropped photo comes out as the stylize tool makes it: ${photo}`, { skip }, async () => {
    const expectedPng = join(scratch, `tool-${photo}`);
    execFileSync(`${native}/tools/stylize`,
                 [`${repoRoot}samples/${photo}`, '--style', String(style), '-q', '-o', expectedPng]);
    const { page, problems } = await openDemo(`style=${style}`);
    const input = await page.$('#file');
    await input.uploadFile(`${repoRoot}samples/${photo}`);
    await page.waitForFunction(() => window.stylizeDemo.shown() >= 1, { timeout: 30000 });
    const result = await page.evaluate(async (b64) => {
      const image = new Image();
      image.src = `data:image/png;base64,${b64}`;
      await image.decode();
      const canvas = document.getElementById('cartoon');
      const c = new OffscreenCanvas(image.width, image.height).getContext('2d');
      c.drawImage(image, 0, 0);
      const tool = c.getImageData(0, 0, image.width, image.height).data;
      const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let differing = 0;
      for (let i = 0; i < tool.length; ++i) if (tool[i] !== shown[i]) ++differing;
      return { tool: [image.width, image.height], page: [canvas.width, canvas.height], differing };
    }, readFileSync(expectedPng).toString('base64'));

    // The snapshot button saves the cartoon as a PNG: the same pixels again.
    const downloads = join(scratch, `downloads-${photo}`);
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#snapshot');
    const saved = join(downloads, `cartoon-style${style}.png`);
    for (let waited = 0; !existsSync(saved) && waited < 10000; waited += 100)
      await new Promise((done) => setTimeout(done, 100));
    const snapshot = await page.evaluate(async (b64, toolB64) => {
      const pixels = async (data) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const c = new OffscreenCanvas(image.width, image.height).getContext('2d');
        c.drawImage(image, 0, 0);
        return c.getImageData(0, 0, image.width, image.height).data;
      };
      const a = await pixels(b64), b = await pixels(toolB64);
      return a.length === b.length && a.every((v, i) => v === b[i]);
    }, readFileSync(saved).toString('base64'), readFileSync(expectedPng).toString('base64'));
    await page.close();
    assert.deepEqual(problems, []);
    assert.deepEqual(result.page, result.tool);
    assert.equal(result.differing, 0);
    assert.ok(snapshot, 'the snapshot PNG holds the cartoon');
  });
}

test('where frames cannot be had as VideoFrames, the camera goes through a canvas', { skip },
     async () => {
  const { page, problems } = await openDemo('camera&path=rgba&style=4');
  await page.waitForFunction(() => window.stylizeDemo.shown() >= 10, { timeout: 60000 });
  const stats = await screenshotStats(page);
  const text = await page.$eval('#stats', (e) => e.textContent);
  const errors = await page.evaluate(() => window.stylizeDemo.errors);
  await page.close();
  assert.deepEqual([...problems, ...errors], []);
  assert.match(text, /RGBA canvas/);
  assert.ok(stats.cartoonSpread > 10, `cartoon canvas spread ${stats.cartoonSpread}`);
  assert.ok(stats.meanDifference > 4, `cartoon differs from the camera by ${stats.meanDifference}`);
});
