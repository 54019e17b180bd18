// The page for assistive technology, in Debian's Chromium: the screen's text rows beside the
// canvas against the native screen log, the live region's news at each key wait, a virtual
// screen reader playing a lesson by keyboard alone, axe-core's WCAG A and AA rules at each kind of
// screen and in the documents, and the documents' structure.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { phone, sharedBrowser } from './browser.mjs';
import { sourceDir } from './programs.mjs';
import {
  keysOfText, playScriptedSessions, press, runNativeSession, sessionEnded, waitForKeyWait,
} from './sessions.mjs';

const NO_TEXT = 'No text on the screen.';
const HINT = 'Ctrl+/ reads the whole screen.';

const shared = sharedBrowser();
const packages = path.join(path.dirname(fileURLToPath(import.meta.url)), '../node_modules');

async function openPage(query = '', device = undefined) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url + query);
  return page;
}

// The copy of the screen's rows, as one text of rows each ended by a newline.
const screenCopy = (page) => page.$$eval('#screen-rows > div', (rows) => rows.map((row) => `${row.textContent}\n`).join(''));
// The lines the live region holds.
const news = (page) => page.$$eval('#screen-news > div', (lines) => lines.map((line) => line.textContent));
const rowsOf = (block) => block.replace(/\n$/, '').split('\n');
const collapsed = (text) => text.replace(/\s+/g, ' ').trim();

test('the screen\'s text beside the canvas is the native screen log\'s at every wait of the scripted sessions', { timeout: 300000 }, async () => {
  const page = await openPage();
  await playScriptedSessions(page, {
    atWait: async ({ name, wait, rows }) => assert.equal(await screenCopy(page), rows, `${name}, wait ${wait}`),
    atEnd: async ({ name }) => assert.equal(await screenCopy(page), '', `${name}: the screen went dark`),
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Two title pages, the first question, an answer typed, the next screen; after the first day's
// run and its report, the option menu, a choice out of its bounds and the refusal.
const boundsSession = keysOfText('  1\n1\n1\n   9\n6\n');
const boundsNews = [
  { wait: 1, news: [NO_TEXT, HINT] },
  { wait: 2, news: [NO_TEXT] },
  { wait: 3, news: [' To proceed type 1 then press the <ENTER> key', ' To get brief description type 2 and then <ENTER>', ' ->'] },
  { wait: 4, news: [' 1'] },
  { wait: 7, news: [' For normal display type 1.  To suppress diurnal rhythm type 2', ' ->'] },
  { wait: 12, news: [' Do you want to  1.Change, 2.Continue, 3.Restart, 4.Inspect, 5.Plot, 6.Stop', ' ->'] },
  { wait: 13, news: [' 9'] },
  { wait: 14, news: [' ->', ' It has to be between     0  and     8 . Try again'] },
];

test('the live region says what each key wait brought, Ctrl+/ the whole screen, and the hint once a page', { timeout: 120000 }, async () => {
  const native = runNativeSession(boundsSession);
  const page = await openPage();
  const heard = [];
  for (const [index, key] of boundsSession.slice(0, 13).entries()) {
    await waitForKeyWait(page, index + 1);
    heard.push({ wait: index + 1, news: await news(page) });
    await press(page, key);
  }
  await waitForKeyWait(page, 14);
  heard.push({ wait: 14, news: await news(page) });
  assert.deepEqual(heard.filter(({ wait }) => boundsNews.some((expected) => expected.wait === wait)), boundsNews);

  // Ctrl+/ at the refusal: every row with text, and no key for the program.
  await press(page, 'Control+/');
  const wholeScreen = rowsOf(native.blocks[13]).filter((row) => row.trim() !== '');
  await page.waitForFunction((count) => document.querySelectorAll('#screen-news > div').length === count, wholeScreen.length);
  assert.deepEqual(await news(page), wholeScreen);
  await press(page, boundsSession[13]);
  await waitForKeyWait(page, 15);
  assert.equal(await screenCopy(page), native.blocks[14]);

  // A new session's first screen is all news again; the hint is not said twice.
  await page.click('#end-session');
  await sessionEnded(page);
  await page.click('#start-again');
  await waitForKeyWait(page, 16);
  assert.deepEqual(await news(page), [NO_TEXT]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// What the virtual screen reader said since it was last asked, and the page's news then.
async function heardSinceLastAsked(page) {
  return page.evaluate(async () => {
    const said = await window.screenReader.spokenPhraseLog();
    await window.screenReader.clearSpokenPhraseLog();
    return said;
  });
}

async function pressUntilFocused(page, key, selector) {
  for (let presses = 0; presses < 20; presses += 1) {
    await press(page, key);
    if (await page.evaluate((wanted) => document.activeElement.matches(wanted), selector)) return;
  }
  assert.fail(`${key} never reached ${selector}`);
}

// What a screen reader hears of the haemorrhage lesson typed key by key, at its first waits.
const heardInTheLesson = [
  ['textbox, Keyboard for the program', `polite: ${NO_TEXT}, ${HINT}`],
  [`polite: ${NO_TEXT}`],
  ['polite: To proceed type 1 then press the <ENTER> key, To get brief description type 2 and then <ENTER>, ->'],
  ['polite: 1'],
  ['polite: If anything goes wrong, note what you did and inform your tutor., If you can\'t understand a question ' +
   'or instruction type Q (Query) and, press the <ENTER> key. A brief explanation will then appear., To return to ' +
   'the main menu of options at any point, type * then <ENTER>, To use units of g and mg type 1. For SI units type 2, ->'],
  ['polite: 1'],
  ['polite: For normal display type 1. To suppress diurnal rhythm type 2, ->'],
];

test('a virtual screen reader plays a lesson by keyboard alone, toolbar included, and hears each wait\'s news', { timeout: 180000 }, async () => {
  copyFileSync(path.join(packages, '@guidepup/virtual-screen-reader/lib/esm/index.browser.js'),
               path.join(shared.site, 'virtual-screen-reader.js'));
  const keys = keysOfText(readFileSync(path.join(sourceDir, 'lessons/haemorrhage.keys'), 'utf8'));
  const native = runNativeSession(keys);
  const page = await shared.browser.newPage();
  // The program loads once the screen reader listens.
  let listening;
  const programMayLoad = new Promise((resolve) => { listening = resolve; });
  await page.route('**/hydral.js', async (route) => {
    await programMayLoad;
    await route.continue();
  });
  await page.goto(shared.browser.url, { waitUntil: 'domcontentloaded' });
  await page.addScriptTag({ type: 'module', content: `import { virtual } from './virtual-screen-reader.js';
    await virtual.start({ container: document.body });
    window.screenReader = virtual;` });
  await page.waitForFunction(() => window.screenReader);
  await heardSinceLastAsked(page);
  listening();

  const heard = [];
  let chartWordsBefore = '';
  for (const [index, key] of keys.entries()) {
    await waitForKeyWait(page, index + 1);
    const said = await heardSinceLastAsked(page);
    heard.push(said);
    if (index >= heardInTheLesson.length) {
      // Past the table: it hears the page's news, each line of it from a row of the native
      // screen, whenever a row with text changed; otherwise nothing.
      const lines = await news(page);
      const rows = rowsOf(native.blocks[index]);
      const before = rowsOf(native.blocks[index - 1]);
      for (const line of lines) {
        assert.ok(rows.some((row) => collapsed(row).includes(collapsed(line))), `wait ${index + 1}: ${line}`);
      }
      const changed = rows.some((row, at) => row.trim() !== '' && row !== before[at]);
      // After a run, the chart in words as well, once.
      const chartWords = (await page.$$eval('#chart-news > div', (lines) => lines.map((line) => line.textContent))).map(collapsed).join(', ');
      const chartSaid = chartWords !== chartWordsBefore ? [`polite: ${chartWords}`] : [];
      chartWordsBefore = chartWords;
      assert.deepEqual(said, [...(changed ? [`polite: ${lines.map(collapsed).join(', ')}`] : []), ...chartSaid], `wait ${index + 1}`);
    }
    if (index === 8) {
      // On the chart: the toolbar's Keys, its help, and back to the screen, which Ctrl+/ reads.
      await pressUntilFocused(page, 'Shift+Tab', '#keys-help-button');
      assert.deepEqual((await heardSinceLastAsked(page)).at(-1), 'button, Keys, not expanded, 1 control');
      await press(page, 'Enter');
      await page.waitForSelector('#keys-help', { state: 'visible' });
      // To the help the button controls, read on to where it tells of Ctrl+/.
      const helpHeard = await page.evaluate(async () => {
        const reader = window.screenReader;
        await reader.perform(reader.commands.jumpToControlledElement);
        for (let item = 0; item < 80 && !(await reader.spokenPhraseLog()).join(' ').includes('reads the whole screen'); item += 1) {
          await reader.next();
        }
        return reader.spokenPhraseLog();
      });
      assert.equal(helpHeard[0], 'region');
      assert.match(helpHeard.join(' '), /For a screen reader, .* Ctrl\+\/ .*reads the whole screen/s);
      await heardSinceLastAsked(page);
      await press(page, 'Escape');
      assert.deepEqual(await heardSinceLastAsked(page), ['textbox, Keyboard for the program']);
      await press(page, 'Control+/');
      const wholeScreen = rowsOf(native.blocks[index]).filter((row) => row.trim() !== '').map(collapsed);
      assert.deepEqual(await heardSinceLastAsked(page), [`polite: ${wholeScreen.join(', ')}`]);
    }
    await press(page, key);
  }
  assert.deepEqual(heard.slice(0, heardInTheLesson.length), heardInTheLesson);

  // The lesson's last screen, then the interrupt.
  await waitForKeyWait(page, keys.length + 1);
  assert.equal(await screenCopy(page), native.blocks[keys.length]);
  await heardSinceLastAsked(page);
  await press(page, 'Control+C');
  await sessionEnded(page);
  // The status line, and the Output panel with what the program wrote as it ended.
  const ending = ['polite: The session has ended.', `polite: ${collapsed(native.stdout.toString() + native.stderr.toString())}`];
  await page.waitForFunction(async (count) => (await window.screenReader.spokenPhraseLog()).length >= count, ending.length);
  assert.deepEqual((await heardSinceLastAsked(page)).sort(), ending.sort());
  assert.deepEqual(page.errors, []);
  await page.close();
});

// axe-core's rules for WCAG 2.0, 2.1 and 2.2 at levels A and AA. Results it cannot decide are
// allowed only for the rules that need a person's eye: the contrast and the names of the arrow
// keys (a symbol with its name beside, "Left"), looked at.
const wcagRules = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
const undecidedByEye = new Set(['color-contrast', 'label-content-name-mismatch']);
const axeScript = path.join(packages, 'axe-core/axe.min.js');

async function axeFindings(page) {
  await page.addScriptTag({ path: axeScript });
  const results = await page.evaluate((tags) => window.axe.run(document, { runOnly: { type: 'tag', values: tags } }), wcagRules);
  const summary = (result) => `${result.id}: ${result.nodes.map((node) => node.target.join(' ')).join(', ')}`;
  return {
    violations: results.violations.map(summary),
    undecided: results.incomplete.filter((result) => !undecidedByEye.has(result.id)).map(summary),
  };
}

async function assertAxeClean(page, state) {
  assert.deepEqual(await axeFindings(page), { violations: [], undecided: [] }, state);
}

const tableScript = readFileSync(path.join(sourceDir, 'docs/pictures/preset_acute_renal_failure.keys'), 'utf8');

test('axe-core finds no WCAG A or AA fault at each kind of screen, in the documents, the resume offer, a lesson, the Lessons menu and on a phone', { timeout: 180000 }, async () => {
  const page = await openPage();
  const states = [[1, 'the title'], [3, 'a question'], [9, 'a chart'], [10, 'a report']];
  for (const [index, key] of boundsSession.entries()) {
    await waitForKeyWait(page, index + 1);
    const state = states.find(([wait]) => wait === index + 1);
    if (state) await assertAxeClean(page, state[1]);
    if (state?.[1] === 'a chart') {
      // The chart's parts beside it, each open on its own, then both.
      for (const [buttons, shown] of [[['#chart-words-button'], 'the chart in words'], [['#data-button'], 'the Data table'],
                                      [['#chart-words-button', '#data-button'], 'the chart in words and the Data table']]) {
        for (const button of buttons) await page.click(button);
        await assertAxeClean(page, shown);
        for (const button of buttons) await page.click(button);
      }
      await page.focus('#keyboard');
    }
    await press(page, key);
  }
  await sessionEnded(page);
  await assertAxeClean(page, 'the session ended');
  await page.click('#keys-help-button');
  await assertAxeClean(page, 'the Keys help');
  // The Plots panel with a variable found, two plotted, and the comparison offered (as it is
  // when the page can replay a run).
  await page.evaluate(() => { window.hydralReplay = {}; });
  await page.click('#plots-button');
  await page.fill('#plots-search', 'pressure');
  await page.click('#plots-found button');
  await page.fill('#plots-search', 'potassium');
  await page.waitForSelector('#plots-chart canvas');
  await assertAxeClean(page, 'the Plots panel');
  await page.click('#plots-close');
  // Reopened, the page offers the session kept.
  await page.reload();
  await page.waitForSelector('#resume-offer:not([hidden])');
  await assertAxeClean(page, 'the resume offer');
  await page.close();

  const table = await openPage(`?keys=${encodeURIComponent(tableScript)}`);
  await waitForKeyWait(table, 1);
  await assertAxeClean(table, 'a table');
  await table.close();

  const onPhone = await openPage('', phone);
  await waitForKeyWait(onPhone, 1);
  await assertAxeClean(onPhone, 'a phone');
  await onPhone.close();

  // A lesson beside the screen, and the Lessons menu open over it.
  const lesson = await openPage('?keys=lessons/haemorrhage.keys');
  await waitForKeyWait(lesson, 1);
  await lesson.waitForSelector('#lesson:not([hidden]) h3');
  await assertAxeClean(lesson, 'a lesson');
  await lesson.click('.lesson-menu > button');
  await lesson.waitForSelector('#lesson-list a');
  await assertAxeClean(lesson, 'the Lessons menu');
  await lesson.close();

  for (const document of ['handbook.md', 'lessons.md']) {
    const docs = await openPage(`docs/?${document}`);
    await docs.waitForSelector('h1');
    await assertAxeClean(docs, document);
    await docs.close();
  }
});

test('the documents\' lists within lists are lists within their items', { timeout: 60000 }, async () => {
  const page = await openPage('docs/?lessons.md');
  await page.waitForSelector('h1');
  const shape = await page.evaluate(() => {
    const shapeOf = (element) => [element.tagName, ...[...element.children].map((child) =>
      (child.tagName === 'LI' ? [child.firstChild.textContent, ...[...child.children].filter((inner) => /^[OU]L$/.test(inner.tagName)).map(shapeOf)] : shapeOf(child)))];
    const [list] = window.hydralDocs.render('1. One\n2. Two, which goes\n   on here\n   - Two a\n   - Two b\n3. Three\n');
    return shapeOf(list);
  });
  assert.deepEqual(shape, ['OL', ['One'], ['Two, which goes on here', ['UL', ['Two a'], ['Two b']]], ['Three']]);
  // The handbook's contents: fourteen sections, the seventh with its five.
  const handbook = await openPage('docs/?handbook.md');
  await handbook.waitForSelector('h1');
  const contents = handbook.locator('#contents + ol');
  assert.equal(await contents.locator(':scope > li').count(), 14);
  assert.equal(await contents.locator(':scope > li:nth-child(7) > ul > li').count(), 5);
  await page.close();
  await handbook.close();
});
