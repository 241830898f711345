// The module's copies of the headers' constants (in stylize.mjs and its declarations), the texts it
// gives for status codes and the package's version, against the headers as the compiler reads them:
// tests/abi/header_constants.c in STY_WEB_NATIVE (scripts/web-test.sh builds it).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { packageDir, stylize } from './package.mjs';

const native = process.env.STY_WEB_NATIVE;
const skip = !native && 'STY_WEB_NATIVE not set';
const headers = native
  ? JSON.parse(execFileSync(`${native}/tests/abi/header_constants`, { encoding: 'utf8' }))
  : { constants: {}, status_texts: {} };

// Constants of the headers that the module has no copy of, by their full names: it starts no
// worker threads, leaves the size limit to the library, has no frame API, and its version is the
// package's (compared below).
const NOT_COPIED = ['STY_MAX_THREADS', 'STY_MAX_PIXELS', 'STY_FORMAT_I420', 'STY_VERSION',
  'STY_VERSION_MAJOR', 'STY_VERSION_MINOR', 'STY_VERSION_PATCH'];

// Where the module keeps its copy of a header's constant: a member of one of its tables, or an
// export of the same name.
const TABLES = [[/^STY_(OK)$/, 'Status'], [/^STY_ERR_(\w+)$/, 'Status'], [/^STY_LAYOUT_(\w+)$/, 'LAYOUTS'],
                [/^STY_(RGB24|BGR24|RGBA|BGRA|ARGB|ABGR)$/, 'PIXEL_FORMATS']];

function expectedExports() {
  const expected = {};
  for (const [name, value] of Object.entries(headers.constants)) {
    if (NOT_COPIED.includes(name)) continue;
    const table = TABLES.find(([pattern]) => pattern.test(name));
    if (table) {
      expected[table[1]] ??= {};
      expected[table[1]][table[0].exec(name)[1]] = value;
    } else {
      expected[name.slice('STY_'.length)] = value;
    }
  }
  return expected;
}

// The constants stylize.d.ts declares: tables of literal types and single literals.
function declaredConstants() {
  const source = readFileSync(`${packageDir}/stylize.d.ts`, 'utf8');
  const declared = {};
  for (const [, name, body] of source.matchAll(/export declare const (\w+): Readonly<\{([^}]*)\}>/g)) {
    declared[name] = Object.fromEntries([...body.matchAll(/(\w+): (-?\d+);/g)].map(([, k, v]) => [k, Number(v)]));
  }
  for (const [, name, value] of source.matchAll(/export declare const (\w+): (-?\d+);/g)) {
    declared[name] = Number(value);
  }
  return declared;
}

test('the module copies every constant of the headers it uses, exactly', { skip }, () => {
  // A constant added to a header fails this test until the module copies it or lists it above.
  const expected = expectedExports();
  const actual = Object.fromEntries(Object.keys(expected).map(
    (name) => [name, typeof expected[name] === 'object' ? { ...stylize[name] } : stylize[name]]));
  assert.deepEqual(actual, expected);
});

test('every constant listed as not copied is one of the headers\' own', { skip }, () => {
  assert.deepEqual(NOT_COPIED.filter((name) => !(name in headers.constants)), []);
});

test('the declarations give the module\'s constants their values', { skip }, () => {
  const declared = declaredConstants();
  assert.deepEqual(declared, expectedExports());
});

test('status texts are the library\'s own', { skip }, async () => {
  const library = await stylize.loadStylize({ simd: false });
  for (const [status, text] of Object.entries(headers.status_texts)) {
    assert.equal(library.statusText(Number(status)), text);
  }
});

test('the package carries the headers\' version', { skip }, () => {
  const c = headers.constants;
  const manifest = JSON.parse(readFileSync(`${packageDir}/package.json`, 'utf8'));
  assert.equal(manifest.version, `${c.STY_VERSION_MAJOR}.${c.STY_VERSION_MINOR}.${c.STY_VERSION_PATCH}`);
});
