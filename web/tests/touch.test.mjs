// The page on a touch screen, a phone upright and sideways, in Debian's Chromium: a tap at a pause
// goes on as a key does, and a drag or a tap at a question types nothing; the row of keys edits the line as
// the keyboard's keys do, the hints show where they apply (and never on a desktop), and the screen
// keeps the room: the whole width upright, more sideways, most of the height above a soft keyboard.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { desktop, phone, sharedBrowser } from './browser.mjs';
import { keyScript, keysOfText, press, runNativeSession, textRows, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

const upright = phone;
const sideways = { ...phone, viewport: { width: 844, height: 390 } };

async function openPage(device) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url);
  await waitForKeyWait(page, 1);
  return page;
}

const atPause = (page) => page.evaluate(() => window.hydralPage.waitsAtPause());

// A finger drawn across the screen: a short way (the browser still clicks) or a long one (the
// browser takes it for a scroll and cancels it). The page has had its end once this returns.
async function drag(page, distance) {
  const area = await page.locator('#screen-area').boundingBox();
  const x = area.x + area.width / 2;
  const y = area.y + area.height / 2;
  await page.evaluate(() => {
    window.touchEnded = new Promise((resolve) => {
      for (const type of ['pointerup', 'pointercancel']) document.addEventListener(type, resolve, { once: true });
    });
  });
  const devtools = await page.context().newCDPSession(page);
  const touch = (type, points) => devtools.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x, y }]);
  for (let step = 1; step <= 6; step += 1) await touch('touchMove', [{ x: x + (distance * step) / 6, y }]);
  await touch('touchEnd', []);
  await page.evaluate(() => window.touchEnded);
  await devtools.detach();
}
const keptText = (page) => page.evaluate(() => window.hydralPage.keptText());

// The keys of the row by the browser names of the keys they stand for.
const rowKeys = {
  Enter: '[data-key="Enter"]',
  Backspace: '[data-key="Backspace"]',
  ArrowLeft: '[data-key="ArrowLeft"]',
  ArrowRight: '[data-key="ArrowRight"]',
  Home: '[data-key="Home"]',
  Insert: '[data-key="Insert"]',
  'Control+R': '[data-key="r"][data-ctrl]',
  'Control+V': '[data-key="v"][data-ctrl]',
  'Control+X': '[data-key="x"][data-ctrl]',
};

// A key as a touch screen gives it: a character from the soft keyboard (text input, no key
// events), any other key from the row.
async function touchKey(page, key) {
  if (key.length === 1) {
    await page.keyboard.insertText(key);
  } else {
    await page.tap(`#touch-keys ${rowKeys[key]}`);
  }
}

// Two title pages, the three questions of the start, the pause after the first run and its two
// report screens: Enter where the program waits for any key, as a tap gives it.
const toTheMenu = keysOfText('\n\n1\n1\n1\n\n\n\n');
const pauses = [1, 2, 9, 10, 11];

test('a tap at a pause goes on as a key does; a drag, or a tap at a question, types nothing', { timeout: 120000 }, async () => {
  const native = runNativeSession(toTheMenu);
  for (const [name, device] of [['upright', upright], ['sideways', sideways]]) {
    const page = await openPage(device);
    for (const [index, key] of toTheMenu.entries()) {
      const wait = index + 1;
      await waitForKeyWait(page, wait);
      assert.equal(await textRows(page), native.blocks[index], `${name}, wait ${wait}`);
      assert.equal(await atPause(page), pauses.includes(wait), `${name}, wait ${wait} is a pause`);
      if (wait === 3) {
        // The question's tap raises the keyboard, and no key comes of it.
        await page.evaluate(() => document.activeElement.blur());
        await page.tap('#screen-area');
        await page.waitForFunction(() => document.activeElement.id === 'keyboard');
        assert.equal(await page.evaluate(() => window.hydralPage.waitingForKey() &&
                                                window.hydralPage.keyWaits()), 3, name);
        assert.equal(await keptText(page), keyScript(toTheMenu.slice(0, 2)), name);
      }
      if (wait === 1) {
        // A finger drawn across the screen is no tap.
        for (const distance of [15, 60]) {
          await drag(page, distance);
          assert.equal(await page.evaluate(() => window.hydralPage.waitingForKey() &&
                                                  window.hydralPage.keyWaits()), 1, `${name}, ${distance} px`);
        }
      }
      if (pauses.includes(wait)) {
        await page.tap('#screen-area');
      } else {
        await touchKey(page, key);
      }
    }
    await waitForKeyWait(page, toTheMenu.length + 1);
    assert.equal(await textRows(page), native.blocks[toTheMenu.length], `${name}, at the option menu`);
    // Each tap is kept in the session as the Enter it stood for.
    assert.equal(await keptText(page), keyScript(toTheMenu), name);
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

test('the row of keys edits the line as the keyboard\'s keys do: Backspace, Ins, Ctrl X, V and R', { timeout: 120000 }, async () => {
  const cases = [
    ['Backspace takes back the last character', ['1', '2', 'Backspace']],
    ['Backspace in the middle of the line', ['1', '2', '3', 'ArrowLeft', 'Backspace']],
    ['Ins types in between', ['1', '2', '3', 'ArrowLeft', 'ArrowLeft', 'Insert', '9']],
    ['Ctrl V cuts from the cursor', ['1', '2', '3', 'Home', 'ArrowRight', 'Control+V']],
    ['Ctrl X empties the line', ['4', '5', 'Control+X', '7']],
    ['Ctrl R starts the line over', ['4', '5', 'Control+R']],
  ];
  const titlePages = ['Enter', 'Enter'];
  for (const [name, keys] of cases) {
    const native = runNativeSession([...titlePages, ...keys]);
    const page = await openPage(upright);
    await page.tap('#screen-area');
    await waitForKeyWait(page, 2);
    await page.tap('#screen-area');
    for (const [index, key] of keys.entries()) {
      await waitForKeyWait(page, titlePages.length + index + 1);
      await touchKey(page, key);
    }
    await waitForKeyWait(page, titlePages.length + keys.length + 1);
    assert.equal(await textRows(page), native.blocks.at(-1), name);
    // The row's keys leave the soft keyboard up.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard', name);
    await page.close();
  }
});

// Whether each hint shows, and where: beside the screen, under it upright, at its side sideways.
const hints = (page) => page.evaluate(() => {
  const area = document.getElementById('screen-area').getBoundingClientRect();
  const shown = (id) => {
    const hint = document.getElementById(id);
    if (hint.getClientRects().length === 0) return false;
    const box = hint.getBoundingClientRect();
    if (box.top >= area.bottom - 0.5) return 'under';
    if (box.left >= area.right - 0.5) return 'beside';
    return 'over the screen';
  };
  return { tap: shown('tap-hint'), sideways: shown('sideways-hint') };
});

test('the tap hint shows on a touch screen\'s title pages and the sideways hint on a phone upright, never on a desktop', { timeout: 90000 }, async () => {
  const cases = [
    ['a phone upright', upright, { tap: 'under', sideways: 'under' }, { tap: false, sideways: 'under' }],
    ['a phone sideways', sideways, { tap: 'beside', sideways: false }, { tap: false, sideways: false }],
    ['a desktop', desktop, { tap: false, sideways: false }, { tap: false, sideways: false }],
  ];
  for (const [name, device, atTitles, atQuestion] of cases) {
    const page = await openPage(device);
    assert.deepEqual(await hints(page), atTitles, `${name}, the first title page`);
    await press(page, 'Space');
    await waitForKeyWait(page, 2);
    assert.deepEqual(await hints(page), atTitles, `${name}, the second title page`);
    await press(page, 'Space');
    await waitForKeyWait(page, 3);
    assert.deepEqual(await hints(page), atQuestion, `${name}, the first question`);
    await page.close();
  }
});

const boxOf = (page, selector) => page.locator(selector).boundingBox();

test('upright the screen takes the whole width, sideways it is larger, and above a soft keyboard it keeps most of the height', { timeout: 90000 }, async () => {
  const uprightPage = await openPage(upright);
  const uprightScreen = await boxOf(uprightPage, '#screen');
  assert.ok(Math.abs(uprightScreen.width - upright.viewport.width) <= 1, JSON.stringify(uprightScreen));
  await uprightPage.close();

  const page = await openPage(sideways);
  const sidewaysScreen = await boxOf(page, '#screen');
  assert.ok(sidewaysScreen.width > uprightScreen.width, `sideways ${sidewaysScreen.width}, upright ${uprightScreen.width}`);

  // A soft keyboard that covers all but 190 px of the height, over the page (the visual viewport
  // shrinks) and, as other browsers do it, by making the layout that low.
  const visibleHeight = 190;
  const aboveKeyboard = async (what) => {
    await page.waitForFunction((height) => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      return screen.bottom <= height + 0.5 && screen.height > height / 2;
    }, visibleHeight, { timeout: 10000 }).catch(() => {});
    const screen = await boxOf(page, '#screen');
    const enter = await boxOf(page, '#touch-keys [data-key="Enter"]');
    assert.ok(screen.y + screen.height <= visibleHeight + 0.5 && screen.height > visibleHeight / 2,
              `${what}: the screen is ${JSON.stringify(screen)} of ${visibleHeight} px`);
    assert.ok(enter.y + enter.height <= visibleHeight + 0.5, `${what}: Enter is out of sight`);
  };
  await page.evaluate((height) => {
    Object.defineProperty(window.visualViewport, 'height', { configurable: true, get: () => height });
    window.visualViewport.dispatchEvent(new Event('resize'));
  }, visibleHeight);
  await aboveKeyboard('over the page');
  // The keyboard gone, the page has its whole height again.
  await page.evaluate(() => {
    delete window.visualViewport.height;
    window.visualViewport.dispatchEvent(new Event('resize'));
  });
  await page.waitForFunction((height) => document.getElementById('screen').getBoundingClientRect().height === height,
                             sidewaysScreen.height, { timeout: 10000 });

  await page.setViewportSize({ width: sideways.viewport.width, height: visibleHeight });
  await aboveKeyboard('the layout made low');
  assert.deepEqual(page.errors, []);
  await page.close();
});
