// The regression scenarios through the JavaScript module under node, with the scalar and the
// SIMD128 build: every output frame must give its digest of tests/pipeline/golden.txt. The frames
// come from scenario_dump (STY_WEB_SCENARIOS: the folder it wrote).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { digest, readGolden, readScenarios } from './frames.mjs';
import { stylize } from './package.mjs';

const golden = readGolden();
const list = readScenarios(process.env.STY_WEB_SCENARIOS ?? 'build-web/scenarios');

for (const simd of [false, true]) {
  test(`golden digests, ${simd ? 'SIMD128' : 'scalar'} build`, async (t) => {
    const library = await stylize.loadStylize({ simd });
    assert.equal(library.simd, simd);
    const seen = new Set();
    for (const s of list) {
      await t.test(s.name, () => {
        const stylizer = library.createStylizer(s.width, s.height);
        try {
          s.frames.forEach((frame, k) => {
            const key = `${s.name} ${k}`;
            seen.add(key);
            const out = stylizer.process(frame, s.styles[k], { layout: s.layout });
            assert.equal(digest(out), golden.get(key), key);
          });
        } finally {
          stylizer.free();
        }
      });
    }
    assert.deepEqual([...golden.keys()].filter((key) => !seen.has(key)), [],
                     'golden frames that no scenario produced');
  });
}
