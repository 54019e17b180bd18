// A static file server for the built page: what any web host does, and nothing more (no
// special headers are needed). Used by scripts/web and by the browser tests.
//
//   node web/serve.mjs [DIRECTORY] [--host ADDRESS] [--port N]
//
// Serves DIRECTORY (default build/web) on 127.0.0.1 unless another address is asked for; port 0
// takes a free one. Prints the page's address.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.keys': 'text/plain; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// The file a request path names inside root, or null when it would lead outside it.
function fileFor(root, requestPath) {
  let name;
  try {
    name = decodeURIComponent(requestPath.split('?')[0]);
  } catch {
    return null;
  }
  const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

export async function startServer(root, { host = '127.0.0.1', port = 0 } = {}) {
  const base = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    const file = fileFor(base, request.url ?? '/');
    const info = file && (await stat(file).catch(() => null));
    if (!info || !info.isFile()) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, {
      'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
      'content-length': info.size,
      'cache-control': 'no-cache',
    });
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  return { server, url: `http://${shownHost}:${address.port}/` };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const options = {};
  let root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../build/web');
  for (let i = 0; i < args.length; i += 1) {
    if (args[i] === '--host') options.host = args[++i];
    else if (args[i] === '--port') options.port = Number(args[++i]);
    else root = args[i];
  }
  const { url } = await startServer(root, { port: 8000, ...options });
  console.log(`Hydral is served at ${url} (Ctrl+C stops the server)`);
}
