// Frames and digests the web tests share with the native tests (tests/support/test_support.cpp).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export { digest } from '../demo/digest.mjs';

export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
export const dataPath = (name) => `${repoRoot}tests/data/${name}`;

/** The frames of an 8-bit 4:2:0 Y4M file: { width, height, frames: Uint8Array[] } (I420). */
export function readY4m(path) {
  const bytes = readFileSync(path);
  let pos = bytes.indexOf(0x0a);
  const header = bytes.subarray(0, pos).toString('latin1');
  if (!header.startsWith('YUV4MPEG2')) throw new Error(`${path} is not a Y4M file`);
  const width = Number(/ W(\d+)/.exec(header)[1]);
  const height = Number(/ H(\d+)/.exec(header)[1]);
  const size = (width * height * 3) / 2;
  const frames = [];
  ++pos;
  while (pos < bytes.length) {
    const end = bytes.indexOf(0x0a, pos);
    if (end < 0 || !bytes.subarray(pos, end).toString('latin1').startsWith('FRAME')) break;
    if (end + 1 + size > bytes.length) break;
    frames.push(new Uint8Array(bytes.subarray(end + 1, end + 1 + size)));
    pos = end + 1 + size;
  }
  return { width, height, frames };
}

/** "scenario frame digest" lines of tests/pipeline/golden.txt as a Map. */
export function readGolden() {
  const golden = new Map();
  for (const line of readFileSync(`${repoRoot}tests/pipeline/golden.txt`, 'utf8').split('\n')) {
    const [scenario, frame, value] = line.trim().split(/\s+/);
    if (value) golden.set(`${scenario} ${frame}`, value);
  }
  return golden;
}

/**
 * The regression scenarios as scenario_dump (tests/pipeline) writes them into dir: for each, its
 * name, size, layout, the style of each frame and the frames themselves in that layout.
 */
export function readScenarios(dir) {
  const list = [];
  for (const line of readFileSync(`${dir}/scenarios.txt`, 'utf8').split('\n')) {
    if (!line.trim()) continue;
    const [name, width, height, layout, styles] = line.trim().split(/\s+/);
    const size = (Number(width) * Number(height) * 3) / 2;
    const bytes = new Uint8Array(readFileSync(`${dir}/${name}.yuv`));
    const frames = [];
    for (let at = 0; at + size <= bytes.length; at += size) frames.push(bytes.subarray(at, at + size));
    list.push({ name, width: Number(width), height: Number(height), layout,
                styles: styles.split(',').map(Number), frames });
  }
  return list;
}
