// The demo page in headless Chromium with a 640 x 480 camera at 30 frames a second (the sample
// clip scaled, as a fake camera): the frame rate the page shows its cartoon at and the worker's ms
// per frame, over ten seconds after a warm-up. A measurement, not a test.
//   node browser.mjs PACKAGE_DIR FRAMES.i420 WORK_DIR   (640 x 480 I420 frames; scripts/web-bench.sh)
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { serve } from '../serve.mjs';

const [packageDir, framesPath, workDir] = process.argv.slice(2);
// puppeteer-core is installed for the tests, in web/test.
const fromTests = createRequire(new URL('../test/package.json', import.meta.url));
const { default: puppeteer } = await import(fromTests.resolve('puppeteer-core'));
const width = 640, height = 480, size = (width * height * 3) / 2;

const frames = readFileSync(framesPath);
const parts = [Buffer.from(`YUV4MPEG2 W${width} H${height} F30:1 Ip A1:1 C420jpeg\n`)];
for (let at = 0; at + size <= frames.length; at += size)
  parts.push(Buffer.from('FRAME\n'), frames.subarray(at, at + size));
const camera = join(workDir, 'camera_640x480_30fps.y4m');
writeFileSync(camera, Buffer.concat(parts));

const server = await serve(packageDir);
const browser = await puppeteer.launch({
  executablePath: execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim(),
  headless: true,
  userDataDir: join(workDir, 'bench-profile'),
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic',
         '--no-first-run', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
         `--use-file-for-fake-video-capture=${camera}`],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/demo/?camera`);
  await page.waitForFunction(() => window.stylizeDemo?.shown() > 60, { timeout: 60000 });
  const start = await page.evaluate(() => ({ shown: window.stylizeDemo.shown(), t: performance.now() }));
  await new Promise((done) => setTimeout(done, 10000));
  const end = await page.evaluate(() => ({
    shown: window.stylizeDemo.shown(), t: performance.now(),
    stats: document.getElementById('stats').textContent,
  }));
  const fps = ((end.shown - start.shown) * 1000) / (end.t - start.t);
  console.log(`browser, 640 x 480 camera at 30 fps: ${fps.toFixed(1)} fps shown; page says "${end.stats}"`);
} finally {
  await browser.close();
  server.close();
}
