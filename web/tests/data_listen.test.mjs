// The run chart for whoever cannot see it, in Debian's Chromium: the chart in words (said, and
// shown under Summary) against the native text-only terminal's, the Data table against the results
// CSV the page writes, and Listen's pitches against the last run's numbers, rendered offline; the
// screen keeps its size while the parts are closed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { desktop, sharedBrowser } from './browser.mjs';
import { nativeProgram, sourceDir } from './programs.mjs';
import { keyScript, keysOfText, press, sessionEnded, typeKeys, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

// Two runs of a day each, with the pause after each.
const twoRuns = keysOfText('  1\n1\n1\n   2\n');

async function openPage(device = desktop) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url);
  return page;
}

// The whole-number scale the screen is shown at (what Picture's "shown" saves).
const shownScale = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  return Math.round((canvas.getBoundingClientRect().width * window.devicePixelRatio) / canvas.width);
});
const isVisible = (page, selector) => page.locator(selector).isVisible();

// The screen of the native text-only terminal at each key wait (where it shows the cursor), read
// off the bytes it writes to a pseudo-terminal: only what a terminal does with cursor moves and
// clearing matters here.
function nativeTerminalScreens(keys) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-text-only-'));
  try {
    writeFileSync(path.join(folder, 'typed.keys'), keyScript(keys));
    const command = `${nativeProgram} --display terminal --text-only --keys typed.keys`;
    const run = spawnSync('script', ['-qec', command, 'terminal.out'],
                          { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
    assert.equal(run.status, 0);
    return screensAtWaits(readFileSync(path.join(folder, 'terminal.out'), 'utf8'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function screensAtWaits(bytes) {
  const blank = () => Array.from({ length: 25 }, () => Array(80).fill(' '));
  let cells = blank();
  let row = 0;
  let column = 0;
  const screens = [];
  const control = /\x1b\[([0-9;?]*)([@-~])/y;
  for (let i = 0; i < bytes.length;) {
    control.lastIndex = i;
    const sequence = control.exec(bytes);
    if (sequence !== null) {
      const [, parameters, final] = sequence;
      if (final === 'H') {
        const [r, c] = parameters.split(';');
        row = Number(r || 1) - 1;
        column = Number(c || 1) - 1;
      } else if (final === 'J' && parameters === '2') {
        cells = blank();
      } else if (final === 'h' && parameters === '?25') {
        screens.push(cells.map((cellsOfRow) => cellsOfRow.join('')));
      }
      i = control.lastIndex;
      continue;
    }
    const character = String.fromCodePoint(bytes.codePointAt(i));
    if (character >= ' ') {
      if (row >= 0 && row < 25 && column >= 0 && column < 80) cells[row][column] = character;
      if (column < 79) column += 1;
    }
    i += character.length;
  }
  return screens;
}

const trimmed = (lines) => {
  const kept = lines.map((line) => line.trimEnd());
  while (kept.length > 0 && kept[kept.length - 1] === '') kept.pop();
  return kept;
};
const linesOf = (page, selector) => page.$$eval(`${selector} > div`, (lines) => lines.map((line) => line.textContent));

test('after each run the chart in words is the text-only terminal\'s, said once, and shown under Summary without shrinking the screen', { timeout: 120000 }, async () => {
  // The terminal writes the summary over rows 18..23, which begin " Day ".
  // Typed on to Stop, which ends the native program (a terminal's program waits on at a script's end).
  const native = nativeTerminalScreens([...twoRuns, ...keysOfText('   6\n')])
    .filter((rows) => rows[17].startsWith(' Day '))
    .map((rows) => trimmed(rows.slice(17, 23)));
  assert.equal(native.length, 2);
  assert.notDeepEqual(native[0], native[1]);

  const page = await openPage();
  const shown = [];
  const said = [];
  for (let wait = 1; wait <= twoRuns.length + 1; wait += 1) {
    await waitForKeyWait(page, wait);
    const summary = trimmed(await linesOf(page, '#chart-summary'));
    if (summary.length > 0 && !shown.some((lines) => lines.join('\n') === summary.join('\n'))) shown.push(summary);
    said.push((await linesOf(page, '#chart-news')).join('\n'));
    if (wait <= twoRuns.length) await press(page, twoRuns[wait - 1]);
  }
  assert.deepEqual(shown, native);
  // The polite region changes once a run, to that run's lines.
  const changes = said.filter((text, index) => text !== (index === 0 ? '' : said[index - 1]));
  assert.deepEqual(changes, native.map((lines) => lines.join('\n')));

  // Said, but not opened by itself: the screen keeps its 2 x. Summary shows the words.
  assert.equal(await isVisible(page, '#chart-words'), false);
  assert.equal(await shownScale(page), 2);
  await page.click('#chart-words-button');
  assert.equal(await page.getAttribute('#chart-words-button', 'aria-expanded'), 'true');
  assert.equal(await isVisible(page, '#chart-summary'), true);
  assert.deepEqual(trimmed(await linesOf(page, '#chart-summary')), native[1]);
  await page.click('#chart-words-button');
  assert.equal(await page.getAttribute('#chart-words-button', 'aria-expanded'), 'false');
  assert.equal(await isVisible(page, '#chart-words'), false);
  assert.equal(await shownScale(page), 2);

  // Start again: no run yet, no words.
  await page.click('#end-session');
  await page.waitForFunction(() => !window.hydralPage.sessionRunning());
  await page.click('#start-again');
  await page.waitForFunction(() => window.hydralPage.waitingForKey());
  assert.deepEqual(await linesOf(page, '#chart-summary'), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

function parsedCsv(text) {
  const [header, ...rows] = text.replace(/\n$/, '').split('\n').map((line) => line.split(','));
  return { header, rows };
}

async function downloadedResults(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#results')]);
  return readFileSync(await download.path(), 'utf8');
}

const tableCells = (page) => page.$$eval('#data-table tbody tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
const tableHeaders = (page) => page.$$eval('#data-table thead th', (cells) => cells.map((cell) => ({ scope: cell.scope, text: cell.textContent })));

test('the Data table equals the results CSV: the chosen columns, the numbers as written, no row for a backtrack\'s marker', { timeout: 120000 }, async () => {
  const keys = keysOfText(readFileSync(path.join(sourceDir, 'tests/app/sessions/backtrack_to_start_infusion.keys'), 'utf8'));
  const page = await openPage();
  // Opened before any run, the table is made again at each key wait that brings rows.
  await waitForKeyWait(page, 1);
  await page.click('#data-button');
  assert.equal(await page.getAttribute('#data-button', 'aria-expanded'), 'true');
  assert.equal(await isVisible(page, '#data-view'), true);
  assert.equal(await page.textContent('#data-note'), '0 points.');
  await typeKeys(page, keys.slice(0, -1));  // the last key, Stop, would end the session
  await waitForKeyWait(page, keys.length);
  const csv = parsedCsv(await downloadedResults(page));
  const markers = csv.rows.filter((row) => row[csv.header.indexOf('status')] === '3');
  assert.equal(markers.length, 1, 'the session goes back once');
  const points = csv.rows.filter((row) => !markers.includes(row));
  const columns = (names) => points.map((row) => names.map((name) => row[csv.header.indexOf(name)]));

  assert.equal(await page.textContent('#data-note'), `${points.length} points.`);
  assert.match(await page.textContent('#data-table caption'), /timeline/);
  assert.deepEqual(await tableHeaders(page), [
    { scope: 'col', text: 'Day' }, { scope: 'col', text: 'Hour' }, { scope: 'col', text: 'Minute' },
    { scope: 'col', text: 'V48 Systemic arterial blood pressure (mean) (mm Hg)' },
    { scope: 'col', text: 'V56 Heart rate (per minute)' },
  ]);
  assert.deepEqual(await tableCells(page), columns(['day', 'hour', 'minute', 'V48', 'V56']));

  const choices = [
    // typed, the columns after the clock's, the note (null: the table is shown)
    ['32, v34', ['V32', 'V34'], null],
    ['heart rate, 56', ['V56'], null],
    ['119', ['V119'], null],
    ['nothing called this', null, 'No variable is called nothing called this'],
    ['121', null, 'No variable is called 121'],
  ];
  for (const [typed, chosen, note] of choices) {
    const before = await tableCells(page);
    await page.fill('#data-codes', typed);
    await page.press('#data-codes', 'Enter');
    if (chosen === null) {
      await page.waitForFunction((text) => document.getElementById('data-note').textContent.startsWith(text), note);
      assert.deepEqual(await tableCells(page), before, `${typed}: the table stays`);
    } else {
      await page.waitForFunction((count) => document.querySelectorAll('#data-table thead th').length === count, chosen.length + 3);
      assert.deepEqual(await tableCells(page), columns(['day', 'hour', 'minute', ...chosen]), typed);
    }
  }
  // Typing in the chooser typed nothing on the screen.
  assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), keys.length);
  // Closed, the column gives the screen its room again.
  await page.click('#data-button');
  assert.equal(await isVisible(page, '#data-view'), false);
  assert.equal(await shownScale(page), 2);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The frequency of a voice over each step of a rendering, from its upward zero crossings.
function measuredFrequencies(samples, rate, steps, step) {
  return steps.map(({ time }) => {
    const first = Math.ceil((time + step * 0.1) * rate);
    const last = Math.floor((time + step * 0.9) * rate);
    const crossings = [];
    for (let i = first + 1; i <= last; i += 1) {
      if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push(i - samples[i] / (samples[i] - samples[i - 1]));
    }
    return (crossings.length - 1) / ((crossings[crossings.length - 1] - crossings[0]) / rate);
  });
}

test('Listen: the rendered audio rises and falls with the last run\'s pressures and heart rate', { timeout: 120000 }, async () => {
  const page = await openPage();
  await typeKeys(page, twoRuns);
  await waitForKeyWait(page, twoRuns.length + 1);
  const rate = 48000;
  const voices = ['systolic', 'diastolic', 'heartRate'];
  const renderings = await page.evaluate(async ([sampleRate, names]) => {
    const heard = {};
    for (const voice of names) {
      const context = new OfflineAudioContext(1, sampleRate * 8, sampleRate);
      const { steps, step } = window.hydralChartWords.listenInto(context, [voice]);
      const buffer = await context.startRendering();
      heard[voice] = { steps, step, samples: Array.from(buffer.getChannelData(0)) };
    }
    return heard;
  }, [rate, voices]);

  // The second run's points only: from the hour after day 1 06:00 to day 2 06:00.
  const { steps } = renderings.heartRate;
  assert.ok(steps.length > 2);
  assert.deepEqual(steps.map(({ point }) => point.day).filter((day, i, days) => day !== days[i - 1]), [1, 2]);
  assert.deepEqual([steps[0].point, steps.at(-1).point].map(({ day, hour, minute }) => [day, hour, minute]), [[1, 7, 0], [2, 6, 0]]);
  for (const voice of voices) {
    const { steps: scheduled, step, samples } = renderings[voice];
    assert.ok(step * scheduled.length <= 6.001, `${voice}: a few seconds`);
    const measured = measuredFrequencies(samples, rate, scheduled, step);
    scheduled.forEach(({ frequencies }, i) => {
      const wanted = frequencies[voice];
      assert.ok(Math.abs(measured[i] - wanted) / wanted < 0.05, `${voice}, step ${i}: heard ${measured[i]} Hz, set ${wanted} Hz`);
    });
    // Higher for more, lower for less, the same for the same.
    for (let i = 1; i < scheduled.length; i += 1) {
      const valueChange = Math.sign(scheduled[i].point[voice] - scheduled[i - 1].point[voice]);
      const pitchChange = Math.sign(scheduled[i].frequencies[voice] - scheduled[i - 1].frequencies[voice]);
      assert.equal(pitchChange, valueChange, `${voice}, step ${i}`);
    }
  }
  // The pressures rose and fell in this run: the check above saw both.
  const systolic = renderings.systolic.steps.map(({ point }) => point.systolic);
  assert.ok(systolic.some((value, i) => i > 0 && value > systolic[i - 1]));
  assert.ok(systolic.some((value, i) => i > 0 && value < systolic[i - 1]));

  // Ctrl+. plays and shows the day and time at each day's start, and is no key of the program's;
  // the screen keeps its size meanwhile. Pressed again, it stops.
  const keyWaits = await page.evaluate(() => window.hydralPage.keyWaits());
  const status = () => page.textContent('#status');
  await press(page, 'Control+.');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  assert.equal(await status(), 'Day 1, 07:00');
  assert.equal(await page.getAttribute('#listen', 'aria-pressed'), 'true');
  const dayTwo = steps.find(({ point }) => point.day === 2).point;
  assert.deepEqual([dayTwo.hour, dayTwo.minute], [0, 0]);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Day 2, 00:00', null, { timeout: 20000 });
  assert.equal(await shownScale(page), 2);
  await page.waitForFunction(() => document.getElementById('listen').getAttribute('aria-pressed') === 'false', null, { timeout: 20000 });
  await press(page, 'Control+.');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Day 1, 07:00');
  await page.click('#listen');
  assert.equal(await status(), 'Listening stopped.');
  assert.equal(await page.getAttribute('#listen', 'aria-pressed'), 'false');
  assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), keyWaits);
  assert.equal(await page.evaluate(() => window.hydralPage.waitingForKey()), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Listen plays nothing by itself, and before any run says there is nothing to hear', { timeout: 60000 }, async () => {
  const page = await openPage();
  await page.evaluate(() => {
    window.contextsMade = 0;
    const Made = window.AudioContext;
    window.AudioContext = class extends Made {
      constructor(...args) {
        super(...args);
        window.contextsMade += 1;
      }
    };
  });
  await typeKeys(page, twoRuns);
  await waitForKeyWait(page, twoRuns.length + 1);
  assert.equal(await page.evaluate(() => window.contextsMade), 0);
  await page.click('#end-session');
  await sessionEnded(page);
  await page.click('#start-again');
  await waitForKeyWait(page, twoRuns.length + 2);
  await page.click('#listen');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'No run to listen to yet.');
  assert.equal(await page.evaluate(() => window.contextsMade), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});
