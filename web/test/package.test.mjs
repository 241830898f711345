// What a web app gets: npm pack of the package, installed from the tarball into a fresh project,
// imported by name in node, and its TypeScript declarations checked against typical use.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { packageDir } from './package.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'sty-pack-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const npm = (args, cwd) => execFileSync('npm', [...args, '--no-audit', '--no-fund', '--loglevel=error'],
                                        { cwd, encoding: 'utf8' });

const [packed] = JSON.parse(npm(['pack', '--json', '--pack-destination', scratch], packageDir));
const app = join(scratch, 'app');
mkdirSync(app);
writeFileSync(join(app, 'package.json'), JSON.stringify({ name: 'app', private: true, type: 'module' }));
npm(['install', join(scratch, packed.filename)], app);

test('the tarball holds the module, its types and both builds', () => {
  const files = packed.files.map((f) => f.path).sort();
  assert.deepEqual(files, ['dist/stylize-core-simd.mjs', 'dist/stylize-core-simd.wasm',
                           'dist/stylize-core.mjs', 'dist/stylize-core.wasm', 'package.json',
                           'stylize.d.ts', 'stylize.mjs']);
});

test('an app imports it by name and stylizes a frame', () => {
  writeFileSync(join(app, 'main.mjs'), `
    import { createStylizer, STYLE_COUNT } from 'stylize-tamro';
    const s = await createStylizer(64, 48);
    const out = s.processI420(new Uint8Array(64 * 48 * 3 / 2).fill(90), STYLE_COUNT - 1);
    s.free();
    console.log(out.length);`);
  assert.equal(execFileSync('node', ['main.mjs'], { cwd: app, encoding: 'utf8' }).trim(), '4608');
});

test('the TypeScript declarations type typical use, and reject misuse', () => {
  const tsc = fileURLToPath(new URL('node_modules/typescript/bin/tsc', import.meta.url));
  const check = (source) => {
    writeFileSync(join(app, 'check.ts'), source);
    try {
      execFileSync('node', [tsc, '--noEmit', '--strict', '--target', 'es2022', '--module', 'nodenext',
                            '--moduleResolution', 'nodenext', '--lib', 'es2022,dom', 'check.ts'],
                   { cwd: app, encoding: 'utf8' });
      return '';
    } catch (e) {
      return e.stdout || String(e);
    }
  };
  assert.equal(check(`
    import { createStylizer, loadStylize, StylizeError, Status, type Stylizer } from 'stylize-tamro';
    export async function run(frame: Uint8Array, image: ImageData, video: VideoFrame): Promise<number> {
      const library = await loadStylize({ simd: 'auto' });
      const s: Stylizer = await createStylizer(640, 480, { steady: library.steadySupported });
      try {
        const a: Uint8Array = s.process(frame, 3, { layout: 'NV21' });
        const b: Uint8ClampedArray = s.processRGBA(image.data, 2);
        const { data, layout } = await s.processVideoFrame(video, 1);
        const l: 'I420' | 'NV12' | 'RGBA' | 'RGBX' | 'BGRA' | 'BGRX' = layout;
        return a.length + b.length + data.length + l.length;
      } catch (e) {
        if (e instanceof StylizeError && e.status === Status.BAD_STYLE) return e.reason.length;
        throw e;
      } finally {
        s.free();
      }
    }`), '');
  assert.match(check(`
    import { createStylizer } from 'stylize-tamro';
    const s = await createStylizer(640, 480);
    s.process(new Uint8Array(10), 1, { layout: 'YUY2' });
    export {};`), /YUY2/);
});
