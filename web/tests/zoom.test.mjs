// The page for keyboard and low vision, in Debian's Chromium: a narrow window (320 CSS px, which
// is also a 1280 px window at 400 %) scrolls in one direction only, every control is at least
// 24 by 24 CSS px and reached by Tab in reading order with a ring to show it, forced colours
// give the page's own controls system colours and visible edges, and the page says its
// language, its landmarks and its headings.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { desktop, phone, sharedBrowser } from './browser.mjs';
import { keysOfText, press, sessionEnded, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();
// Where the pictures a person looks at go: the build tree, never the repository.
const pictures = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build/zoom');

// A 1280 by 800 window at 400 % is 320 by 200 CSS px; a phone upright is 320 wide too.
const narrowWindows = [
  ['320 CSS px upright', { viewport: { width: 320, height: 640 } }],
  ['a 1280 px window at 400 %', { viewport: { width: 320, height: 200 }, deviceScaleFactor: 4 }],
  ['a phone of 320 CSS px', { ...phone, viewport: { width: 320, height: 568 } }],
];

// Two title pages, the first question, an answer: the Output panel is empty until the program
// writes; the chart run leaves the page as wide as it will be.
const toTheChart = keysOfText('  1\n1\n1\n   9\n');

async function openPage(device, query = '') {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url + query);
  await waitForKeyWait(page, 1);
  return page;
}

// The page's scroll extent against its window, and every visible thing wider than the window.
const overflow = (page) => page.evaluate(() => {
  const root = document.scrollingElement;
  const width = root.clientWidth;
  const beyond = [...document.querySelectorAll('body *')]
    .filter((element) => element.getClientRects().length > 0 && element.getBoundingClientRect().right > width + 0.5)
    .map((element) => element.id || element.className || element.tagName);
  return { scrollWidth: root.scrollWidth, clientWidth: width, beyond };
});

test('a window 320 CSS px wide never scrolls sideways: the screen scales to the width and the panels come below', { timeout: 120000 }, async () => {
  mkdirSync(pictures, { recursive: true });
  for (const [name, device] of narrowWindows) {
    const page = await openPage(device);
    for (const [index, key] of toTheChart.entries()) {
      await waitForKeyWait(page, index + 1);
      await press(page, key);
    }
    await waitForKeyWait(page, toTheChart.length + 1);
    await page.click('#keys-help-button');
    const { scrollWidth, clientWidth, beyond } = await overflow(page);
    assert.ok(scrollWidth <= clientWidth, `${name}: ${scrollWidth} > ${clientWidth} (${beyond.join(', ')})`);
    const [screen, area, panel] = await Promise.all(['#screen', '#screen-area', '#panel'].map(
      (selector) => page.locator(selector).boundingBox()));
    // The screen fills the width it is given, keeping its 4:3; the panel is under it.
    assert.ok(Math.abs(screen.width - area.width) <= 1, `${name}: the screen is ${screen.width} of ${area.width}`);
    assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.02, `${name}: the screen is ${screen.width} by ${screen.height}`);
    assert.ok(panel.y >= area.y + area.height - 1, `${name}: the panel is beside the screen`);
    await page.screenshot({ path: path.join(pictures, `${name.replace(/[^a-z0-9]+/gi, '_')}.png`), fullPage: true });
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

// Every control that can be seen, with its size in CSS px.
const targets = (page) => page.evaluate(() => [...document.querySelectorAll('button, a[href], input:not([hidden]), select')]
  .filter((element) => element.getClientRects().length > 0 && element.id !== 'keyboard')
  .map((element) => {
    const { width, height } = element.getBoundingClientRect();
    return { control: element.id || element.getAttribute('aria-label') || element.textContent.trim(), width, height };
  }));

test('every control of the toolbar, the kept sessions and the row of keys is at least 24 by 24 CSS px', { timeout: 120000 }, async () => {
  for (const [name, device] of [['a desktop', desktop], ['a phone', phone], ...narrowWindows]) {
    const page = await openPage(device);
    await press(page, toTheChart[0]);
    await waitForKeyWait(page, 2);
    // Reopened, the page offers the session kept: its Resume and Discard, and New session.
    await page.reload();
    await page.waitForSelector('#resume-offer:not([hidden])');
    const seen = await targets(page);
    assert.ok(seen.some(({ control }) => control === 'new-session'), name);
    assert.ok(seen.some(({ control }) => control === 'Lessons'), name);
    const small = seen.filter(({ width, height }) => width < 24 || height < 24);
    assert.deepEqual(small, [], name);
    await page.close();
  }
});

// What has the focus, by its id or its text.
const focused = (page) => page.evaluate(() => {
  const active = document.activeElement;
  if (active === document.body || active === null) return '';
  return active.id || active.textContent.trim();
});

// Start again is disabled while a session runs, so Tab passes it by.
const toolbarOrder = ['picture', 'end-session', 'pace', 'pause', 'step', 'save-session', 'open-session', 'copy-link',
                      'results', 'chart-words-button', 'data-button', 'listen', 'keys-help-button',
                      'plots-button', 'Handbook', 'Lessons', 'picture-scale', 'copy-text'];
const touchKeys = ['Enter', '⌫', '←', '↑', '↓', '→', 'PgUp', 'PgDn', 'Home', 'End', 'Ins', 'Del',
                   'Ctrl X', 'Ctrl V', 'Ctrl R', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',
                   'F10'];

// Tab from the screen round to the screen again: what had the focus on the way, with whether a
// ring showed it (an outline or the screen's own ring).
async function tabRound(page) {
  const order = [];
  for (let presses = 0; presses < 60; presses += 1) {
    await press(page, 'Tab');
    const now = await focused(page);
    if (now === 'keyboard') return order;
    if (now === '') continue;  // the document itself, between the last control and the first
    const ringed = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
    });
    order.push(ringed ? now : `${now} (no ring)`);
  }
  assert.fail(`Tab never came back to the screen: ${order.join(', ')}`);
}

test('Tab goes through the toolbar, the screen, the kept sessions and the row of keys in reading order, each with a ring', { timeout: 120000 }, async () => {
  const page = await openPage(desktop);
  await page.click('#keys-help-button');
  await press(page, 'Escape');
  assert.deepEqual(await tabRound(page), toolbarOrder);
  assert.equal(await page.evaluate(() => document.querySelector('#screen-area').matches('.keyboard-focus')), true);

  // The kept sessions come after the screen, each Resume before its Discard, then New session.
  const waits = await page.evaluate(() => window.hydralPage.keyWaits());
  await press(page, toTheChart[0]);
  await waitForKeyWait(page, waits + 1);
  await page.reload();
  await page.waitForSelector('#resume-offer:not([hidden])');
  await page.focus('#keyboard');
  // No session runs while the page offers them: End session, Pause, Step and Results are
  // disabled then.
  const running = ['end-session', 'pause', 'step', 'results'];
  const offering = toolbarOrder.filter((control) => !running.includes(control));
  assert.deepEqual(await tabRound(page), ['Resume', 'Discard', 'new-session', ...offering]);
  await page.close();

  // On a touch screen the row of keys follows the screen, and each key still types its key.
  const onPhone = await openPage(phone);
  assert.deepEqual(await tabRound(onPhone), [...touchKeys, ...toolbarOrder]);
  await onPhone.close();
});

test('forced colours give the page\'s own controls system colours and edges that show', { timeout: 60000 }, async () => {
  const page = await shared.browser.newPage(phone);
  await page.emulateMedia({ forcedColors: 'active' });
  await page.goto(shared.browser.url);
  await waitForKeyWait(page, 1);
  assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
  const styles = await page.evaluate(() => ['#picture', '#touch-keys button', '#start-again'].map((selector) => {
    const style = getComputedStyle(document.querySelector(selector));
    return { selector, border: style.borderTopStyle, borderWidth: style.borderTopWidth, adjust: style.forcedColorAdjust };
  }));
  for (const { selector, border, borderWidth, adjust } of styles) {
    assert.notEqual(adjust, 'none', `${selector} keeps its own colours`);
    assert.equal(border, 'solid', selector);
    assert.ok(parseFloat(borderWidth) >= 1, selector);
  }
  // The screen's ring is the system's highlight, not a colour of the page's own.
  await press(page, 'Shift+Tab');
  await press(page, 'Tab');
  const ring = await page.evaluate(() => getComputedStyle(document.querySelector('#screen-area'), '::after').borderTopColor);
  const highlight = await page.evaluate(() => {
    const probe = document.createElement('div');
    probe.style.color = 'Highlight';
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  });
  assert.equal(ring, highlight);
  // The canvas is the program's screen: forced colours leave its pixels alone.
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#screen')).forcedColorAdjust), 'none');
  await page.close();
});

test('the page says its language and has one h1, its landmarks and headed regions, on a desktop and a phone', { timeout: 60000 }, async () => {
  for (const [name, device] of [['a desktop', desktop], ['a phone', phone]]) {
    const page = await openPage(device);
    const shape = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      // Headings a screen reader has: none hidden by display.
      h1: [...document.querySelectorAll('h1, [role="heading"][aria-level="1"]')].filter((heading) => heading.getClientRects().length > 0)
        .map((heading) => heading.textContent),
      banner: document.querySelectorAll('body > header').length,
      main: document.querySelectorAll('main').length,
      toolbarInBanner: document.querySelector('header #picture') !== null,
      screenInMain: document.querySelector('main #screen') !== null,
      panelHeading: document.querySelector('#panel h2')?.textContent,
    }));
    assert.deepEqual(shape, { lang: 'en', h1: ['Hydral'], banner: 1, main: 1, toolbarInBanner: true, screenInMain: true, panelHeading: 'Output' }, name);
    await page.click('#end-session');
    await sessionEnded(page);
    await page.close();
  }
});
