// The README's pictures of the page, made from the built page (build/web) in headless Chromium:
// a desktop-wide window and a phone, each two days into a session with the option menu up; and
// the salt loading lesson where its script stops, its text and the Plots panel beside the screen,
// in the windows a class uses (a laptop, a wide screen, a tablet upright, a phone upright and
// sideways).
//
//   node web/screenshots.mjs [OUTPUT_FOLDER]     (default web/pictures)
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';

import { desktop, makeSite, openBrowser, phone } from './tests/browser.mjs';
import { sourceDir } from './tests/programs.mjs';
import { keyScript, keysOfText, waitForKeyWait } from './tests/sessions.mjs';

const output = path.resolve(process.argv[2] ?? path.join(sourceDir, 'web/pictures'));
// Two days of the normal subject, at the option menu.
const session = keysOfText('  1\n1\n1\n   2\n   ');
const classWindows = [
  ['lesson_plots_1280x800', desktop],
  ['lesson_plots_1920x1080', { viewport: { width: 1920, height: 1080 } }],
  ['lesson_plots_768x1024', { viewport: { width: 768, height: 1024 } }],
  ['lesson_plots_390x844', phone],
  ['lesson_plots_844x390', { ...phone, viewport: { width: 844, height: 390 } }],
];

mkdirSync(output, { recursive: true });
const site = makeSite();
const browser = await openBrowser(site);
try {
  for (const [name, device] of [['page_desktop', desktop], ['page_phone', phone]]) {
    const page = await browser.newPage(device);
    await page.goto(`${browser.url}?keys=${encodeURIComponent(keyScript(session))}`);
    await waitForKeyWait(page, 1);
    const file = path.join(output, `${name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await page.close();
  }
  // Mean pressure, plasma sodium and urine sodium: what the lesson asks the student to watch.
  const plotted = [48, 32, 59];
  for (const [name, device] of classWindows) {
    const page = await browser.newPage(device);
    await page.goto(`${browser.url}?keys=lessons/salt_loading.keys`);
    await waitForKeyWait(page, 1);
    await page.waitForSelector('#lesson:not([hidden]) #lesson-text h3');
    await page.click('#plots-button');
    await page.evaluate((codes) => codes.forEach((code) => window.hydralPlots.choose(code)), plotted);
    const file = path.join(output, `${name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(site, { recursive: true, force: true });
}
