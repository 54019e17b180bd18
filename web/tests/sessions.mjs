// Scripted sessions for the page and the native program alike. A session is a list of keys by
// their browser names ('1', 'Space', 'Enter', 'ArrowLeft', 'F1', ...): typed on the page
// through real key events, and written as a key script for the native program.
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { runNative, sourceDir } from './programs.mjs';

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
  'Control+R': '<C-R>',
  'Control+V': '<C-V>',
  'Control+X': '<C-X>',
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

// The keys of a key script: its characters, newlines as Enter, << as <, and the keys it names.
export function keysOfText(text) {
  const named = new Map(Object.entries(scriptNames).map(([key, name]) => [name, key]));
  const keys = [];
  for (let i = 0; i < text.length; i += 1) {
    if (text.startsWith('<<', i)) {
      keys.push('<');
      i += 1;
    } else if (text[i] === '<') {
      const end = text.indexOf('>', i);
      const name = text.slice(i, end + 1);
      const key = named.get(name) ?? (/^<F([1-9]|10)>$/.test(name) ? name.slice(1, -1) : null);
      if (key === null) throw new Error(`no browser key for ${name}`);
      keys.push(key);
      i = end;
    } else {
      keys.push(text[i] === '\n' ? 'Enter' : text[i] === ' ' ? 'Space' : text[i]);
    }
  }
  return keys;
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

// The screen where the native program stops typing a ready lesson's script (lessons/NAME.keys).
export function nativeLessonScreen(name) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-lesson-'));
  try {
    runNative(['--display', 'headless', '--keys', path.join(sourceDir, 'lessons', `${name}.keys`),
               '--screen-log', 'screen.log'], { cwd: folder });
    return screenLogBlocks(readFileSync(path.join(folder, 'screen.log'), 'utf8')).at(-1);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Waits until the program waits for its n-th key. The page may still be on its way (a link just
// clicked leaves the document before it, which has no program, a moment later).
export async function waitForKeyWait(page, n, timeout = 20000) {
  await page.waitForFunction(
    (count) => window.hydralPage?.keyWaits() === count && window.hydralPage.waitingForKey(),
    n, { timeout });
}

// Types keys one at each key wait, the first at wait firstWait.
export async function typeKeys(page, keys, firstWait = 1) {
  for (const [index, key] of keys.entries()) {
    await waitForKeyWait(page, firstWait + index);
    await press(page, key);
  }
}

export function textRows(page) {
  return page.evaluate(() => window.hydralPage.textRows());
}

// Presses a key as the user would (Playwright sends keydown, keypress and keyup).
export function press(page, key) {
  return page.keyboard.press(key);
}

// A picture against a PNG the page is served beside, decoded by the browser: their sizes and
// the pixels that differ. The picture is the page's canvas, read back at its own size (one
// pixel per framebuffer pixel), or another PNG beside the page.
export function comparePictures(page, pictureUrl, expectedUrl) {
  return page.evaluate(async ([actualUrl, wantedUrl]) => {
    async function pixelsOf(url) {
      if (url === 'canvas') {
        const screen = document.getElementById('screen');
        const data = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
        return { size: [screen.width, screen.height], data };
      }
      const response = await fetch(url);
      const bitmap = await createImageBitmap(await response.blob(),
                                             { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return { size: [bitmap.width, bitmap.height],
               data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    }
    const actual = await pixelsOf(actualUrl);
    const expected = await pixelsOf(wantedUrl);
    let differing = 0;
    let first = null;
    if (actual.data.length === expected.data.length) {
      for (let i = 0; i < actual.data.length; i += 4) {
        const same = actual.data[i] === expected.data[i] && actual.data[i + 1] === expected.data[i + 1] &&
                     actual.data[i + 2] === expected.data[i + 2];
        if (same) continue;
        differing += 1;
        if (first === null) {
          first = { pixel: i / 4, actual: [...actual.data.slice(i, i + 3)],
                    expected: [...expected.data.slice(i, i + 3)] };
        }
      }
    }
    return { size: actual.size, expectedSize: expected.size, differing, first };
  }, [pictureUrl, expectedUrl]);
}

// Waits until the page says its session has ended. A page that has loaded may not have begun its
// first session yet, and is not running one then either.
export async function sessionEnded(page) {
  await page.waitForFunction(
    () => !window.hydralPage.sessionRunning() &&
          document.getElementById('status').textContent.startsWith('The session has ended'),
    null, { timeout: 20000 });
}

// Types every scripted session of the native tests in one page, key by key, Start again between
// them (the page starts the first by itself). atWait({ name, wait, rows }) runs at each wait
// before its key is typed, rows the native screen log's rows there; atEnd({ name, native,
// output }) once the session has ended, output what the page wrote meanwhile.
export async function playScriptedSessions(page, { atWait = async () => {}, atEnd = async () => {} }) {
  const sessions = path.join(sourceDir, 'tests/app/sessions');
  let keyWaits = 0;
  for (const name of readdirSync(sessions).filter((file) => file.endsWith('.keys')).sort()) {
    const keys = keysOfText(readFileSync(path.join(sessions, name), 'utf8'));
    const native = runNativeSession(keys);
    if (keyWaits > 0) await page.click('#start-again');
    const outputBefore = (await page.evaluate(() => window.hydralPage.output())).length;
    let wait = 0;
    for (; wait < keys.length && wait < native.blocks.length; wait += 1) {
      await waitForKeyWait(page, keyWaits + wait + 1);
      await atWait({ name, wait: wait + 1, rows: native.blocks[wait] });
      await press(page, keys[wait]);
    }
    if (wait < native.blocks.length) {
      // The script ran out with the session going on: the native program then ended as on an
      // interrupt; the page waits there.
      await waitForKeyWait(page, keyWaits + wait + 1);
      await atWait({ name, wait: wait + 1, rows: native.blocks[wait] });
      await page.click('#end-session');
    }
    await sessionEnded(page);
    const output = (await page.evaluate(() => window.hydralPage.output())).slice(outputBefore);
    await atEnd({ name, native, output });
    keyWaits = await page.evaluate(() => window.hydralPage.keyWaits());
  }
}
