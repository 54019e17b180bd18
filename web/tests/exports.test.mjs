// The page's exports for a handout: Picture at a whole-number scale (each screen pixel a square
// of its colour), the screen's text as the program's 25 rows, and downloads named after the
// session's lesson and the local time it began.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { desktop, downloadOf as downloadSaved, sharedBrowser } from './browser.mjs';
import { keysOfText, runNativeSession, textRows, typeKeys, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();
// Up to the units question, past the title pages and the first menu.
const toTheUnits = keysOfText('  1\n');

async function openPage(query = '', device = desktop) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url + query);
  return page;
}

// The file a button downloads, saved in the site: its suggested name.
const downloadOf = (page, button, savedAs) => downloadSaved(page, button, shared.site, savedAs);

test('Picture at 2x and 3x is the native screenshot with each pixel doubled or tripled', { timeout: 120000 }, async () => {
  const native = runNativeSession(toTheUnits);
  writeFileSync(path.join(shared.site, 'native-units.png'), native.png);
  const page = await openPage();
  await typeKeys(page, toTheUnits);
  await waitForKeyWait(page, toTheUnits.length + 1);
  for (const scale of [2, 3]) {
    await page.selectOption('#picture-scale', String(scale));
    await downloadOf(page, '#picture', `picture-${scale}.png`);
    const compared = await page.evaluate(async ({ picture, expected, scale }) => {
      const pixelsOf = async (url) => {
        const image = await createImageBitmap(await (await fetch(url)).blob());
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
      };
      const [big, small] = [await pixelsOf(picture), await pixelsOf(expected)];
      let differing = 0;
      for (let y = 0; y < big.height; y += 1) {
        for (let x = 0; x < big.width; x += 1) {
          const at = 4 * (y * big.width + x);
          const from = 4 * (Math.floor(y / scale) * small.width + Math.floor(x / scale));
          for (let channel = 0; channel < 4; channel += 1) {
            if (big.data[at + channel] !== small.data[from + channel]) { differing += 1; break; }
          }
        }
      }
      return { size: [big.width, big.height], expected: [small.width * scale, small.height * scale], differing };
    }, { picture: `picture-${scale}.png`, expected: 'native-units.png', scale });
    assert.deepEqual(compared.size, compared.expected, `the picture's size at ${scale}x`);
    assert.equal(compared.differing, 0, `pixels differ at ${scale}x`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the downloads of a session are named after its lesson and the local time it began', { timeout: 60000 }, async () => {
  const cases = [
    { query: '?keys=lessons/salt_loading.keys', stem: 'hydral-salt_loading-2027-03-04-1015' },
    { query: '', stem: 'hydral-session-2027-03-04-1015' },
    { query: `?keys=${encodeURIComponent('  1\n')}`, stem: 'hydral-session-2027-03-04-1015' },
  ];
  for (const { query, stem } of cases) {
    // 09:15 in UTC is 10:15 in Berlin, where the browser is.
    const page = await openPage(query, { ...desktop, timezoneId: 'Europe/Berlin' });
    await page.clock.setFixedTime(new Date('2027-03-04T09:15:00Z'));
    await page.reload();
    await waitForKeyWait(page, 1);
    const names = [];
    for (const [button, saved] of [['#save-session', 'named.keys'], ['#results', 'named.csv'], ['#picture', 'named.png']]) {
      names.push(await downloadOf(page, button, saved));
    }
    assert.deepEqual(names, [`${stem}.keys`, `${stem}.csv`, `${stem}.png`], query);
    await page.close();
  }
});

test('Copy text copies the 25 rows of the screen log at that wait', { timeout: 60000 }, async () => {
  const native = runNativeSession(toTheUnits);
  const page = await openPage('', { ...desktop, permissions: ['clipboard-read', 'clipboard-write'] });
  for (const [index, key] of toTheUnits.entries()) {
    await waitForKeyWait(page, index + 1);
    if (index === 2 || index === 0) {
      await page.click('#copy-text');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied, native.blocks[index], `the text at wait ${index + 1}`);
      assert.equal(copied.split('\n').length, 26, 'twenty-five rows, each ended');
      assert.equal(copied, await textRows(page));
      await page.focus('#screen');
    }
    await page.keyboard.press(key);
  }
  await page.close();
});

test('Picture as shown takes the whole-number scale nearest to the screen on the display', { timeout: 60000 }, async () => {
  const cases = [
    { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, width: 1280 },
    { viewport: { width: 660, height: 640 }, deviceScaleFactor: 1, width: 640 },
    { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2, width: 1920 },
  ];
  for (const { viewport, deviceScaleFactor, width } of cases) {
    const page = await openPage('', { viewport, deviceScaleFactor });
    await waitForKeyWait(page, 1);
    await downloadOf(page, '#picture', 'shown.png');
    const size = await page.evaluate(async () => {
      const image = await createImageBitmap(await (await fetch('shown.png')).blob());
      return [image.width, image.height];
    });
    assert.deepEqual(size, [width, (width * 3) / 4], `${viewport.width} x ${viewport.height} at ${deviceScaleFactor}`);
    await page.close();
  }
});
