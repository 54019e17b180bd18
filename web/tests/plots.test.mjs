// The Plots panel: its numbers are the results CSV's (the same floats, the same texts in its CSV),
// rows come in while a run goes on, backtracks and deaths are marked, one axis for each unit, the
// variables are found by name, key and code, and another run laid over the plot is named in the
// legend with the numbers of its own CSV.
//
// Runs laid over the plot come from the page's own replay in a second module instance (a Web
// Worker, web/replay.js), and are checked against the native program's CSV for the same run.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { downloadOf as downloadSaved, sharedBrowser } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import { keyScript, keysOfText, sessionEnded, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

// Past the title pages and the set-up, the option menu's run set to hours at minutes, all values
// printed; then 2 and Enter run it.
const runOf = (hours, minutes) => keysOfText(`  1\n1\n1\n   1\n4\n${hours}\n${minutes}\n1\n\n\n\n2\n`);
const deathAndBacktrack = keysOfText(readFileSync(path.join(sourceDir, 'tests/app/sessions/death_continue_backtrack.keys'), 'utf8'));

// The native program's results CSV for a session typed by keys.
function nativeResults(keys) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-plots-'));
  try {
    const script = path.join(folder, 'session.keys');
    const results = path.join(folder, 'results.csv');
    writeFileSync(script, keyScript(keys));
    runNative(['--display', 'headless', '--keys', script, '--results', results]);
    return readFileSync(results, 'utf8');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function nativeNormalRun(hours, minutes) {
  const run = runNative(['--batch', '--hours', String(hours), '--interval', String(minutes), '--csv', '-']);
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout.toString();
}

// The columns of a CSV by name: each a list of the texts in it.
function csvColumns(text) {
  const [header, ...rows] = text.trimEnd().split('\n').map((line) => line.split(','));
  return Object.fromEntries(header.map((name, index) => [name, rows.map((row) => row[index])]));
}

const asFloats = (texts) => texts.map((text) => Math.fround(Number(text)));

// A page that plays keys as its link's script, Plots open with codes
// once the script is played (the program then waits for its first key from the page, or the
// script has ended the session).
async function openPlots(keys, codes) {
  const page = await shared.browser.newPage();
  await page.goto(`${shared.browser.url}?keys=${encodeURIComponent(keyScript(keys))}`);
  await page.waitForFunction(() => window.hydralPage?.waitingForKey() ||
    document.getElementById('status').textContent.startsWith('The session has ended'));
  await page.click('#plots-button');
  // All at once, before the first chart has drawn.
  await page.evaluate((chosen) => chosen.forEach((code) => window.hydralPlots.choose(code)), codes);
  return page;
}

// The file a button downloads, saved in the site: its suggested name.
const downloadOf = (page, button, savedAs) => downloadSaved(page, button, shared.site, savedAs);

test('V48, V34 and V9 plotted after a scripted session are the results CSV\'s columns, and so is the plot\'s CSV', { timeout: 120000 }, async () => {
  const keys = runOf(24, 30);
  const native = csvColumns(nativeResults(keys));
  const page = await openPlots(keys, [48, 34, 9]);
  const results = csvColumns(await page.evaluate(() => window.hydralPage.resultsText()));
  assert.equal(results.V48.length, 49, 'the settling row and 48 iterations');
  for (const code of [48, 34, 9]) {
    assert.deepEqual(results[`V${code}`], native[`V${code}`], `V${code}: the page's results are the native program's`);
    const plotted = await page.evaluate((chosen) => window.hydralPlots.data(chosen), code);
    assert.deepEqual(plotted, asFloats(results[`V${code}`]), `V${code} plotted`);
  }
  assert.equal(await downloadOf(page, '#plots-csv', 'plot.csv'), `${await page.evaluate(() => window.hydralPage.downloadStem())}-plot.csv`);
  const exported = readFileSync(path.join(shared.site, 'plot.csv'), 'utf8');
  const columns = ['day', 'hour', 'minute', 'status', 'V48', 'V34', 'V9'];
  const expected = ['run,' + columns.join(','),
    ...results.day.map((_, row) => ['this session', ...columns.map((name) => results[name][row])].join(','))];
  assert.equal(exported, `${expected.join('\n')}\n`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('rows are plotted while a long run goes on, before it ends', { timeout: 180000 }, async () => {
  const keys = runOf(240, 5);
  const page = await shared.browser.newPage();
  await page.goto(`${shared.browser.url}?keys=${encodeURIComponent(keyScript(keys.slice(0, -1)))}`);
  await waitForKeyWait(page, 1);
  await page.click('#plots-button');
  await page.evaluate(() => window.hydralPlots.choose(48));
  // Seen at an animation frame: some rows plotted, the run not yet at its key wait.
  const seen = page.evaluate(() => new Promise((resolve) => {
    const look = () => {
      const rows = window.hydralPlots.shownRows();
      if (rows > 1 && !window.hydralPage.waitingForKey()) resolve(rows);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }));
  // The run, slowed ten times, lasts many of the program's yields to the browser (one every 16 ms
  // of running), however fast the machine.
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Emulation.setCPUThrottlingRate', { rate: 10 });
  await page.focus('#keyboard');
  await page.keyboard.press('Enter');
  const rowsDuringTheRun = await seen;
  await devtools.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  assert.ok(rowsDuringTheRun < 2881, `rows plotted during the run: ${rowsDuringTheRun}`);
  await waitForKeyWait(page, 2, 120000);
  assert.equal(await page.evaluate(() => window.hydralPlots.shownRows()), 2881);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a death and a backtrack are marked where the results CSV has their rows', { timeout: 60000 }, async () => {
  const page = await openPlots(deathAndBacktrack, [48]);
  const results = csvColumns(await page.evaluate(() => window.hydralPage.resultsText()));
  assert.deepEqual(results.status, ['1', '2', '2', '3']);
  assert.equal(await page.evaluate(() => window.hydralPage.sessionRunning()), false, 'the script ends the session');
  const { markers, hours } = await page.evaluate(() => ({ markers: window.hydralPlots.markers(), hours: window.hydralPlots.hours() }));
  // The clock goes back to 06:00 at the backtrack; the plot stays at hour 8 and marks it there.
  assert.deepEqual(hours, [6, 7, 8, 8]);
  assert.deepEqual(markers, [
    { run: 'this session', x: 7, kind: 'death' },
    { run: 'this session', x: 8, kind: 'death' },
    { run: 'this session', x: 8, kind: 'backtrack' },
  ]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('one axis for each unit, the normal value of the reference state the subject was built from', { timeout: 60000 }, async () => {
  const page = await openPlots(runOf(6, 60), [48, 34, 53, 32]);
  assert.deepEqual(await page.evaluate(() => window.hydralPlots.axes()), ['mm Hg', 'mmol/l']);
  const catalogue = csvColumns(runNative(['--variables']).stdout.toString());
  const normal = await page.evaluate(() => window.hydralPlots.normal(48));
  assert.equal(normal, Math.fround(Number(catalogue.diurnal_reference[47])), 'the diurnal reference (the rhythm is on)');
  // Ended and started again (the link's script plays once more): the new session is plotted from
  // its own first row, not after the last session's.
  const first = await page.evaluate(() => window.hydralPlots.data(48));
  assert.equal(first.length, 7);
  await page.click('#end-session');
  await sessionEnded(page);
  await page.click('#start-again');
  await waitForKeyWait(page, 2);
  assert.deepEqual(await page.evaluate(() => window.hydralPlots.data(48)), first);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the search finds a variable by its name, its key and its code', { timeout: 60000 }, async () => {
  const page = await openPlots([], []);
  const cases = [
    ['V48', [48]], ['v48', [48]], ['48', [48]], ['V121', []], ['heart_rate', [56]],
    ['HEART RATE', [56]], ['mean arterial pressure', [48]], ['plasma potassium', [34]],
    ['frusemide', [9]], ['no such variable', []],
  ];
  for (const [text, codes] of cases) {
    assert.deepEqual(await page.evaluate((typed) => window.hydralPlots.search(typed), text), codes, text);
  }
  // Typed in the panel, Enter adds the first found; the screen does not take the keys.
  const waitsBefore = await page.evaluate(() => window.hydralPage.keyWaits());
  await page.fill('#plots-search', 'sodium intake');
  assert.match(await page.textContent('#plots-found'), /V1 Diet: sodium intake/);
  await page.press('#plots-search', 'Enter');
  assert.deepEqual(await page.evaluate(() => window.hydralPlots.chosen()), [1]);
  assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), waitsBefore, 'no key went to the program');
  await page.close();
});

test('an overlaid normal run is the native batch CSV for the same hours, named in the legend and removable', { timeout: 120000 }, async () => {
  const keys = runOf(24, 30);
  const page = await openPlots(keys, [48, 9]);
  await page.selectOption('#plots-compare-with', 'normal');
  await page.click('#plots-compare-add');
  const name = 'the normal subject, 24 h';
  await page.waitForFunction((run) => window.hydralPlots.runs().includes(run), name);
  const batch = csvColumns(nativeNormalRun(24, 30));
  for (const code of [48, 9]) {
    const overlaid = await page.evaluate(([run, chosen]) => window.hydralPlots.overlayData(run, chosen), [name, code]);
    assert.deepEqual(overlaid, asFloats(batch[`V${code}`]), `V${code} of the normal run`);
  }
  assert.deepEqual(await page.evaluate(() => window.hydralPlots.runs()), ['this session', name]);
  const legend = await page.textContent('#plots-chart .u-legend');
  assert.ok(legend.includes(`V48 · ${name}`), legend);
  await page.click(`button[aria-label="Remove the run ${name}"]`);
  assert.deepEqual(await page.evaluate(() => window.hydralPlots.runs()), ['this session']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the buttons zoom and pan the plot, Whole run shows it all again, and new rows leave a zoom alone', { timeout: 60000 }, async () => {
  const keys = runOf(24, 60);
  const page = await openPlots(keys, [48]);
  const span = () => page.evaluate(() => window.hydralPlots.span());
  assert.deepEqual(await span(), [6, 30]);
  await page.click('#plots-zoom-in');
  assert.deepEqual(await span(), [12, 24]);
  await page.click('#plots-later');
  assert.deepEqual(await span(), [15, 27]);
  await page.click('#plots-earlier');
  await page.click('#plots-zoom-out');
  assert.deepEqual(await span(), [6, 30]);
  await page.click('#plots-zoom-in');
  // Another day's run: its rows come in, the span stays.
  await page.focus('#keyboard');
  for (const key of ['Space', 'Space', 'Space', '2', 'Enter']) await page.keyboard.press(key);
  await waitForKeyWait(page, 6);
  assert.equal(await page.evaluate(() => window.hydralPlots.shownRows()), 49);
  assert.deepEqual(await span(), [12, 24]);
  await page.click('#plots-whole');
  assert.deepEqual(await span(), [6, 54]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the plot saves as a PNG of the panel\'s drawing', { timeout: 60000 }, async () => {
  const page = await openPlots(runOf(6, 60), [48]);
  const stem = await page.evaluate(() => window.hydralPage.downloadStem());
  assert.equal(await downloadOf(page, '#plots-png', 'plot.png'), `${stem}-plot.png`);
  const picture = await page.evaluate(async () => {
    const image = await createImageBitmap(await (await fetch('plot.png')).blob());
    const plot = document.querySelector('#plots-chart canvas');
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    let coloured = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] !== data[i + 1] || data[i + 1] !== data[i + 2]) coloured += 1;
    return { width: image.width, plotWidth: plot.width, taller: image.height > plot.height, coloured };
  });
  assert.equal(picture.width, picture.plotWidth);
  assert.ok(picture.taller, 'the legend under the plot');
  assert.ok(picture.coloured > 100, 'the line is drawn');
  await page.close();
});

test('a .keys file chosen from disk is laid over the plot under its name; one that is no key script is said and changes nothing', { timeout: 120000 }, async () => {
  const keys = runOf(6, 60);
  const page = await openPlots(keys, [48]);
  const classmate = keyScript(runOf(6, 30));
  const cases = [
    { name: 'classmate.keys', text: classmate, runs: ['this session', 'classmate.keys'] },
    { name: 'broken.keys', text: 'abc<Nonsense>', runs: ['this session', 'classmate.keys'],
      said: "The run could not be compared: key script 'broken.keys', line 1, column 4: unknown key name <Nonsense>" },
  ];
  for (const { name, text, runs, said } of cases) {
    await page.selectOption('#plots-compare-with', 'file');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#plots-compare-add')]);
    await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });
    // Replayed: the run in the legend, or the refusal said.
    await page.waitForFunction(([run, note]) => (note ? window.hydralPage.output().includes(note)
                                                      : window.hydralPlots.runs().includes(run)), [name, said]);
    assert.deepEqual(await page.evaluate(() => window.hydralPlots.runs()), runs, name);
  }
  const expected = asFloats(csvColumns(nativeResults(runOf(6, 30))).V48);
  assert.deepEqual(await page.evaluate(() => window.hydralPlots.overlayData('classmate.keys', 48)), expected);
  assert.deepEqual(page.errors, []);
  await page.close();
});
