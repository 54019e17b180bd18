// The batch mode of the web build, run under Node, against the native program: the same CSV to
// the byte, the same necropsy lines, the same one-line refusals and exit statuses.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { runNative, runUnderNode, webModule } from './programs.mjs';

function assertSameRun(args) {
  const native = runNative(args);
  const web = runUnderNode(args);
  assert.equal(web.status, native.status, `exit status of ${args.join(' ')}`);
  assert.ok(web.stdout.equals(native.stdout), `CSV of ${args.join(' ')} differs from the native one`);
  assert.equal(web.stderr.toString(), native.stderr.toString(), `standard error of ${args.join(' ')}`);
  return native;
}

test('the presets give the native CSV', () => {
  for (const preset of ['1', '2', '3', '4']) {
    const native = assertSameRun(['--batch', '--preset', preset, '--hours', '48', '--csv', '-']);
    assert.equal(native.status, 0);
    assert.ok(native.stdout.toString().split('\n').length > 40, `preset ${preset} ran its hours`);
  }
});

test('a 240-hour run at 5 minutes gives the native CSV', () => {
  const native = assertSameRun(['--batch', '--interval', '5', '--hours', '240']);
  // A header, the settled row and trunc((240 * 60 + 1) / 5) = 2880 iterations.
  assert.equal(native.stdout.toString().trimEnd().split('\n').length, 2882);
});

test('a death gives the native row and necropsy', () => {
  const native = assertSameRun(['--batch', '--steady', '--set', '4=0', '--hours', '5']);
  assert.match(native.stderr.toString(), /Necropsy/);
  assert.match(native.stdout.toString(), /\n\d+,\d+,\d+,2,/);
});

test('values and refusals read the same', () => {
  for (const args of [
    ['--set', '25=2.5e2', '--set', '13=-.5', '--interval', '7.5', '--hours', '3'],
    ['--set', '25=1e-40', '--hours', '1'],
    ['--set', '25=1e-50'],
    ['--set', '25=1,5'],
    ['--set', '25= 5'],
    ['--set', '25=0x10'],
    ['--interval', '4.99'],
    ['--hours', 'inf'],
    ['--every', '2.5'],
    ['--every', '2147483648'],
    ['--preset', '5'],
    ['--hours', '100.000001'],
    ['--hours', '786402'],
    ['--preset', '+1', '--every', '+6', '--hours', '1e1'],
    ['--at', '1\n\u001b[2J'],
    ['--csv', '/no-such-folder/run.csv'],
  ]) {
    assertSameRun(['--batch', ...args]);
  }
});

test('a restore after a death revives the patient as natively', () => {
  const native = assertSameRun(['--batch', '--steady', '--hours', '24', '--every', '6',
    '--at', '2', '--set', '4=0', '--at', '6', '--restore']);
  assert.deepEqual(native.stdout.toString().trimEnd().split('\n').slice(1).map((row) => row.split(',')[3]),
    ['1', '1', '2', '1', '1', '1']);
});

test('a failure of the module itself is said in one line, not with the script', () => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-lone-'));
  try {
    // The script without its .wasm beside it.
    copyFileSync(webModule, path.join(folder, 'hydral.js'));
    const run = spawnSync(process.execPath, [path.join(folder, 'hydral.js'), '--batch']);
    assert.equal(run.status, 1);
    assert.match(run.stderr.toString(), /^hydral: ENOENT: [^\n]*hydral\.wasm'\n$/);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// Rows reach standard output as they are made: when the reader goes away after the first bytes,
// the next write fails at once, long before the run could end, and says so as natively.
test('standard output is written as the rows are made', () => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-pipe-'));
  try {
    const status = path.join(folder, 'status');
    const run = spawnSync('sh', ['-c',
      '{ "$1" "$2" --batch --hours 786401 --interval 5; echo $? >"$3"; } | head -c 100 >/dev/null',
      'sh', process.execPath, webModule, status]);
    assert.equal(run.stderr.toString(), 'hydral: cannot write the CSV to standard output: Broken pipe\n');
    assert.equal(readFileSync(status, 'utf8'), '1\n');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('a CSV file is written where the native program writes it', () => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-csv-'));
  try {
    const args = ['--batch', '--preset', '2', '--hours', '12'];
    const native = runNative([...args, '--csv', path.join(folder, 'native.csv')]);
    // Under Node by an absolute name, and by one relative to the working directory.
    const absolute = runUnderNode([...args, '--csv', path.join(folder, 'absolute.csv')]);
    const relative = runUnderNode([...args, '--csv', 'relative.csv'], { cwd: folder });
    for (const run of [native, absolute, relative]) assert.equal(run.status, 0, run.stderr.toString());
    const written = readFileSync(path.join(folder, 'native.csv'));
    assert.ok(written.length > 1000);
    assert.ok(readFileSync(path.join(folder, 'absolute.csv')).equals(written));
    assert.ok(readFileSync(path.join(folder, 'relative.csv')).equals(written));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
