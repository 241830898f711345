// The RGBA path of the module uses the stylize tool's conversions: rgba_check compares them with
// libyuv's natively (STY_WEB_NATIVE: the folder scripts/web-test.sh built it in).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

const native = process.env.STY_WEB_NATIVE;

test('RGBA conversions give libyuv\'s J420 bytes', { skip: !native && 'STY_WEB_NATIVE not set' }, () => {
  const report = execFileSync(`${native}/rgba_check`, { encoding: 'utf8' });
  assert.match(report, /^0 of \d+ conversions differ/m);
});
