// The documents beside the page, in Debian's Chromium: opened from a file as well as served, and
// showing the program's quoted text with its blanks.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { sharedBrowser } from './browser.mjs';
import { nativeLessonScreen, textRows, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

async function opened(page) {
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.waitForSelector('h1');
  return page;
}

const picturesShown = (page) => page.waitForFunction(
  () => document.images.length > 0 && [...document.images].every((image) => image.complete && image.naturalWidth > 0));

test('opened from a file, the page opens the handbook and the lessons, and a lesson plays there', { timeout: 90000 }, async () => {
  const page = await shared.browser.newPage();
  await page.goto(`file://${path.join(shared.site, 'index.html')}`);
  const [handbook] = await Promise.all([page.waitForEvent('popup'), page.click('text=Handbook')]);
  await opened(handbook);
  assert.equal(await handbook.locator('h1').first().textContent(), 'The Hydral handbook');
  assert.ok(await handbook.locator('h2').count() > 5);
  await picturesShown(handbook);

  // Its own links go on from the file: to the lessons, and from there a lesson in the page.
  await handbook.click('nav >> text=Lessons');
  await handbook.waitForFunction(() => window.location.search === '?lessons.md' && document.querySelector('a.lesson'));
  await picturesShown(handbook);
  const native = nativeLessonScreen('haemorrhage');
  await handbook.click('a.lesson:has-text("lessons/haemorrhage.keys")');
  await handbook.waitForURL((url) => url.pathname.endsWith('/index.html') && url.searchParams.has('keys'));
  await waitForKeyWait(handbook, 1);
  assert.equal(await textRows(handbook), native);
  assert.equal(await handbook.locator('#output').textContent(), '');
  assert.deepEqual([page.errors, handbook.errors], [[], []]);
  await handbook.close();
  await page.close();
});

test('program text in the documents keeps its blanks, which are its columns', { timeout: 60000 }, async () => {
  for (const address of [`${shared.browser.url}docs/?handbook.md`, `file://${path.join(shared.site, 'docs/index.html')}?handbook.md`]) {
    const page = await shared.browser.newPage();
    await page.goto(address);
    await page.waitForSelector('h1');
    // As shown (innerText follows the styles that fold blanks) against as written.
    const quoted = await page.locator('code, pre').evaluateAll((elements) => elements
      .filter((element) => / {2}/.test(element.textContent))
      .map((element) => ({ written: element.textContent, shown: element.innerText })));
    assert.ok(quoted.some(({ written }) => written === 'Factor   1 (current value=  140.00), specify new value'), address);
    assert.ok(quoted.some(({ written }) => written.startsWith('It has to be between     0  and  1000 .')), address);
    for (const { written, shown } of quoted) assert.equal(shown, written, address);
    assert.deepEqual(page.errors, [], address);
    await page.close();
  }
});
