// The README's pictures of the page, made from the built page (build/web) in headless Chromium:
// a desktop-wide window and a phone, each two days into a session with the option menu up; and
// the Plots panel open on the same session at each size the page is made for.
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
  const plotted = [48, 34, 56];
  for (const [name, device] of [
    ['plots_1280x800', desktop],
    ['plots_1920x1080', { viewport: { width: 1920, height: 1080 } }],
    ['plots_768x1024', { viewport: { width: 768, height: 1024 } }],
    ['plots_390x844', phone],
  ]) {
    const page = await browser.newPage(device);
    await page.goto(`${browser.url}?keys=${encodeURIComponent(keyScript(session))}`);
    await waitForKeyWait(page, 1);
    await page.click('#plots-button');
    for (const code of plotted) await page.evaluate((chosen) => window.hydralPlots.choose(chosen), code);
    const file = path.join(output, `${name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(site, { recursive: true, force: true });
}
