// What the page keeps of a session, against the native program's --session and --results files
// for the same keys: the session kept in the browser and resumed on reopening, Save session, Copy
// link, Open session (and one that does not replay), and the Results CSV.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { sharedBrowser } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import { keyScript, keysOfText, press, screenLogBlocks, textRows, typeKeys, waitForKeyWait } from './sessions.mjs';

// Through the first day's run to the option menu, the answers edited on the way.
const toTheMenu = keysOfText('  1\n2<BS>1\n1\n   ');
// ... and Stop, which the kept session takes back.
const toStop = [...toTheMenu, ...keysOfText('6\n')];

const shared = sharedBrowser();

// The native program, headless, in a folder of its own: files maps names to the texts written
// there first, args may name them. Returns the run, the texts of the files it left (null where
// none) and its screen log.
function runNativeIn(files, args, left = []) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-keeping-'));
  try {
    for (const [name, text] of Object.entries(files)) writeFileSync(path.join(folder, name), text);
    const run = runNative(['--display', 'headless', '--screen-log', 'screen.log', ...args], { cwd: folder });
    const texts = {};
    for (const name of ['screen.log', ...left]) {
      try {
        texts[name] = readFileSync(path.join(folder, name), 'utf8');
      } catch {
        texts[name] = null;
      }
    }
    return { ...run, texts, blocks: screenLogBlocks(texts['screen.log'] ?? '') };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The native program typing a key script, with --session and --results.
function nativeKept(script) {
  const run = runNativeIn({ 'typed.keys': script },
                          ['--keys', 'typed.keys', '--session', 'kept.keys', '--results', 'kept.csv'],
                          ['kept.keys', 'kept.csv']);
  return { ...run, session: run.texts['kept.keys'], results: run.texts['kept.csv'] };
}

async function openPage(address = shared.browser.url) {
  const page = await shared.browser.newPage();
  await page.goto(address);
  return page;
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return { name: download.suggestedFilename(), text: readFileSync(await download.path(), 'utf8') };
}

const output = (page) => page.evaluate(() => window.hydralPage.output());
// What the browser keeps of the page's session.
const keptText = (page) => page.evaluate(() => window.hydralPage.keptText());

test('a session typed in the page is kept, and resumed on reopening at the same screen', { timeout: 90000 }, async () => {
  const lessonText = readFileSync(path.join(sourceDir, 'lessons/water_load.keys'), 'utf8');
  // what, the page's query, the keys typed there, the kept text they make (the native --session's),
  // and whether Stop is chosen then (which the kept session takes back: it resumes at the menu)
  const cases = [
    ['typed', '', toTheMenu, keyScript(toTheMenu), false],
    ['a lesson link typed on', '?keys=lessons/water_load.keys', ['Space'],
     nativeKept(lessonText + keyScript(['Space'])).session, false],
    ['ended by Stop', '', toTheMenu, nativeKept(keyScript(toStop)).session, true],
  ];
  for (const [what, query, keys, kept, stop] of cases) {
    const page = await openPage(shared.browser.url + query);
    await typeKeys(page, keys);
    await waitForKeyWait(page, keys.length + 1);
    const before = await textRows(page);
    if (stop) {
      await typeKeys(page, toStop.slice(keys.length), keys.length + 1);
      await page.waitForFunction(() => !window.hydralPage.sessionRunning());
    }
    assert.equal(await keptText(page), kept, what);

    await page.reload();
    await page.locator('#resume-offer').waitFor({ state: 'visible' });
    await page.click('#kept-sessions button:text("Resume")');
    // The kept keys are replayed hidden: the first wait the page sees is where the session was.
    await waitForKeyWait(page, 1);
    assert.equal(await textRows(page), before, what);
    assert.equal(await page.evaluate(() => window.hydralPage.frames()), 1, `${what}: the replay was shown`);
    // Typed on, the kept session grows from there.
    await press(page, '2');
    await waitForKeyWait(page, 2);
    assert.equal(await keptText(page), kept + '2', what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }

  // A new session instead starts at the title page and keeps its own keys, beside the one offered.
  const page = await openPage();
  await typeKeys(page, toTheMenu);
  await waitForKeyWait(page, toTheMenu.length + 1);  // the last key kept
  await page.reload();
  await page.locator('#resume-offer').waitFor({ state: 'visible' });
  await page.click('#new-session');
  await typeKeys(page, ['Space']);
  await waitForKeyWait(page, 2);
  assert.equal(await keptText(page), ' ');
  assert.deepEqual(await page.evaluate(() => window.hydralPage.keptSessions().map((session) => session.text)),
                   [' ', keyScript(toTheMenu)]);
  await page.close();
});

test('Save session downloads the native --session file, and Results the native --results CSV', { timeout: 90000 }, async () => {
  const lesson = 'lessons/salt_loading.keys';
  const lessonText = readFileSync(path.join(sourceDir, lesson), 'utf8');
  const cases = [
    // what, the page's query, the keys typed in it, the native program's script, rows kept
    ['typed on to the menu', '', toTheMenu, keyScript(toTheMenu), 1],
    ['ended by Stop', '', toStop, keyScript(toStop), 1],
    ['a lesson, typed on', `?keys=${lesson}`, ['Space', '2'], lessonText + keyScript(['Space', '2']), 20],
  ];
  for (const [what, query, keys, script, rows] of cases) {
    const native = nativeKept(script);
    assert.notEqual(native.session, null, what);
    const page = await openPage(shared.browser.url + query);
    // A lesson's script is typed before the keyboard: its end is the first wait the page sees.
    await typeKeys(page, keys);
    if (native.session.length < script.length) {  // Stop took its line back
      await page.waitForFunction(() => !window.hydralPage.sessionRunning());
    } else {
      await waitForKeyWait(page, keys.length + 1);
    }
    const session = await downloaded(page, '#save-session');
    assert.equal(session.text, native.session, what);
    assert.match(session.name, /\.keys$/);
    const results = await downloaded(page, '#results');
    assert.ok(native.results.split('\n').length > rows, `${what}: the native run kept rows`);
    assert.equal(results.text, native.results, what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});

// The page keeps a session's rows as numbers and writes their text when Results asks: asked in
// the middle of a session and again later, each CSV is the native --results of the keys so far,
// every row once, a death's row and a backtrack's marker row among them.
test('Results asked for again as the session goes on: each the native --results so far', { timeout: 90000 }, async () => {
  // Two fluids over 4 hours and a day's run; a store; a day's run; heart failure (factor 4 at
  // 2) and a run to the death: the death menu.
  const toTheDeath = [...toTheMenu, ...keysOfText('1\n2\n1\n1\n1 5\n1000\n1000\n4\n2\n   1\n3\n1\n2\n   1\n1\n4\n2\n2\n   ')];
  // The death menu's backtrack and a day's run from the stored state: the option menu again.
  const backtracked = [...toTheDeath, ...keysOfText('1\n2\n   ')];
  const page = await openPage();
  let typed = [];
  for (const [what, keys, status] of [['at the death', toTheDeath, ',2,'], ['backtracked', backtracked, ',3,']]) {
    await typeKeys(page, keys.slice(typed.length), typed.length + 1);
    await waitForKeyWait(page, keys.length + 1);
    typed = keys;
    const native = nativeKept(keyScript(keys));
    assert.ok(native.results.split('\n').some((row) => row.split(',').slice(3, 4).join() === status.slice(1, -1)),
              `${what}: the native rows hold status ${status}`);
    const results = await downloaded(page, '#results');
    assert.equal(results.text, native.results, what);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a Copy-link URL opened in a fresh browser reaches the same screen, and is only ever keys', { timeout: 60000 }, async () => {
  // Started from a lesson link, typed on: the link holds the lesson's keys and the typed ones.
  const page = await openPage(`${shared.browser.url}?HYDMODE=E&keys=lessons/salt_loading.keys`);
  await waitForKeyWait(page, 1);
  await typeKeys(page, ['Space', 'Space'], 1);
  await waitForKeyWait(page, 3);
  const rows = await textRows(page);
  await page.click('#copy-link');
  const link = await page.evaluate(() => window.hydralPage.lastLink());
  assert.match(link, /^[^#]*\?HYDMODE=E#session=/);
  assert.doesNotMatch(link, /keys=/);

  const fresh = await openPage(link);  // a context of its own: nothing kept, nothing shared
  await waitForKeyWait(fresh, 1);
  assert.equal(await textRows(fresh), rows);
  assert.equal(new URL(fresh.url()).hash, '', 'the fragment is taken once');
  await fresh.close();
  await page.close();

  // Markup in the fragment is key-script text, and a damaged one is said to be.
  for (const [fragment, said] of [['%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E', /img src=x/],
                                  ['%E0%A4%A', /could not be read/]]) {
    const hostile = await openPage(`${shared.browser.url}#session=${fragment}`);
    await hostile.waitForFunction((pattern) => new RegExp(pattern).test(window.hydralPage.output()),
                                  said.source);
    assert.equal(await hostile.locator('img').count(), 0);
    assert.deepEqual(hostile.errors, []);
    await hostile.close();
  }
});

test('Open session resumes a file; one that does not replay says where in one line', { timeout: 60000 }, async () => {
  const good = keyScript(toTheMenu);
  // Keys after an interrupt, and keys after Stop, are not a session's.
  const cases = [
    ['monday.keys', good, ''],
    ['interrupted.keys', `  1\n1<C-C>1\n`, 'interrupt'],
    ['past-stop.keys', `${keyScript(toStop)}1\n`, 'Stop'],
  ];
  for (const [name, text, misfit] of cases) {
    const native = runNativeIn({ [name]: text }, ['--session', name]);
    const nativeLines = native.stderr.toString().split('\n').filter((line) => line.includes('does not replay'));
    assert.equal(nativeLines.length, misfit ? 1 : 0, name);
    if (misfit) assert.match(nativeLines[0], /line \d+, column \d+/);

    const page = await openPage();
    await waitForKeyWait(page, 1);
    await page.setInputFiles('#session-file', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
    await page.waitForFunction(() => (window.hydralPage.keyWaits() >= 2 && window.hydralPage.waitingForKey()) ||
                                     !window.hydralPage.sessionRunning());
    const said = (await output(page)).split('\n').filter((line) => line.includes('does not replay'));
    assert.deepEqual(said, nativeLines, name);
    if (await page.evaluate(() => window.hydralPage.sessionRunning())) {
      // The user is left where the replay stopped: the native program's last screen.
      assert.equal(await textRows(page), native.blocks.at(-1), name);
    } else {
      // Replayed to Stop, the session ends there, as the native program does.
      assert.equal(misfit, 'Stop', name);
      assert.match(await page.locator('#status').textContent(), new RegExp(`exit status ${native.status}\\)`), name);
    }
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

test('the handbook and the lessons are read beside the page, and a lesson opens with one click', { timeout: 60000 }, async () => {
  const page = await openPage();
  // The lessons' document is the Lessons menu's last item.
  await page.click('.lesson-menu > button');
  const [docs] = await Promise.all([page.waitForEvent('popup'), page.click('#lesson-menu > a')]);
  docs.errors = [];
  docs.on('pageerror', (error) => docs.errors.push(error.message));
  await docs.waitForSelector('h1');
  const lessons = await docs.locator('a.lesson').evaluateAll((links) => links.map((link) => link.getAttribute('href')));
  assert.deepEqual(lessons.map((href) => href.replace('../?keys=', '')),
                   ['salt_loading', 'haemorrhage', 'acute_renal_failure', 'heart_failure', 'water_load',
                    'nephrotic_oedema'].map((name) => `lessons/${name}.keys`));
  // The pictures come with the pages.
  await docs.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
  assert.ok(await docs.locator('img').count() >= 6);

  // One click: the page plays the lesson to where it stops, as the native program does.
  const native = runNativeIn({ 'lesson.keys': readFileSync(path.join(sourceDir, 'lessons/haemorrhage.keys'), 'utf8') },
                             ['--keys', 'lesson.keys']);
  // The click starts the page's loading; its key waits can be read once it has loaded.
  await Promise.all([docs.waitForURL(/\?keys=lessons\/haemorrhage\.keys$/),
                     docs.click('a.lesson[href$="haemorrhage.keys"]')]);
  await waitForKeyWait(docs, 1);
  assert.equal(await textRows(docs), native.blocks.at(-1));

  // The handbook's tables keep a bar written in a cell; a link into another page finds its heading.
  const handbook = await openPage(`${shared.browser.url}docs/?handbook.md`);
  await handbook.waitForSelector('h1');
  assert.match(await handbook.locator('th').allTextContents().then((cells) => cells.join(' ')), /06:00 \| steady/);
  assert.ok(await handbook.locator('a[href^="?lessons.md#"]').count() > 0);

  // Markup in a document is shown as text, never made into elements.
  const shown = await handbook.evaluate(() => {
    const blocks = window.hydralDocs.render('# <b>Title</b>\n\n<img src=x onerror="window.ran=1"> [x](javascript:alert(1)) [y](\u0001javascript:alert(1)) `<i>`\n');
    const holder = document.createElement('div');
    holder.append(...blocks);
    return { html: holder.innerHTML, links: holder.querySelectorAll('a').length, text: holder.textContent };
  });
  assert.equal(shown.links, 0);
  assert.doesNotMatch(shown.html, /<(b|img|i)[ >]/);
  assert.match(shown.text, /<img src=x onerror="window.ran=1">/);
  for (const opened of [page, docs, handbook]) {
    assert.deepEqual(opened.errors, []);
    await opened.close();
  }
});
