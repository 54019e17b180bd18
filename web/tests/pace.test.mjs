// The page's pace, Pause and Step, against the native program typing the same keys: a paced run
// draws its points over time and ends where an instant one does; the link's ?pace= as --pace
// reads it; Pause holds the screen still, Step goes exactly one point on, Resume finishes the run
// as if it had never been held; where the system asks for reduced motion, runs draw at once.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { sharedBrowser } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import { keyScript, keysOfText, press, screenLogBlocks, sessionEnded, textRows, typeKeys,
         waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

// A day's run of 24 hourly points, then Stop.
const toTheRun = keysOfText('  1\n1\n1\n   2\n');
const toStop = keysOfText('   6\n');
const afterTheRun = toTheRun.length + 1;  // the key wait the run ends at
assert.equal(keyScript([...toTheRun, ...toStop]),
             readFileSync(path.join(sourceDir, 'tests/app/sessions/day_of_runs.keys'), 'utf8'));

// The native program, headless and unpaced: its rows where the run ends and its results CSV.
function nativeDay() {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-pace-'));
  try {
    writeFileSync(path.join(folder, 'day.keys'), keyScript([...toTheRun, ...toStop]));
    const run = runNative(['--display', 'headless', '--keys', 'day.keys', '--screen-log', 'screen.log',
                           '--results', 'day.csv'], { cwd: folder });
    assert.equal(run.status, 0);
    const blocks = screenLogBlocks(readFileSync(path.join(folder, 'screen.log'), 'utf8'));
    return { rowsAfterRun: blocks[afterTheRun - 1], results: readFileSync(path.join(folder, 'day.csv'), 'utf8') };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
const native = nativeDay();

async function openPage(query) {
  const page = await shared.browser.newPage();
  await page.goto(shared.browser.url + query);
  await waitForKeyWait(page, 1);
  return page;
}

// What the page shows and has kept just now: frames painted, the screen's text, results rows.
const shown = (page) => page.evaluate(() => ({
  frames: window.hydralPage.frames(),
  text: window.hydralPage.textRows(),
  rows: window.hydralPage.results().split('\n').length - 2,  // less the header and the last line end
  held: window.hydralPage.heldPoint(),
}));

// Waits until the run (not yet at its key wait) has kept more than rows rows.
function runPast(page, rows) {
  return page.waitForFunction(
    (count) => !window.hydralPage.waitingForKey() && window.hydralPage.results().split('\n').length - 2 > count,
    rows, { timeout: 20000 });
}

// A page of the query whose day's run has kept more than rows rows, and goes on.
async function runUnderWay(query, rows) {
  const page = await openPage(query);
  await typeKeys(page, toTheRun);
  await runPast(page, rows);
  return page;
}

// The run ended (within timeout ms), the rest typed: the same screen and results as the native
// program's.
async function finishesAsNative(page, what, timeout = 30000) {
  await waitForKeyWait(page, afterTheRun, timeout);
  assert.equal(await textRows(page), native.rowsAfterRun, what);
  await typeKeys(page, toStop, afterTheRun);
  await sessionEnded(page);
  assert.equal(await page.evaluate(() => window.hydralPage.results()), native.results, what);
}

// At 20 s a day each hourly point takes 0.83 s: made instant after a few, the run's other
// points, which would take 15 s more, come at once.
test('a paced run draws its points over time, a pace chosen meanwhile holds at once, and the run ends as an instant one', { timeout: 90000 }, async () => {
  const page = await runUnderWay('?pace=20', 2);
  const early = await shown(page);
  await runPast(page, early.rows + 2);
  const later = await shown(page);
  assert.ok(later.frames > early.frames, 'the browser painted the points as they came');
  await page.selectOption('#pace', '0');
  await finishesAsNative(page, 'paced, then instant', 10000);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('?pace= chooses the pace as --pace reads it; one it refuses is said, and nothing changes', { timeout: 90000 }, async () => {
  const refusal = (value) => `hydral: --pace must be seconds per simulated day between 0 and 86400, not '${value}'\n` +
                             `The link's pace '${value}' is refused: runs draw at the pace chosen in the toolbar.\n`;
  // the query, the control's value and its text then, what the Output panel says
  const cases = [
    ['?pace=20', '20', '20 s a day', ''],
    ['?pace=20.0', '20', '20 s a day', ''],
    ['?pace=7.5', '7.5', '7.5 s a day', ''],
    ['?pace=abc', '0', 'instant', refusal('abc')],
    ['?pace=-1', '0', 'instant', refusal('-1')],
    ['?pace=1e3', '0', 'instant', refusal('1e3')],
    ['?pace=86400.5', '0', 'instant', refusal('86400.5')],
  ];
  for (const [query, value, text, said] of cases) {
    const page = await openPage(query);
    const control = await page.evaluate(() => {
      const pace = document.getElementById('pace');
      return { value: pace.value, text: pace.selectedOptions[0].textContent };
    });
    assert.deepEqual(control, { value, text }, query);
    assert.equal(await page.evaluate(() => window.hydralPage.output()), said, query);
    // A session link carries the pace chosen, as the link had it.
    await page.click('#copy-link');
    await page.waitForFunction(() => window.hydralPage.lastLink() !== '');
    const link = new URL(await page.evaluate(() => window.hydralPage.lastLink()));
    assert.equal(link.searchParams.get('pace'), value === '0' ? null : value, query);
    assert.deepEqual(page.errors, [], query);
    await page.close();
  }
});

test('Pause holds the screen still, Step goes exactly one point on, and Resume ends the run as unpaused', { timeout: 90000 }, async () => {
  const page = await runUnderWay('?pace=5', 3);
  await page.click('#pause');
  assert.equal(await page.locator('#pause').textContent(), 'Resume');
  await page.waitForFunction(() => window.hydralPage.heldPoint() > 0);
  const held = await shown(page);
  // The one fixed wait: a second held is what is checked.
  await page.waitForTimeout(1000);
  assert.deepEqual(await shown(page), held, 'nothing painted, kept or let go for a second');
  // The page is free meanwhile.
  await page.click('#keys-help-button');
  assert.equal(await page.locator('#keys-help').isVisible(), true);

  for (let step = 1; step <= 2; step += 1) {
    await page.click('#step');
    await page.waitForFunction((hold) => window.hydralPage.heldPoint() === hold, held.held + step);
    const stepped = await shown(page);
    assert.equal(stepped.rows, held.rows + step, `step ${step}: one point more`);
    assert.ok(stepped.frames > held.frames, `step ${step}: the point is shown`);
    assert.notEqual(stepped.text, held.text, `step ${step}: the chart's clock moved on`);
  }

  await page.click('#pause');
  assert.equal(await page.locator('#pause').textContent(), 'Pause');
  await finishesAsNative(page, 'paused and stepped');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('paused at a question, an instant run holds at its first point, steps one by one, and resumes as unpaused', { timeout: 60000 }, async () => {
  const page = await openPage('');
  await typeKeys(page, toTheRun.slice(0, -1));
  await waitForKeyWait(page, toTheRun.length);
  const before = await shown(page);
  await page.click('#pause');
  await press(page, toTheRun.at(-1));
  await page.waitForFunction(() => window.hydralPage.heldPoint() === 1);
  assert.equal((await shown(page)).rows, before.rows + 1, 'held at the first point');
  await page.click('#step');
  await page.waitForFunction(() => window.hydralPage.heldPoint() === 2);
  assert.equal((await shown(page)).rows, before.rows + 2);
  await page.click('#pause');
  await finishesAsNative(page, 'paused at a question');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Step in a run that goes on holds it at its next point, and End session ends a held run', { timeout: 60000 }, async () => {
  const page = await runUnderWay('?pace=5', 2);
  await page.click('#step');
  await page.waitForFunction(() => window.hydralPage.heldPoint() > 0);
  assert.equal(await page.evaluate(() => window.hydralPage.paused()), true);
  await page.click('#end-session');
  await sessionEnded(page);
  const after = await page.evaluate(() => ({
    paused: window.hydralPage.paused(),
    pause: document.getElementById('pause').textContent,
    disabled: document.getElementById('pause').disabled && document.getElementById('step').disabled,
  }));
  assert.deepEqual(after, { paused: false, pause: 'Pause', disabled: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('where the system asks for reduced motion, a paced run draws at once, and the pace control says so', { timeout: 60000 }, async () => {
  const page = await shared.browser.newPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${shared.browser.url}?pace=60`);
  await waitForKeyWait(page, 1);
  const control = () => page.evaluate(() => {
    const pace = document.getElementById('pace');
    return { value: pace.value, text: pace.selectedOptions[0].textContent, disabled: pace.disabled };
  });
  assert.deepEqual(await control(), { value: '0', text: 'instant (reduced motion)', disabled: true });
  await typeKeys(page, toTheRun);
  // At 60 s a day the run would take a minute: it ends well within the wait for its key wait.
  await finishesAsNative(page, 'reduced motion');
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await page.waitForFunction(() => !document.getElementById('pace').disabled);
  assert.deepEqual(await control(), { value: '60', text: '60 s a day', disabled: false });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the pace is chosen from the keyboard, and no key of the list reaches the program', { timeout: 60000 }, async () => {
  const page = await openPage('');
  for (let presses = 0; presses < 30; presses += 1) {
    await press(page, 'Tab');
    if (await page.evaluate(() => document.activeElement.id) === 'pace') break;
  }
  await press(page, 'ArrowDown');
  await press(page, 'ArrowDown');
  const chosen = await page.evaluate(() => ({
    value: document.getElementById('pace').value,
    keyWaits: window.hydralPage.keyWaits(),
    text: window.hydralPage.textRows(),
  }));
  assert.equal(chosen.value, '10');
  assert.equal(chosen.keyWaits, 1, 'the program read no key');
  await press(page, 'Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
  assert.deepEqual(page.errors, []);
  await page.close();
});
