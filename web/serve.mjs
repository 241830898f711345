// A static file server for the demo and the browser tests, on 127.0.0.1 only.
//   node serve.mjs ROOT [PORT]   (PORT 0 or absent: any free port; the URL is printed)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.y4m': 'application/octet-stream',
};

async function isFile(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

function redirect(response, location) {
  response.writeHead(302, { Location: location, 'Content-Type': 'text/plain' });
  response.end(`${location}\n`);
}

/**
 * Serves root on 127.0.0.1:port; resolves to the listening server once it listens. A folder is
 * served as its index.html, and / of a root without one leads to the demo (demo/index.html).
 */
export function serve(root, port = 0) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://127.0.0.1');
      const path = decodeURIComponent(url.pathname);
      let file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error('outside the root');
      if ((await stat(file)).isDirectory()) {
        // Relative links of the folder's page resolve against the folder only with its slash.
        // Redirects keep the query: the demo reads its options from it (?refine=1).
        if (!path.endsWith('/')) return redirect(response, `${url.pathname}/${url.search}`);
        file = join(file, 'index.html');
        if (file === join(base, 'index.html') && !(await isFile(file)) &&
            (await isFile(join(base, 'demo', 'index.html'))))
          return redirect(response, `/demo/${url.search}`);
      }
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root = '.', port = '0'] = process.argv.slice(2);
  try {
    const server = await serve(root, Number(port));
    console.log(`http://127.0.0.1:${server.address().port}/`);
  } catch (error) {
    // A port in use or out of range is the user's to change: one line, not a stack trace.
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}; ` +
                  'give another port, or 0 for a free one');
    process.exit(1);
  }
}
