// The page for assistive technology, in Debian's Chromium: the screen's text rows beside the
// canvas against the native screen log, the live region's news at each key wait, a virtual
// screen reader playing a lesson by keyboard alone, axe-core's WCAG A and AA rules at each kind of
// screen and in the documents, and the documents' structure.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { phone, sharedBrowser } from './browser.mjs';
import { sourceDir } from './programs.mjs';
import {
  keysOfText, playScriptedSessions, press, runNativeSession, sessionEnded, waitForKeyWait,
} from './sessions.mjs';

const NO_TEXT = 'No text on the screen.';
const HINT = 'Ctrl+/ reads the whole screen.';

const shared = sharedBrowser();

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
