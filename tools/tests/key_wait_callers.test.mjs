// tools/key_wait_callers.mjs on a small program (key_wait_callers_fixture.cpp), linked as the web
// build links: calls of one signature told apart by class, two functions the optimiser merges,
// the check failing when the list leaves out a function that can be on the stack at a wait, and a
// wait reached through the exception helpers' trampolines (key_wait_callers_invoke_fixture.cpp).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, '../..');
const fixture = path.join(here, 'key_wait_callers_fixture.cpp');
const env = { ...process.env, NODE_PATH: '/usr/share/nodejs', EMSDK_PYTHON: '/usr/bin/python3' };
let work;

function run(command, args) {
  const result = spawnSync(command, args, { cwd: work, env, encoding: 'utf8' });
  if (result.error) throw result.error;
  return result;
}

function mustRun(command, args) {
  const result = run(command, args);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.stderr}`);
  return result;
}

// Links the fixture with an Asyncify list as the web build does; returns where it kept its stages.
function link(name, list) {
  const listFile = path.join(work, `${name}.txt`);
  writeFileSync(listFile, list.map((n) => `${n}\n`).join(''));
  const stages = path.join(work, `stages-${name}`);
  mustRun('sh', [path.join(sourceDir, 'web/link_keeping_stages.sh'), stages, 'em++', '-O3',
                 '-sASYNCIFY', '-sASYNCIFY_IMPORTS=[fixture_wait]', `-sASYNCIFY_ONLY=@${listFile}`,
                 '-sSINGLE_FILE', '--emit-symbol-map', 'fixture.o', '-o', `${name}.js`]);
  return { stages: path.join(stages, 'emscripten_temp'), listFile };
}

function keyWaitCallers(stages, ...args) {
  return run(process.execPath, [path.join(sourceDir, 'tools/key_wait_callers.mjs'), stages,
                                '--classes', 'compile_commands.json', ...args, 'fixture_wait']);
}

const linkedNames = (name) => readFileSync(path.join(work, `${name}.js.symbols`), 'utf8')
  .split('\n').map((line) => line.replace(/^[0-9]+:/, '').replace(/\\([0-9a-f]{2})/g,
    (_, hex) => String.fromCharCode(parseInt(hex, 16))));

let found;
let first;
before(() => {
  work = mkdtempSync(path.join(os.tmpdir(), 'key-wait-callers-'));
  const compile = ['em++', '-O3', '-std=c++20', '-c', fixture, '-o', 'fixture.o'];
  writeFileSync(path.join(work, 'compile_commands.json'),
                JSON.stringify([{ directory: work, command: compile.join(' '), file: fixture }]));
  mustRun(compile[0], compile.slice(1));
  first = link('first', ['main']);
  const listFile = path.join(work, 'found.txt');
  mustRun(process.execPath, [path.join(sourceDir, 'tools/key_wait_callers.mjs'), first.stages,
                             '--classes', 'compile_commands.json', '--write', listFile,
                             'fixture_wait']);
  found = readFileSync(listFile, 'utf8').split('\n').filter(Boolean);
});
after(() => rmSync(work, { recursive: true, force: true }));

test('a virtual call reaches the methods of its own class, not all of its signature', () => {
  for (const name of ['WaitingScreen::show(int)', 'main']) assert.ok(found.includes(name), name);
  for (const name of ['addThree(void*)', 'Tally::add(int)']) {
    assert.ok(!found.includes(name), `${name} is listed: ${found.join(', ')}`);
  }
});

test('a function the optimiser kept for a waiting twin is listed, whatever its own name', () => {
  const names = linkedNames('first');
  const kept = ['showOne(void*)', 'addOne(void*)'].filter((n) => names.includes(n));
  assert.equal(kept.length, 1, 'the optimiser no longer merges the twins; the fixture needs mending');
  assert.ok(found.includes(kept[0]), `${kept[0]} is not listed: ${found.join(', ')}`);
});

test('the check passes on the program linked with the list found, and the program runs', () => {
  const { stages, listFile } = link('found', found);
  const check = keyWaitCallers(stages, '--check', listFile);
  assert.equal(check.status, 0, check.stderr);
  assert.equal(mustRun(process.execPath, ['found.js']).status, 0);
});

test('the check fails, naming it, when a function that can be on the stack at a wait is left out', () => {
  const shorter = found.filter((n) => n !== 'WaitingScreen::show(int)');
  const { stages, listFile } = link('shorter', shorter);
  const check = keyWaitCallers(stages, '--check', listFile);
  assert.equal(check.status, 1);
  assert.match(check.stderr, /^ {2}WaitingScreen::show\(int\)\n {4}which calls fixture_wait$/m);
});

// A wait reached by a call that an exception may pass, with a 64-bit argument: the trampoline that
// takes the argument in halves is listed, and the program, linked with the list found and with
// Asyncify's run-time checks (which trap where an unwind or rewind passes a function left alone),
// runs to its end.
test('a wait reached through the exception helpers\' 64-bit trampoline lists the trampoline', () => {
  const source = path.join(here, 'key_wait_callers_invoke_fixture.cpp');
  const compile = ['em++', '-O3', '-std=c++20', '-fexceptions', '-c', source, '-o', 'invoke.o'];
  const commands = path.join(work, 'invoke_commands.json');
  writeFileSync(commands, JSON.stringify([{ directory: work, command: compile.join(' '), file: source }]));
  mustRun(compile[0], compile.slice(1));
  const linkWith = (name, list) => {
    const listFile = path.join(work, `${name}.txt`);
    writeFileSync(listFile, list.map((n) => `${n}\n`).join(''));
    const stages = path.join(work, `stages-${name}`);
    mustRun('sh', [path.join(sourceDir, 'web/link_keeping_stages.sh'), stages, 'em++', '-O3',
                   '-fexceptions', '-sASSERTIONS', '-sASYNCIFY', '-sASYNCIFY_IMPORTS=[fixture_wait]',
                   `-sASYNCIFY_ONLY=@${listFile}`, '-sSINGLE_FILE', 'invoke.o', '-o', `${name}.js`]);
    return path.join(stages, 'emscripten_temp');
  };
  const listFile = path.join(work, 'invoke-found.txt');
  mustRun(process.execPath, [path.join(sourceDir, 'tools/key_wait_callers.mjs'), linkWith('invoke-first', ['main']),
                             '--classes', commands, '--write', listFile, 'fixture_wait']);
  const listed = readFileSync(listFile, 'utf8').split('\n').filter(Boolean);
  assert.ok(listed.includes('legalstub$dynCall_vij'), `the trampoline is not listed: ${listed.join(', ')}`);
  linkWith('invoke-found', listed);
  assert.equal(mustRun(process.execPath, ['invoke-found.js']).status, 0);
});

test('a link that fails fails the build, what it said shown', () => {
  const result = run('sh', [path.join(sourceDir, 'web/link_keeping_stages.sh'),
                            path.join(work, 'stages-failing'),
                            'sh', '-c', 'echo "wasm-ld: error: no such symbol" >&2; exit 3']);
  assert.equal(result.status, 3);
  assert.match(result.stderr, /wasm-ld: error: no such symbol/);
});
