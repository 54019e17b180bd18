// A static file server for the built page: what any web host does, and nothing more (no
// special headers are needed). Used by scripts/web and by the browser tests.
//
//   node web/serve.mjs [DIRECTORY] [--host ADDRESS] [--port N]
//
// Serves DIRECTORY (default build/web) on 127.0.0.1 unless another address is asked for (0.0.0.0
// or :: for every address of this machine); port 0 takes a free one. Prints the page's address.
//
// Only files inside DIRECTORY are served, judged on their real paths, so a symbolic link that
// leads out of it is not followed. A file that cannot be read answers 403, 404 or 500 and the
// server goes on. A request may be as long as a browser sends (a key script in keys=).
import { constants } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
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
  '.webmanifest': 'application/manifest+json',
};

// Chromium sends addresses of up to 2 MiB (its longest URL); the request's other headers come
// on top. Node's own limit, 16 KiB, refused a long key script in keys= with 431.
export const MAX_REQUEST_HEAD = 2 * 1024 * 1024 + 64 * 1024;

// Never following a link in the last step, and never waiting for a FIFO or a device to open.
const OPEN_FLAGS = constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK;

// An answer other than the file: its status, its one-line text and any headers.
class Answer extends Error {
  constructor(status, text, headers = {}) {
    super(text);
    this.status = status;
    this.headers = headers;
  }
}

const notFound = () => new Answer(404, 'not found');

// What a failed look-up or open means to the browser.
function answerFor(error) {
  if (error instanceof Answer) return error;
  if (error.code === 'EACCES' || error.code === 'EPERM') return new Answer(403, 'forbidden');
  if (['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG', 'ERR_INVALID_ARG_VALUE'].includes(error.code)) {
    return notFound();
  }
  return new Answer(500, 'the file could not be read');
}

const inside = (root, file) => file === root || file.startsWith(root + path.sep);
const pathOf = (requestUrl) => requestUrl.split('?')[0];

// The real path of the file a request names, when it lies inside root (itself a real path).
async function resolveFile(root, requestUrl) {
  let name;
  try {
    name = decodeURIComponent(pathOf(requestUrl));
  } catch {
    throw notFound();
  }
  const named = path.resolve(root, `.${name.endsWith('/') ? `${name}index.html` : name}`);
  if (!inside(root, named)) throw notFound();
  const file = await realpath(named);
  if (!inside(root, file)) throw notFound();
  return file;
}

// The file opened, once it is known to be one; the handle is then the caller's to close.
async function openFile(file, requestUrl) {
  const handle = await open(file, OPEN_FLAGS);
  try {
    const info = await handle.stat();
    if (info.isDirectory()) {
      // As web hosts do: a folder's address ends in a slash, so that its page's links resolve.
      // The address is relative, "./NAME/", which cannot lead to another host or scheme.
      const query = requestUrl.includes('?') ? requestUrl.slice(requestUrl.indexOf('?')) : '';
      const last = pathOf(requestUrl).split('/').pop();
      throw new Answer(301, 'moved', { location: `./${last}/${query}` });
    }
    if (!info.isFile()) throw notFound();
    return { handle, info };
  } catch (error) {
    await handle.close();
    throw error;
  }
}

async function answer(root, request, response) {
  const requestUrl = request.url ?? '/';
  let file;
  let opened;
  try {
    file = await resolveFile(root, requestUrl);
    opened = await openFile(file, requestUrl);
  } catch (error) {
    const { status, message, headers } = answerFor(error);
    response.writeHead(status, { 'content-type': 'text/plain; charset=utf-8', ...headers });
    response.end(`${message}\n`);
    return;
  }
  const { handle, info } = opened;
  response.writeHead(200, {
    'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
    'content-length': info.size,
    'cache-control': 'no-cache',
  });
  if (request.method === 'HEAD' || info.size === 0) {
    response.end();
    await handle.close();
    return;
  }
  // No more than the length promised; a read that fails or comes short (the file cut during a
  // rebuild) breaks the answer off, so that the browser sees it incomplete.
  const source = handle.createReadStream({ start: 0, end: info.size - 1 });
  source.on('error', () => response.destroy());
  source.on('end', () => (source.bytesRead === info.size ? response.end() : response.destroy()));
  response.on('close', () => source.destroy());
  source.pipe(response, { end: false });
}

// Serves root; resolves to { server, url, address } once listening, url the page's address as a
// browser on this machine opens it.
export async function startServer(root, { host = '127.0.0.1', port = 0 } = {}) {
  const base = await realpath(path.resolve(root));
  if (!(await stat(base)).isDirectory()) throw Object.assign(new Error('not a folder'), { code: 'ENOTDIR' });
  const server = http.createServer({ maxHeaderSize: MAX_REQUEST_HEAD }, (request, response) => {
    answer(base, request, response).catch(() => response.destroy());
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  return { server, url: addressUrl(loopbackFor(address.address), address.port), address };
}

const addressUrl = (host, port) => `http://${host.includes(':') ? `[${host}]` : host}:${port}/`;

// The address a browser on this machine opens for a server listening on every address.
function loopbackFor(address) {
  if (address === '0.0.0.0') return '127.0.0.1';
  if (address === '::') return '::1';
  return address;
}

// Node 18.0 to 18.3 gave the family as a number.
const isIPv4 = (entry) => entry.family === 'IPv4' || entry.family === 4;

// The addresses other machines may reach a server listening on every address by (not IPv6's
// link-local ones, which a browser opens only with the name of the interface).
function otherAddresses(address, port) {
  if (address !== '0.0.0.0' && address !== '::') return [];
  return Object.values(os.networkInterfaces()).flat()
    .filter((entry) => !entry.internal && (isIPv4(entry) || (address === '::' && !entry.address.startsWith('fe80:'))))
    .map((entry) => addressUrl(entry.address, port));
}

// A value as typed, quoted, its control characters shown as escapes.
const quoted = (value) => JSON.stringify(value);

const USAGE = 'usage: node web/serve.mjs [DIRECTORY] [--host ADDRESS] [--port N]';

// { root, host, port } from the command line; throws a one-line message for a bad one.
export function parseArguments(args, defaultRoot) {
  const options = { root: undefined, host: '127.0.0.1', port: 8000 };
  for (let i = 0; i < args.length; i += 1) {
    const option = args[i];
    if (option === '--host' || option === '--port') {
      i += 1;
      const value = args[i];
      if (value === undefined) throw new Error(`${option} needs a value (${USAGE})`);
      if (option === '--host') {
        if (value === '') throw new Error('--host needs an address, such as 127.0.0.1 or 0.0.0.0');
        options.host = value;
      } else {
        if (!/^\d{1,5}$/.test(value) || Number(value) > 65535) {
          throw new Error(`--port takes a whole number from 0 to 65535, not ${quoted(value)}`);
        }
        options.port = Number(value);
      }
    } else if (option.startsWith('-')) {
      throw new Error(`unknown option ${quoted(option)} (${USAGE})`);
    } else if (options.root !== undefined) {
      throw new Error(`one folder only, not ${quoted(options.root)} and ${quoted(option)} (${USAGE})`);
    } else {
      options.root = option;
    }
  }
  options.root ??= defaultRoot;
  return options;
}

// Why the server could not start, in one line.
function startFailure(error, { root, host, port }) {
  switch (error.code) {
    case 'ENOENT':
    case 'ENOTDIR':
      return `${quoted(root)} is not a folder (build the page first: cmake --build --preset web)`;
    case 'EADDRINUSE':
      return `port ${port} on ${host} is taken by another program (choose another with --port N, or 0 for a free one)`;
    case 'EACCES':
      return `not allowed to listen on port ${port} of ${host} (ports below 1024 need root; choose another with --port N)`;
    case 'EADDRNOTAVAIL':
    case 'ENOTFOUND':
    case 'EAI_AGAIN':
      return `${quoted(host)} is not an address of this machine (--host 127.0.0.1, or 0.0.0.0 for all)`;
    default:
      return `could not serve ${quoted(root)} on ${host} port ${port} (${error.message})`;
  }
}

async function main(args) {
  const defaultRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../build/web');
  let options;
  try {
    options = parseArguments(args, defaultRoot);
  } catch (error) {
    console.error(`serve.mjs: ${error.message}`);
    return 2;
  }
  let started;
  try {
    started = await startServer(options.root, options);
  } catch (error) {
    console.error(`serve.mjs: ${startFailure(error, options)}`);
    return 2;
  }
  const { url, address } = started;
  const others = otherAddresses(address.address, address.port);
  const everywhere = url === addressUrl(address.address, address.port) ? ''
    : `listening on every address of this machine${others.length > 0 ? `, from elsewhere ${others.join(' ')}` : ''}; `;
  console.log(`Hydral is served at ${url} (${everywhere}Ctrl+C stops the server)`);
  return 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const status = await main(process.argv.slice(2));
  if (status !== 0) process.exit(status);
}
