// How input reaches the page in Debian's Chromium: the text of a composing soft keyboard, Tab and
// the focus between the screen and the toolbar, the Output panel on an upright phone, and the
// addresses a keys= link may name.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { desktop, phone, sharedBrowser } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import { press, runNativeSession, screenLogBlocks, textRows, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

async function openPage(query = '', device = desktop) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url + query);
  return page;
}

// Waits until the program waits for a key again, after at least n waits; the keys sent before
// have all been handled then. Returns the number of waits.
async function settled(page, n) {
  await page.waitForFunction(
    (count) => window.hydralPage.keyWaits() >= count && window.hydralPage.waitingForKey(), n,
    { timeout: 20000 });
  return page.evaluate(() => window.hydralPage.keyWaits());
}

const activeName = (page) => page.evaluate(() => {
  const active = document.activeElement;
  return active.id || active.textContent.trim() || active.tagName;
});

const output = (page) => page.evaluate(() => window.hydralPage.output());

test('a composing soft keyboard types its text once, when it is committed', { timeout: 90000 }, async () => {
  // The steps of a composition (each one an input event), then its commit (or, '', its undoing)
  // and any plain text after it; keys are what the program must have been typed after the two
  // title pages.
  const cases = [
    { name: 'digits composed one by one', steps: ['2', '25', '250'], commit: '250',
      keys: ['2', '5', '0'] },
    { name: 'a letter composed', steps: ['q'], commit: 'Q', keys: ['Q'] },
    { name: 'a composition undone, then text', steps: ['7', '77'], commit: '', after: '1',
      keys: ['1'] },
  ];
  for (const { name, steps, commit, after, keys } of cases) {
    const native = runNativeSession(['Space', 'Space', ...keys]);
    const page = await openPage('', phone);
    await waitForKeyWait(page, 1);
    await press(page, 'Space');
    await waitForKeyWait(page, 2);
    await press(page, 'Space');
    await waitForKeyWait(page, 3);
    // At a question (at a pause a tap goes on) a tap gives the soft keyboard.
    await page.tap('#screen-area');
    const devtools = await page.context().newCDPSession(page);
    const compose = (text) => devtools.send('Input.imeSetComposition',
                                            { text, selectionStart: text.length, selectionEnd: text.length });
    for (const text of steps) await compose(text);
    if (commit === '') {
      await compose('');
    } else {
      await devtools.send('Input.insertText', { text: commit });
    }
    if (after) await devtools.send('Input.insertText', { text: after });
    assert.equal(await settled(page, 3 + keys.length), 3 + keys.length, name);
    assert.equal(await textRows(page), native.blocks.at(-1), name);
    await page.close();
  }
});

async function downloaded(page, start) {
  const [download] = await Promise.all([page.waitForEvent('download'), start()]);
  return readFileSync(await download.path(), 'utf8');
}

test('Tab and Shift+Tab move the focus as on any page, and Esc gives the keys back to the screen', { timeout: 60000 }, async () => {
  const page = await openPage();
  await waitForKeyWait(page, 1);
  assert.equal(await activeName(page), 'keyboard');

  // Backwards from the screen through every control of the toolbar.
  const visited = [];
  for (let step = 0; step < 18; step += 1) {
    await press(page, 'Shift+Tab');
    visited.push(await activeName(page));
  }
  assert.deepEqual(visited, ['copy-text', 'picture-scale', 'Lessons', 'Handbook', 'plots-button',
                             'keys-help-button',
                             'listen', 'data-button', 'chart-words-button', 'results', 'copy-link', 'open-session', 'save-session', 'step', 'pause',
                             'pace', 'end-session', 'picture']);
  // Forwards again to Save session, pressed with Enter: the focus stays on it.
  for (let step = 0; step < 5; step += 1) await press(page, 'Tab');
  assert.equal(await activeName(page), 'save-session');
  const saved = await downloaded(page, () => press(page, 'Enter'));
  assert.equal(saved, '', 'no key reached the program');
  assert.equal(await activeName(page), 'save-session');

  await press(page, 'Escape');
  assert.equal(await activeName(page), 'keyboard');
  const ringShown = () => page.locator('#screen-area.keyboard-focus').count();
  assert.equal(await ringShown(), 1, 'the screen shows it has the keys');
  await press(page, 'Space');
  await waitForKeyWait(page, 2);
  // Tab leaves the screen forwards too, and nothing reached the program on the way.
  await press(page, 'Tab');
  assert.notEqual(await activeName(page), 'keyboard');
  await page.click('#screen-area');
  assert.equal(await ringShown(), 0, 'a click shows the keys by itself');
  assert.equal(await downloaded(page, () => page.click('#save-session')), ' ');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after the Keys help or a cancelled Open session, the next keys reach the program', { timeout: 90000 }, async () => {
  const byKey = (selector) => async (page) => {
    await page.focus(selector);
    await press(page, 'Enter');
  };
  const byClick = (selector) => (page) => page.click(selector);
  // A file chooser that nothing is chosen in is a cancelled one.
  const cancelled = (open) => async (page) => {
    await Promise.all([page.waitForEvent('filechooser'), open(page)]);
  };
  const cases = [
    ['the Keys help, clicked', byClick('#keys-help-button'), true],
    ['the Keys help, by its key', byKey('#keys-help-button'), true],
    ['Open session cancelled, clicked', cancelled(byClick('#open-session')), false],
    ['Open session cancelled, by its key', cancelled(byKey('#open-session')), false],
  ];
  for (const [name, act, helpShown] of cases) {
    const page = await openPage();
    await waitForKeyWait(page, 1);
    await act(page);
    await press(page, 'x');
    await waitForKeyWait(page, 2);
    // Space too, which a focused button would take for a press.
    await press(page, 'Space');
    await waitForKeyWait(page, 3);
    assert.equal(await page.locator('#keys-help').isVisible(), helpShown, name);
    await page.close();
  }
});

test('on an upright phone the Output panel keeps the full width once written', { timeout: 60000 }, async () => {
  // A script with a fault: the program's message is written to the panel.
  const page = await openPage(`?keys=${encodeURIComponent('  1\n<Foo>')}`, phone);
  await page.waitForSelector('#panel.written');
  const widths = await page.evaluate(() => ({
    panel: document.getElementById('panel').getBoundingClientRect().width,
    page: document.documentElement.clientWidth,
  }));
  assert.equal(widths.panel, widths.page);
  await page.close();
});

// The native program given a key script in a file named as the page names the script itself.
function runNativeScript(script) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-keys-'));
  try {
    writeFileSync(path.join(folder, 'keys='), script);
    const run = runNative(['--display', 'headless', '--keys', 'keys=', '--screen-log', 'screen.log'],
                          { cwd: folder });
    let log = '';
    try {
      log = readFileSync(path.join(folder, 'screen.log'), 'utf8');
    } catch {
      // Refused before the first screen.
    }
    return { ...run, blocks: screenLogBlocks(log) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('keys= fetches a script only from the page\'s own site, and types a script with control characters as natively', { timeout: 120000 }, async () => {
  const lesson = 'lessons/haemorrhage.keys';
  const lessonRun = runNative(['--display', 'headless', '--keys', path.join(sourceDir, lesson),
                               '--screen-log', path.join(shared.site, 'lesson.log')]);
  assert.equal(lessonRun.status, 0);
  const lessonLog = readFileSync(path.join(shared.site, 'lesson.log'), 'utf8');
  const lessonEnd = screenLogBlocks(lessonLog).at(-1);
  const firstTitle = runNativeSession([]).blocks[0];
  const own = new URL(shared.browser.url);
  const elsewhere = `127.0.0.2:${own.port}`;
  const refused =
    /^The key script '.*' is not a \.keys file of this page's site: the session starts without it\.\n$/;

  // The value as it stands in the query, and what the page does with it: plays the lesson, starts
  // without a script (saying so), or types the value as the script itself.
  const cases = [
    [lesson, 'lesson'],
    [encodeURIComponent(`${own.origin}/${lesson}`), 'lesson'],
    [`%01%1F%20${lesson}`, 'lesson'],
    [encodeURIComponent(`http://${elsewhere}/${lesson}`), 'refused'],
    [`//${elsewhere}/${lesson}`, 'refused'],
    [`%01//${elsewhere}/${lesson}`, 'refused'],
    [`%00%09%20//${elsewhere}/${lesson}`, 'refused'],
    [`/%0A/${elsewhere}/${lesson}`, 'refused'],
    [`%5C%5C${elsewhere}%5Clessons%5Chaemorrhage.keys`, 'refused'],
    [`HTTP:%2F%2F${elsewhere}/lessons/`, 'refused'],
    ['file:///etc/evil.keys', 'refused'],
    ['%01%02%20%201%0A', 'script'],
    ['%20%20%001%0A', 'script'],
    ['%1B%7F%20%201%0A1%0A', 'script'],
  ];
  for (const [value, outcome] of cases) {
    const page = await shared.browser.newPage();
    const requested = [];
    page.on('request', (request) => requested.push(request.url()));
    await page.goto(`${shared.browser.url}?keys=${value}`);
    if (outcome === 'script') {
      const native = runNativeScript(new URLSearchParams(`keys=${value}`).get('keys'));
      if (native.status === 2) {
        await page.waitForFunction(() => !window.hydralPage.sessionRunning(), null, { timeout: 20000 });
        assert.ok((await output(page)).startsWith(native.stderr.toString()), value);
      } else {
        await waitForKeyWait(page, 1);
        assert.equal(await textRows(page), native.blocks.at(-1), value);
      }
    } else {
      await waitForKeyWait(page, 1);
      assert.equal(await textRows(page), outcome === 'lesson' ? lessonEnd : firstTitle, value);
      if (outcome === 'refused') assert.match(await output(page), refused, value);
      else assert.equal(await output(page), '', value);
    }
    assert.deepEqual(requested.filter((url) => !url.startsWith(own.origin)), [], value);
    assert.deepEqual(page.errors, [], value);
    await page.close();
  }

  // A page opened from a file has no site to fetch from: it says so, and starts without.
  const page = await shared.browser.newPage();
  await page.goto(`file://${path.join(shared.site, 'index.html')}?keys=${lesson}`);
  await waitForKeyWait(page, 1);
  assert.equal(await textRows(page), firstTitle);
  assert.equal(await output(page), 'A page opened from a file cannot fetch the key script ' +
                                   `'${lesson}': the session starts without it.\n`);
  await page.close();
});
