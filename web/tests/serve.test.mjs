// The page's server (web/serve.mjs) as scripts/web runs it, on a small folder of its own: what
// it serves and refuses, that no request ends it, its command line and the addresses it prints.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const server = fileURLToPath(new URL('../serve.mjs', import.meta.url));
const runningAsRoot = process.getuid?.() === 0;
const NOBODY = 65534;

// The site: a page, a folder with its own page, and a folder the site may not show.
let site;
let outside;
before(() => {
  outside = mkdtempSync(path.join(os.tmpdir(), 'hydral-outside-'));
  writeFileSync(path.join(outside, 'secret.txt'), 'not for the page\n');
  site = mkdtempSync(path.join(os.tmpdir(), 'hydral-serve-'));
  chmodSync(site, 0o755);  // a server run as another user reads it too
  writeFileSync(path.join(site, 'index.html'), '<p>page</p>\n');
  writeFileSync(path.join(site, 'empty.txt'), '');
  mkdirSync(path.join(site, 'docs'));
  writeFileSync(path.join(site, 'docs', 'index.html'), '<p>docs</p>\n');
  writeFileSync(path.join(site, 'docs', 'handbook.md'), '# Handbook\n');
  symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'secret.txt'));
  symlinkSync(outside, path.join(site, 'elsewhere'));
  symlinkSync('docs/handbook.md', path.join(site, 'handbook.md'));
  mkdirSync(path.join(site, 'page.html'));  // a folder where a file is expected
  assert.equal(spawnSync('mkfifo', [path.join(site, 'pipe.keys')]).status, 0);
});
after(() => {
  rmSync(site, { recursive: true, force: true });
  rmSync(outside, { recursive: true, force: true });
});

// { status, headers, body } of a GET (or another method) on url.
function request(url, method = 'GET') {
  return new Promise((resolve, reject) => {
    http.request(url, { method }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks).toString() }));
      response.on('error', reject);
    }).on('error', reject).end();
  });
}

// The server on a free port, once it has printed where; stop() ends it, as does the test's end.
async function startServe(t, args = [site], options = {}, program = server) {
  const child = spawn(process.execPath, [program, ...args, '--port', '0'], options);
  let printed = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = once(child, 'exit');
  t.after(() => child.kill());
  // Its address, or its end when it has none to print.
  await new Promise((resolve) => {
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      if (printed.includes('\n')) resolve();
    });
    exited.then(resolve);
  });
  const url = /(http:\/\/\S+\/) /.exec(printed)?.[1];
  assert.ok(url, `the server printed no address: ${printed}${stderr}`);
  return {
    url,
    printed: () => printed,
    alive: () => child.exitCode === null && child.signalCode === null,
    stderr: () => stderr,
    async stop() {
      child.kill();
      await exited;
    },
  };
}

test('serves the files inside its folder and nothing outside it', async (t) => {
  const serve = await startServe(t);
  const cases = [
    ['/', 200, '<p>page</p>\n'],
    ['/index.html?HYDMODE=E', 200, '<p>page</p>\n'],
    ['/docs/', 200, '<p>docs</p>\n'],
    ['/docs/?handbook.md', 200, '<p>docs</p>\n'],
    ['/handbook.md', 200, '# Handbook\n'],  // a link that stays inside
    ['/empty.txt', 200, ''],
    ['/secret.txt', 404],  // a link out of the folder
    ['/elsewhere/secret.txt', 404],  // a folder linked from outside
    ['/../secret.txt', 404],
    ['/%2e%2e/%2e%2e/etc/hostname', 404],
    ['/docs/..%2f..%2fetc%2fhostname', 404],
    ['/page.html', 301],  // a folder
    ['/pipe.keys', 404],  // not a file: answered without waiting for a writer
    ['/index.html%00.png', 404],
    ['/%E0%A4%A', 404],
    ['/missing.html', 404],
  ];
  for (const [address, status, body] of cases) {
    const got = await request(`${serve.url.slice(0, -1)}${address}`);
    assert.equal(got.status, status, address);
    if (body !== undefined) assert.equal(got.body, body, address);
  }
  const moved = await request(`${serve.url}docs?handbook.md`);
  assert.deepEqual([moved.status, new URL(moved.headers.location, `${serve.url}docs?handbook.md`).href],
                   [301, `${serve.url}docs/?handbook.md`]);
  assert.equal((await request(`${serve.url}docs/handbook.md`)).headers['content-type'], 'text/markdown; charset=utf-8');
  const head = await request(serve.url, 'HEAD');
  assert.deepEqual([head.status, head.headers['content-length'], head.body], [200, '12', '']);
  assert.ok(serve.alive());
  await serve.stop();
});

test('a file it may not read answers 403, and the server goes on', async (t) => {
  const unreadable = path.join(site, 'unreadable.keys');
  writeFileSync(unreadable, '  1\n');
  chmodSync(unreadable, 0o000);
  t.after(() => unlinkSync(unreadable));
  // Root reads any file, so then the server runs as another user, as a class's server would,
  // from a copy that user may read wherever the clone is.
  let serve;
  if (runningAsRoot) {
    const copy = mkdtempSync(path.join(os.tmpdir(), 'hydral-server-'));
    t.after(() => rmSync(copy, { recursive: true, force: true }));
    chmodSync(copy, 0o755);
    copyFileSync(server, path.join(copy, 'serve.mjs'));
    serve = await startServe(t, [site], { uid: NOBODY, gid: NOBODY }, path.join(copy, 'serve.mjs'));
  } else {
    serve = await startServe(t);
  }
  const refused = await request(`${serve.url}unreadable.keys`);
  if (refused.status === 200) {
    await serve.stop();
    t.skip('this file system lets the server read a file of mode 000');
    return;
  }
  assert.equal(refused.status, 403);
  assert.equal((await request(serve.url)).status, 200);
  assert.ok(serve.alive(), serve.stderr());
  await serve.stop();
});

test('a file rebuilt or removed while it is asked for answers what it holds or 404, and the server goes on', async (t) => {
  // As during a rebuild: another process writes the file (anew, then over itself) and removes
  // it, over and over, while requests for it keep coming, so that some come between the server's
  // look and its read, and some reads meet a file cut short.
  const serve = await startServe(t);
  const file = path.join(site, 'rebuilt.js');
  const text = 'x'.repeat(4096);
  const rebuild = spawn(process.execPath, ['-e', `
    const fs = require('fs');
    const [file, text] = process.argv.slice(1);
    process.stdout.write('started\\n');
    for (;;) { fs.writeFileSync(file, text); fs.writeFileSync(file, text); fs.rmSync(file, { force: true }); }`,
    file, text], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => rebuild.kill());
  await new Promise((resolve, reject) => {
    rebuild.stdout.once('data', resolve);
    rebuild.once('exit', (status) => reject(new Error(`the rebuild ended (${status})`)));
  });
  const outcomes = new Set();
  // Some hundreds of rounds, and on until both a file and its absence have been met.
  for (let round = 0; (round < 500 || !(outcomes.has(200) && outcomes.has(404))) && serve.alive(); round += 1) {
    const asked = Array.from({ length: 8 }, () => request(`${serve.url}rebuilt.js`).catch((error) => error));
    for (const got of await Promise.all(asked)) {
      // An answer broken off (the file cut after its length was sent) is the browser's to see.
      if (got instanceof Error) {
        assert.ok(serve.alive(), `the server went away: ${got.message} ${serve.stderr()}`);
        assert.match(got.code ?? got.message, /ECONNRESET|aborted/);
        outcomes.add('cut');
        continue;
      }
      outcomes.add(got.status);
      if (got.status === 200) assert.ok(text.startsWith(got.body) && got.body.length === Number(got.headers['content-length']));
      else assert.equal(got.status, 404);
    }
  }
  rebuild.kill();
  assert.equal((await request(serve.url)).status, 200);
  assert.ok(serve.alive(), serve.stderr());
  await serve.stop();
});

test('an address as long as a browser sends is served (a key script in keys=)', async (t) => {
  const serve = await startServe(t);
  // Chromium's longest URL is 2 MiB; a script of the keys of a long session fills much of it.
  for (const length of [20000, 2 * 1024 * 1024 - 100]) {
    const script = encodeURIComponent('  1\n1\n'.repeat(length)).slice(0, length);
    const got = await request(`${serve.url}?keys=${script}`);
    assert.equal(got.status, 200, `keys= of ${length} characters`);
  }
  assert.ok(serve.alive());
  await serve.stop();
});

test('bad options are refused in one line with status 2, nothing served', async (t) => {
  const taken = http.createServer();
  await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  t.after(() => taken.close());
  const cases = [
    [['--port', 'abc'], /--port takes a whole number from 0 to 65535, not "abc"/],
    [['--port', '70000'], /--port takes a whole number from 0 to 65535, not "70000"/],
    [['--port', '-1'], /--port takes a whole number/],
    [['--port'], /--port needs a value/],
    [['--host'], /--host needs a value/],
    [['--verbose'], /unknown option "--verbose"/],
    [[site, site], /one folder only/],
    [[path.join(site, 'no-such-folder')], /is not a folder/],
    [[path.join(site, 'index.html')], /is not a folder/],
    [['--port', String(taken.address().port)], new RegExp(`port ${taken.address().port} on 127.0.0.1 is taken`)],
    [['--host', '192.0.2.1'], /"192.0.2.1" is not an address of this machine/],
    [['--port', '\u001b[2J'], /not "\\u001b\[2J"/],
  ];
  for (const [args, said] of cases) {
    const run = spawnSync(process.execPath, [server, ...(args[0]?.startsWith('-') ? [site, ...args] : args)],
                          { encoding: 'utf8', timeout: 30000 });
    const name = args.join(' ');
    assert.equal(run.status, 2, `${name}: ${run.stderr}`);
    assert.equal(run.stdout, '', name);
    assert.match(run.stderr, /^serve\.mjs: [^\n]*\n$/, name);
    assert.match(run.stderr, said, name);
  }
});

test('listening on every address, it prints an address a browser opens', async (t) => {
  const cases = [['0.0.0.0', '127.0.0.1'], ['::', '[::1]']];
  for (const [host, loopback] of cases) {
    const serve = await startServe(t, [site, '--host', host]);
    assert.match(serve.url, new RegExp(`^http://${loopback.replace(/[[\]]/g, '\\$&')}:\\d+/$`), host);
    assert.match(serve.printed(), / \(listening on every address of this machine[;,]/, host);
    assert.equal((await request(serve.url)).status, 200, host);
    await serve.stop();
  }
});
