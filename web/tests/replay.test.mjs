// The second, unseen run (window.hydralReplay): a session's keys replayed in a worker give the
// native headless replay's results CSV, and the normal subject the native batch CSV, to the byte;
// what the program refuses rejects with its own words, a module that cannot run with a clear
// message and a fresh worker for the next run; and the visible session is left as it was.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { sharedBrowser, visitedPage } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import { keysOfText, runNativeSession, textRows, typeKeys, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

const lessonKeys = readFileSync(path.join(sourceDir, 'lessons/haemorrhage.keys'), 'utf8');
const sessionKeys = (name) => readFileSync(path.join(sourceDir, 'tests/app/sessions', name), 'utf8');

// The native program replaying keys as the session file name: its status, error output and
// results CSV.
function nativeReplay(keys, name) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-replay-'));
  try {
    writeFileSync(path.join(folder, name), keys);
    const run = runNative(['--display', 'headless', '--session', name, '--results', 'results.csv'],
                          { cwd: folder });
    let csv = null;
    try {
      csv = readFileSync(path.join(folder, 'results.csv'), 'utf8');
    } catch (error) {
      // Refused before it began.
    }
    return { status: run.status, stderr: run.stderr.toString(), csv };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function nativeBatch(args) {
  const run = runNative(['--batch', ...args, '--csv', '-']);
  return { status: run.status, stdout: run.stdout.toString(), stderr: run.stderr.toString() };
}

async function openPage(address = shared.browser.url) {
  const page = await shared.browser.newPage();
  await page.goto(address);
  await waitForKeyWait(page, 1);
  return page;
}

// What a call of hydralReplay gave: { csv } or { error }, the rejection's message.
function replayed(page, call, ...args) {
  return page.evaluate(([name, values]) => window.hydralReplay[name](...values)
    .then((csv) => ({ csv }), (error) => ({ error: error.message })), [call, args]);
}

test('a replayed session gives the native results CSV: a lesson, a death, a backtrack', { timeout: 120000 }, async () => {
  const deathRow = /\n\d+,\d+,\d+,2,/;
  const sessions = [
    ['a lesson, its keys running out mid-session', lessonKeys, 'haemorrhage.keys'],
    ['a death, then Stop', sessionKeys('death_hour.keys'), 'death.keys', deathRow],
    ['a death, a backtrack past it and on', sessionKeys('death_continue_backtrack.keys'), 'session.keys', deathRow],
    ['a backtrack to start an infusion', sessionKeys('backtrack_to_start_infusion.keys'), 'session.keys'],
    ['no keys at all: the first title page', '', 'session.keys'],
  ];
  const page = await openPage();
  for (const [what, keys, name, shown = /^day,hour,minute,status,V1,/] of sessions) {
    const native = nativeReplay(keys, name);
    assert.match(native.csv, shown, what);
    const answer = await replayed(page, 'replaySession', keys, { name });
    assert.equal(answer.error, undefined, what);
    assert.ok(answer.csv === native.csv, `${what}: the CSV differs from the native one`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a page opened from a file replays in its worker all the same', { timeout: 60000 }, async () => {
  const page = await openPage(`file://${path.join(shared.site, 'index.html')}`);
  const answer = await replayed(page, 'replaySession', lessonKeys, { name: 'haemorrhage.keys' });
  assert.ok(answer.csv === nativeReplay(lessonKeys, 'haemorrhage.keys').csv, answer.error ?? 'the CSV differs');
  const normal = await replayed(page, 'normalRun', { hours: 48, intervalMinutes: 30 });
  assert.ok(normal.csv === nativeBatch(['--hours', '48', '--interval', '30']).stdout, normal.error ?? 'the CSV differs');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after one visit the runs are made without a network as well', { timeout: 60000 }, async () => {
  const page = await visitedPage(shared.browser);
  await page.context().setOffline(true);
  await page.reload();
  await waitForKeyWait(page, 1);
  const answer = await replayed(page, 'replaySession', lessonKeys, { name: 'haemorrhage.keys' });
  assert.ok(answer.csv === nativeReplay(lessonKeys, 'haemorrhage.keys').csv, answer.error ?? 'the CSV differs');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the normal run gives the native batch CSV', { timeout: 120000 }, async () => {
  const page = await openPage();
  for (const [values, args] of [
    [{ hours: 240, intervalMinutes: 5 }, ['--hours', '240', '--interval', '5']],
    [{ hours: 7, intervalMinutes: 15 }, ['--hours', '7', '--interval', '15']],
    [{}, []],
  ]) {
    const native = nativeBatch(args);
    assert.equal(native.status, 0);
    const answer = await replayed(page, 'normalRun', values);
    assert.ok(answer.csv === native.stdout, `${JSON.stringify(values)}: ${answer.error ?? 'the CSV differs'}`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('what the program refuses rejects with its own message, and the next run goes on', { timeout: 60000 }, async () => {
  const page = await openPage();
  const misfit = `${sessionKeys('death_hour.keys')}1\n`;  // a key after Stop
  for (const [what, keys, name, status] of [
    ['no key script', 'zzz<Bogus>', 'session.keys', 2],
    ['a key after Stop', misfit, 'misfit.keys', 1],
    ['an interrupt in a session', '  <C-C>', 'session.keys', 1],
  ]) {
    const native = nativeReplay(keys, name);
    assert.equal(native.status, status, what);
    assert.deepEqual(await replayed(page, 'replaySession', keys, { name }), { error: native.stderr.trimEnd() }, what);
  }
  // A name the page would not give a file of its own is the page's session file.
  assert.deepEqual(await replayed(page, 'replaySession', 'zzz<Bogus>', { name: '../x.keys' }),
                   { error: nativeReplay('zzz<Bogus>', 'session.keys').stderr.trimEnd() });
  for (const [values, args] of [
    [{ hours: 786402 }, ['--hours', '786402']],
    [{ intervalMinutes: 4.99 }, ['--interval', '4.99']],
    [{ hours: Number.POSITIVE_INFINITY }, ['--hours', 'Infinity']],
  ]) {
    const native = nativeBatch(args);
    assert.equal(native.status, 2);
    assert.deepEqual(await replayed(page, 'normalRun', values), { error: native.stderr.trimEnd() });
  }
  assert.deepEqual(await replayed(page, 'normalRun', { hours: '24\n--steady' }),
                   { error: 'The value for --hours is not a number.' });
  assert.deepEqual(await replayed(page, 'replaySession', null), { error: 'The keys to replay are no text.' });
  const native = nativeBatch(['--hours', '2']);
  assert.ok((await replayed(page, 'normalRun', { hours: 2 })).csv === native.stdout, 'a run after the refusals');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a module that cannot run rejects every run asked of it, and the next run starts afresh', { timeout: 60000 }, async () => {
  const page = await openPage();
  // The page has its module; the worker's own fetch of it brings no module.
  await page.context().route('**/hydral.wasm',
                             (route) => route.fulfill({ contentType: 'application/wasm', body: 'no module' }));
  const refused = await Promise.all([
    replayed(page, 'normalRun', { hours: 1 }),
    replayed(page, 'replaySession', lessonKeys),
  ]);
  for (const answer of refused) {
    assert.equal(answer.csv, undefined);
    assert.match(answer.error, /^The run could not be made: the program stopped \(CompileError: .*\)\.$/);
  }
  await page.context().unroute('**/hydral.wasm');
  assert.ok((await replayed(page, 'normalRun', { hours: 1 })).csv === nativeBatch(['--hours', '1']).stdout);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('runs asked at once are made in turn, each answered with its own CSV', { timeout: 60000 }, async () => {
  const page = await openPage();
  const answers = await page.evaluate(([lesson, death]) => Promise.all([
    window.hydralReplay.normalRun({ hours: 12 }),
    window.hydralReplay.replaySession(lesson, { name: 'haemorrhage.keys' }),
    window.hydralReplay.replaySession('zzz<Bogus>').catch((error) => `refused: ${error.message}`),
    window.hydralReplay.replaySession(death, { name: 'death.keys' }),
  ]), [lessonKeys, sessionKeys('death_hour.keys')]);
  assert.deepEqual(answers, [
    nativeBatch(['--hours', '12']).stdout,
    nativeReplay(lessonKeys, 'haemorrhage.keys').csv,
    `refused: ${nativeReplay('zzz<Bogus>', 'session.keys').stderr.trimEnd()}`,
    nativeReplay(sessionKeys('death_hour.keys'), 'death.keys').csv,
  ]);
  await page.close();
});

test('the visible session is not disturbed by the runs made beside it', { timeout: 120000 }, async () => {
  const keys = keysOfText('  1\n1\n1\n   1\n');
  const native = runNativeSession(keys);
  const page = await openPage();
  await typeKeys(page, keys.slice(0, 3));
  await waitForKeyWait(page, 4);
  const visible = () => page.evaluate(() => ({
    rows: window.hydralPage.textRows(),
    keyWaits: window.hydralPage.keyWaits(),
    frames: window.hydralPage.frames(),
    waiting: window.hydralPage.waitingForKey(),
    output: window.hydralPage.output(),
    kept: window.hydralPage.keptText(),
    results: window.hydralPage.resultsText(),
  }));
  const before = await visible();
  assert.equal(before.rows, native.blocks[3]);
  const answers = await Promise.all([
    replayed(page, 'replaySession', lessonKeys),
    replayed(page, 'normalRun', { hours: 240, intervalMinutes: 5 }),
  ]);
  for (const answer of answers) assert.equal(answer.error, undefined);
  assert.deepEqual(await visible(), before, 'the page as it was while it waited for a key');
  // And it goes on from there as natively.
  await typeKeys(page, keys.slice(3), 4);
  await waitForKeyWait(page, keys.length + 1);
  assert.equal(await textRows(page), native.blocks[keys.length]);
  assert.deepEqual(page.errors, []);
  await page.close();
});
