// The module's RGBA path against the stylize tool: a photo through processRGBA, in every byte order
// it takes, must give the tool's PNG of the same photo, pixel for pixel, each pixel's alpha as it
// came in. The tool is STY_WEB_NATIVE's (scripts/web-test.sh builds it).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { digest, repoRoot } from './frames.mjs';
import { stylize } from './package.mjs';
import { readPng } from './png.mjs';

const native = process.env.STY_WEB_NATIVE;
const skip = !native && 'STY_WEB_NATIVE not set';
const scratch = mkdtempSync(join(tmpdir(), 'sty-rgba-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The pixels of rgba (R, G, B, A) in the byte order given.
function reorder(rgba, order) {
  const at = [...order].map((c) => 'RGBA'.indexOf(c));
  const out = new Uint8Array(rgba.length);
  for (let i = 0; i < rgba.length; i += 4) for (let c = 0; c < 4; ++c) out[i + c] = rgba[i + at[c]];
  return out;
}

// coffee.png has sides on the library's 8 x 4 grid; chelsea.png (451 x 300) has not; the refined
// look on both.
for (const [photo, style, refine] of [['coffee.png', 5, false], ['chelsea.png', 2, false],
                                      ['coffee.png', 0, true], ['chelsea.png', 3, true]]) {
  test(`processRGBA gives the stylize tool's picture: ${photo}${refine ? ', refined' : ''}`, { skip }, async () => {
    const toolPng = join(scratch, `tool-${style}-${photo}`);
    execFileSync(`${native}/tools/stylize`,
                 [`${repoRoot}samples/${photo}`, '--style', String(style), '-q', '-o', toolPng,
                  ...(refine ? ['--refine'] : [])]);
    const expected = readPng(toolPng);
    const input = readPng(`${repoRoot}samples/${photo}`);
    const { width, height } = input;
    assert.deepEqual([expected.width, expected.height], [width, height]);
    // A pattern of alpha, which must come back as it went in and change nothing else.
    for (let i = 3; i < input.rgba.length; i += 4) input.rgba[i] = (i * 7) & 0xff;
    const library = await stylize.loadStylize();
    for (const order of ['RGBA', 'BGRA', 'ARGB', 'ABGR']) {
      const stylizer = library.createStylizer(width, height, { refine });
      assert.equal(stylizer.refine, refine);
      const out = stylizer.processRGBA(reorder(input.rgba, order), style, undefined, { order });
      stylizer.free();
      let differing = 0;
      for (let i = 0; i < out.length; ++i) {
        const want = i % 4 === 3 ? input.rgba[i] : expected.rgba[i];
        if (out[i] !== want) ++differing;
      }
      assert.equal(differing, 0, `${order}: ${differing} bytes differ from the tool's (${digest(out)})`);
    }
  });
}
