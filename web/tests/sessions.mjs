// Scripted sessions for the page and the native program alike. A session is a list of keys by
// their browser names ('1', 'Space', 'Enter', 'ArrowLeft', 'F1', ...): typed on the page
// through real key events, and written as a key script for the native program.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { runNative } from './programs.mjs';

const scriptNames = {
  Enter: '\n',
  Space: ' ',
  Backspace: '<BS>',
  Delete: '<Del>',
  Insert: '<Ins>',
  Home: '<Home>',
  End: '<End>',
  ArrowLeft: '<Left>',
  ArrowRight: '<Right>',
  ArrowUp: '<Up>',
  ArrowDown: '<Down>',
  PageUp: '<PgUp>',
  PageDown: '<PgDn>',
  'Control+F1': '<C-F1>',
  'Control+C': '<C-C>',
};

// The key script that types the session.
export function keyScript(keys) {
  return keys.map((key) => {
    if (key in scriptNames) return scriptNames[key];
    if (/^F([1-9]|10)$/.test(key)) return `<${key}>`;
    if (key.length === 1) return key === '<' ? '<<' : key;
    throw new Error(`no script name for the key ${key}`);
  }).join('');
}

// The keys of a script written as a plain string of characters and newlines.
export function keysOfText(text) {
  return [...text].map((ch) => (ch === '\n' ? 'Enter' : ch === ' ' ? 'Space' : ch));
}

// The 25 text rows at each wait of a screen log: blocks[n - 1] is wait n, as one string of 25
// lines each ended by a newline.
export function screenLogBlocks(log) {
  return log.split(/^--- wait \d+\n/m).slice(1);
}

// The native program, headless, typing the session: its screen log blocks, its last frame as
// PNG bytes, and its status and outputs. The script running out ends it as an interrupt does.
export function runNativeSession(keys, environment = {}) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-native-'));
  try {
    const script = path.join(folder, 'session.keys');
    const log = path.join(folder, 'screen.log');
    const picture = path.join(folder, 'last.png');
    writeFileSync(script, keyScript(keys));
    const run = runNative(
      ['--display', 'headless', '--keys', script, '--screen-log', log, '--screenshot', picture],
      { env: { ...process.env, ...environment } });
    return {
      ...run,
      blocks: screenLogBlocks(readFileSync(log, 'utf8')),
      png: readFileSync(picture),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Waits until the program waits for its n-th key.
export async function waitForKeyWait(page, n, timeout = 20000) {
  await page.waitForFunction(
    (count) => window.hydralPage.keyWaits() === count && window.hydralPage.waitingForKey(),
    n, { timeout });
}

export function textRows(page) {
  return page.evaluate(() => window.hydralPage.textRows());
}

// Presses a key as the user would (Playwright sends keydown, keypress and keyup).
export function press(page, key) {
  return page.keyboard.press(key);
}

// The page's canvas against a PNG the page is served beside: sizes and the pixels that differ.
export function compareCanvasWith(page, pngUrl) {
  return page.evaluate(async (url) => {
    const response = await fetch(url);
    const bitmap = await createImageBitmap(await response.blob(),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const picture = new OffscreenCanvas(bitmap.width, bitmap.height);
    const pictureContext = picture.getContext('2d');
    pictureContext.drawImage(bitmap, 0, 0);
    const expected = pictureContext.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const screen = document.getElementById('screen');
    const actual = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    let differing = 0;
    let first = null;
    if (actual.length === expected.length) {
      for (let i = 0; i < actual.length; i += 4) {
        if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] ||
            actual[i + 2] !== expected[i + 2]) {
          differing += 1;
          if (first === null) first = { pixel: i / 4, actual: [...actual.slice(i, i + 3)], expected: [...expected.slice(i, i + 3)] };
        }
      }
    }
    return {
      canvas: [screen.width, screen.height],
      picture: [bitmap.width, bitmap.height],
      differing,
      first,
    };
  }, pngUrl);
}
