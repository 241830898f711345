// The static server of the demo (web/serve.mjs) on the built package: / leads to the demo page,
// folders are served with their slash so that the page's relative links resolve, and nothing
// outside the root is served.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { spawnSync } from 'node:child_process';
import { relative } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../serve.mjs';
import { repoRoot } from './frames.mjs';
import { packageDir } from './package.mjs';

let server, origin;

before(async () => {
  server = await serve(packageDir);
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => server.close());

test('the root leads to the demo page', async () => {
  const response = await fetch(`${origin}/`);
  assert.equal(response.status, 200);
  assert.equal(response.url, `${origin}/demo/`);
  assert.match(await response.text(), /<title>[^<]*cartoon camera<\/title>/);
});

test('a folder without its slash is redirected to it', async () => {
  const response = await fetch(`${origin}/demo`, { redirect: 'manual' });
  assert.equal(response.status, 302);
  assert.equal(response.headers.get('location'), '/demo/');
});

test('redirects keep the query, which holds the demo page\'s options', async () => {
  const cases = [['/?refine=1', '/demo/?refine=1'], ['/demo?refine=1&x=2', '/demo/?refine=1&x=2']];
  for (const [path, location] of cases) {
    const response = await fetch(`${origin}${path}`, { redirect: 'manual' });
    assert.equal(response.status, 302, path);
    assert.equal(response.headers.get('location'), location, path);
  }
});

test('files have their types, and nothing outside the root is served', async () => {
  const module = await fetch(`${origin}/dist/stylize-core.wasm`);
  assert.equal(module.headers.get('content-type'), 'application/wasm');
  // A file that exists outside the root, its slashes escaped so that the URL keeps its dots.
  const outside = `/${relative(packageDir, `${repoRoot}README.md`).replaceAll('/', '%2F')}`;
  for (const path of [outside, '/no-such-file'])
    assert.equal((await fetch(`${origin}${path}`)).status, 404, path);
});

test('a port that cannot be had ends the server with one line saying so', () => {
  const script = fileURLToPath(new URL('../serve.mjs', import.meta.url));
  for (const port of [String(server.address().port), '70000']) {
    const run = spawnSync(process.execPath, [script, packageDir, port], { encoding: 'utf8' });
    assert.equal(run.status, 1, port);
    assert.equal(run.stdout, '', port);
    const said = new RegExp(`^serve: cannot listen on 127\\.0\\.0\\.1:${port}: .+; give another port`);
    assert.match(run.stderr, said, port);
    assert.equal(run.stderr.split('\n').length, 2, run.stderr); // one line, no stack trace
  }
});
