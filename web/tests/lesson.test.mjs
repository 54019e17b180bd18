// The lesson beside the screen, in Debian's Chromium: each lesson opened by its link shows its
// section of the lessons' document with the page's wording for commands; the toolbar's Lessons
// menu starts a lesson in the page and keeps the session before; the lesson hides and shows
// again, with the Output panel in its place, and the screen back at its size; a session that is
// no lesson's shows none; a document that cannot be fetched is said; and all of it from a file
// and without a network.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { desktop, sharedBrowser, visitedPage } from './browser.mjs';
import { sourceDir } from './programs.mjs';
import { keysOfText, nativeLessonScreen, sessionEnded, textRows, typeKeys, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();
const lessonsDocument = readFileSync(path.join(sourceDir, 'docs/lessons.md'), 'utf8');
const lessonNames = readdirSync(path.join(sourceDir, 'lessons')).filter((file) => file.endsWith('.keys'))
  .map((file) => path.basename(file, '.keys')).sort();
// The native program's words for its command line, which the page has no use for.
const commandWording = /scripts\/run|--keys|--display|--session|from the top of the repository/;

// The document's section for a lesson, from its heading to the next: { title, markdown }.
function sectionOf(name) {
  const sections = lessonsDocument.split(/^(?=## )/m);
  const section = sections.find((text) => text.includes(`](../lessons/${name}.keys)`));
  assert.ok(section, `lessons.md has no section for ${name}`);
  return { title: /^## (.*)$/m.exec(section)[1], markdown: section };
}

// What a reader sees of markdown, blanks folded: the page's wording for commands in their place,
// other comments, pictures and the marks of markup left out; fenced blocks as they stand.
function plainText(markdown) {
  const prose = (text) => text
    .replace(/<!-- page:\s*([\s\S]*?)\s*-->[\s\S]*?<!-- \/page -->/g, '$1')
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, '')
    .replace(/^#+\s+/gm, '')
    .replace(/^\s*([-*+]|\d+\.)\s+/gm, '')
    .replace(/\[([^\]]+)\]\([^)\s]+\)/g, '$1')
    .replace(/\*\*(.+?)\*\*/g, '$1')
    .replace(/\*([^*\s][^*]*?)\*/g, '$1')
    .replace(/`+([^`]+?)`+/g, '$1');
  const parts = markdown.split(/^```.*$/m);  // prose, fenced, prose, ...
  return parts.map((part, index) => (index % 2 === 1 ? part : prose(part))).join(' ')
    .replace(/\s+/g, ' ').trim();
}

const folded = (text) => text.replace(/\s+/g, ' ').trim();

async function openPage(query = '', device = desktop) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url + query);
  await waitForKeyWait(page, 1);
  return page;
}

// What the column beside the screen shows: the lesson (its heading and text, as seen), the Output
// panel, and whether the column is widened.
const besideTheScreen = (page) => page.evaluate(() => {
  const shown = (id) => !document.getElementById(id).hidden;
  return {
    lesson: shown('lesson'),
    heading: document.querySelector('#lesson-text h3')?.textContent ?? null,
    text: document.getElementById('lesson-text').innerText,
    output: shown('panel'),
    wide: document.getElementById('side').classList.contains('wide'),
  };
});

const lessonShown = (page) => page.waitForSelector('#lesson:not([hidden]) #lesson-text h3');

test('each lesson opened by its link shows its heading and sections as the document has them, worded for the page', { timeout: 180000 }, async () => {
  assert.equal(lessonNames.length, 6);
  for (const name of lessonNames) {
    const { title, markdown } = sectionOf(name);
    const page = await openPage(`?keys=lessons/${name}.keys`);
    await lessonShown(page);
    const beside = await besideTheScreen(page);
    assert.equal(beside.heading, title, name);
    assert.equal(folded(beside.text), plainText(markdown), name);
    const labels = ['What is set up.', 'What to do next.', 'What to watch.', 'Questions.'];
    const strong = await page.$$eval('#lesson-text strong', (marks) => marks.map((mark) => mark.textContent));
    assert.deepEqual(strong.filter((mark) => labels.includes(mark)), labels, name);
    assert.doesNotMatch(beside.text, commandWording, name);
    // The questions are the document's numbered list, and the pictures stay in the document.
    const questions = markdown.slice(markdown.indexOf('**Questions.**')).match(/^\d+\. /gm).length;
    assert.equal(await page.locator('#lesson-text ol > li').count(), questions, name);
    assert.equal(await page.locator('#lesson-text img').count(), 0, name);
    // The lesson's own links: its script in this page, the handbook beside it in a new tab.
    const script = page.locator('#lesson-text a.lesson');
    assert.equal(new URL(await script.getAttribute('href')).search, `?keys=lessons%2F${name}.keys`, name);
    for (const handbook of await page.locator('#lesson-text a[href*="handbook.md"]').all()) {
      assert.match(await handbook.getAttribute('href'), /^docs\/index\.html\?handbook\.md(#[a-z0-9-]+)?$/, name);
      assert.equal(await handbook.getAttribute('target'), '_blank', name);
    }
    // Nothing written: the lesson has the column, widened.
    assert.deepEqual([beside.lesson, beside.output, beside.wide], [true, false, true], name);
    assert.equal(await textRows(page), nativeLessonScreen(name), name);
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

test('the documents viewer shows the page\'s wording in place of the command wording', { timeout: 60000 }, async () => {
  const page = await shared.browser.newPage();
  await page.goto(`${shared.browser.url}docs/?lessons.md`);
  await page.waitForSelector('h1');
  const shown = await page.locator('#content').innerText();
  assert.doesNotMatch(shown, commandWording);
  assert.match(folded(shown), /Open a lesson from the page's Lessons menu, or with its script's link below/);
  // The rule itself: the page's wording stands for the lines up to its end, other comments go.
  const blocks = await page.evaluate(() => window.hydralDocs.render(
    'Before.\n\n<!-- page: In the\n**page**. -->\nRun:\n\n```\ncommand\n```\n\n<!-- /page -->\nAfter.\n<!-- a note\n-->\nEnd.')
    .map((block) => `${block.tagName} ${block.textContent}`));
  assert.deepEqual(blocks, ['P Before.', 'P In the page.', 'P After.', 'P End.']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the Lessons menu lists the document\'s lessons and starts one in this page, keeping the session before', { timeout: 120000 }, async () => {
  const page = await openPage('?HYDFORE=14');
  await typeKeys(page, keysOfText('  1\n'));
  await waitForKeyWait(page, 5);
  const before = await page.evaluate(() => window.hydralPage.keptText());
  assert.ok(before, 'the session is kept');

  // By keyboard: Enter opens it, Down goes through its items, Escape closes it on its button.
  await page.focus('.lesson-menu > button');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#lesson-list a');
  const items = await page.$$eval('#lesson-list a', (links) => links.map((link) => [link.textContent, link.href]));
  const titles = lessonsDocument.match(/^## .*$/gm).map((heading) => heading.slice(3));
  assert.deepEqual(items.map(([title]) => title), titles);
  for (const [title, href] of items) {
    const query = new URL(href).searchParams;
    assert.equal(query.get('HYDFORE'), '14', title);
    assert.equal(sectionOf(query.get('keys').replace(/^lessons\/|\.keys$/g, '')).title, title);
  }
  assert.equal(await page.locator('#lesson-shown').isVisible(), false, 'no lesson to show');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), titles[1]);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#lesson-menu').isHidden(), true);
  assert.equal(await page.evaluate(() => document.activeElement.matches('.lesson-menu > button')), true);
  assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), 5, 'no key reached the program');

  // A click chooses a lesson, which starts in this page as its link does.
  await page.click('.lesson-menu > button');
  await page.click('#lesson-list a:has-text("Water loading")');
  await page.waitForURL((url) => url.searchParams.get('keys') === 'lessons/water_load.keys');
  await waitForKeyWait(page, 1);
  await lessonShown(page);
  assert.equal((await besideTheScreen(page)).heading, sectionOf('water_load').title);
  const kept = await page.evaluate(() => window.hydralPage.keptSessions().map((session) => session.text));
  assert.ok(kept.includes(before), 'the session before is kept');
  // The menu marks the running lesson.
  await page.click('.lesson-menu > button');
  await page.waitForSelector('#lesson-list a[aria-current="true"]');
  assert.equal(await page.locator('#lesson-list a[aria-current="true"]').textContent(), sectionOf('water_load').title);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the lesson hides and shows again, the Output panel takes its place, and the screen is back at its size', { timeout: 120000 }, async () => {
  const plain = await openPage();
  const plainScreen = await plain.locator('#screen').boundingBox();
  await plain.close();

  const page = await openPage('?keys=lessons/haemorrhage.keys');
  await lessonShown(page);
  const besideScreen = await page.locator('#screen').boundingBox();
  assert.ok(besideScreen.width < plainScreen.width, 'the lesson takes room from the screen');

  // A click in the text gives it the keys that scroll it, none of them the program's; Escape gives
  // them back to the screen.
  await page.click('#lesson-text p >> nth=2');
  const scrolled = () => page.evaluate(() => document.getElementById('lesson-text').scrollTop);
  await page.keyboard.press('PageDown');
  await page.waitForFunction(() => document.getElementById('lesson-text').scrollTop > 0);
  assert.ok(await scrolled() > 0);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
  assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), 1, 'no key reached the program');

  await page.click('#lesson-close');
  assert.deepEqual(await besideTheScreen(page).then(({ lesson, output, wide }) => ({ lesson, output, wide })),
                   { lesson: false, output: true, wide: false });
  assert.deepEqual(await page.locator('#screen').boundingBox(), plainScreen, 'the screen as without a lesson');

  // The menu shows it again.
  await page.click('.lesson-menu > button');
  assert.equal(await page.locator('#lesson-shown').textContent(), 'Show the lesson beside the screen');
  await page.click('#lesson-shown');
  assert.equal(await page.locator('#lesson-menu').isHidden(), true);
  assert.deepEqual(await besideTheScreen(page).then(({ lesson, output }) => ({ lesson, output })),
                   { lesson: true, output: false });

  // Something written: the Output panel shows beside the lesson, and in its place once it hides.
  await page.click('#end-session');
  await sessionEnded(page);
  await page.waitForSelector('#panel:not([hidden])');
  assert.match(await page.locator('#output').textContent(), /Control-C pressed/);
  assert.equal((await besideTheScreen(page)).lesson, true);
  // Hidden by keyboard, the keys go back to the screen.
  await page.focus('#lesson-close');
  await page.keyboard.press('Enter');
  assert.deepEqual(await besideTheScreen(page).then(({ lesson, output, wide }) => ({ lesson, output, wide })),
                   { lesson: false, output: true, wide: true });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');

  // The same lesson started again stays as it was left.
  await page.click('#start-again');
  await waitForKeyWait(page, 2);
  assert.equal((await besideTheScreen(page)).lesson, false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a session that is no lesson of the document shows no lesson, and one after a lesson closes it', { timeout: 120000 }, async () => {
  mkdirSync(path.join(shared.site, 'lessons'), { recursive: true });
  writeFileSync(path.join(shared.site, 'lessons/own_case.keys'), '  1\n');
  for (const query of ['', `?keys=${encodeURIComponent('  1\n')}`, '?keys=lessons/own_case.keys']) {
    const page = await openPage(query);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    assert.equal((await besideTheScreen(page)).lesson, false, query);
    assert.deepEqual(page.errors, [], query);
    await page.close();
  }

  const page = await openPage('?keys=lessons/salt_loading.keys');
  await lessonShown(page);
  await page.setInputFiles('#session-file', { name: 'mine.keys', mimeType: 'text/plain', buffer: Buffer.from('  1\n') });
  await page.waitForFunction(() => document.getElementById('lesson').hidden);
  await page.click('.lesson-menu > button');
  await page.waitForSelector('#lesson-list a');
  assert.equal(await page.locator('#lesson-shown').isVisible(), false, 'no lesson to show');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a lesson whose document cannot be fetched says so beside the screen, and the menu too', { timeout: 60000 }, async () => {
  const page = await shared.browser.newPage();
  await page.route('**/docs/lessons.md', (route) => route.fulfill({ status: 404, body: '' }));
  await page.goto(`${shared.browser.url}?keys=lessons/salt_loading.keys`);
  await waitForKeyWait(page, 1);
  await page.waitForSelector('#lesson:not([hidden])');
  assert.equal(folded(await page.locator('#lesson-text').innerText()),
               'The text of the lesson \'salt_loading\' could not be fetched (HTTP 404).');
  await page.click('.lesson-menu > button');
  await page.waitForSelector('#lesson-list li');
  assert.equal(await page.locator('#lesson-list').innerText(), 'The lessons could not be fetched (HTTP 404).');
  assert.equal(await textRows(page), nativeLessonScreen('salt_loading'), 'the lesson plays all the same');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('opened from a file, the menu and the documents\' links start a lesson with its text beside the screen', { timeout: 120000 }, async () => {
  const page = await shared.browser.newPage();
  await page.goto(`file://${path.join(shared.site, 'index.html')}`);
  await waitForKeyWait(page, 1);
  await page.click('.lesson-menu > button');
  await page.click('#lesson-list a:has-text("Heart failure")');
  await page.waitForURL((url) => url.searchParams.has('keys'));
  await waitForKeyWait(page, 1);
  await lessonShown(page);
  const { heading, text } = await besideTheScreen(page);
  assert.equal(heading, sectionOf('heart_failure').title);
  assert.equal(folded(text), plainText(sectionOf('heart_failure').markdown));
  assert.equal(await textRows(page), nativeLessonScreen('heart_failure'));
  assert.match(await page.evaluate(() => window.hydralPage.downloadStem()), /^hydral-heart_failure-/);

  await page.goto(`file://${path.join(shared.site, 'docs/index.html')}?lessons.md`);
  await page.click('a.lesson:has-text("lessons/nephrotic_oedema.keys")');
  await page.waitForURL((url) => url.pathname.endsWith('/index.html') && url.searchParams.has('keys'));
  await waitForKeyWait(page, 1);
  await lessonShown(page);
  assert.equal((await besideTheScreen(page)).heading, sectionOf('nephrotic_oedema').title);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after one visit, a lesson opens with its text beside the screen without a network', { timeout: 120000 }, async () => {
  const page = await visitedPage(shared.browser);
  await page.context().setOffline(true);
  await page.goto(`${shared.browser.url}?keys=lessons/acute_renal_failure.keys`);
  await waitForKeyWait(page, 1);
  await lessonShown(page);
  assert.equal((await besideTheScreen(page)).heading, sectionOf('acute_renal_failure').title);
  assert.deepEqual(page.errors, []);
  await page.close();
});
