// Debian's Chromium, headless, driven by playwright-core, on the page served from 127.0.0.1.
// Playwright starts it on a fresh profile of its own each time. No request may leave the
// machine: anything not for the local server is refused and listed.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

import { startServer } from '../serve.mjs';
import { webDir } from './programs.mjs';

export const chromiumPath = process.env.HYDRAL_CHROMIUM ?? '/usr/bin/chromium';

const chromiumFlags = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const desktop = { viewport: { width: 1280, height: 800 } };
const withWorker = { ...desktop, serviceWorkers: 'allow' };
export const phone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

// A copy of the built page in a fresh folder, to serve with the extra files a test puts beside it.
export function makeSite() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'hydral-site-'));
  cpSync(webDir, root, { recursive: true });
  return root;
}

// The file a button of the page downloads when clicked, saved in the site as savedAs: its
// suggested name.
export async function downloadOf(page, button, site, savedAs) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  await download.saveAs(path.join(site, savedAs));
  return download.suggestedFilename();
}

// Starts the server and the browser; close() ends both. A page may have what the server serves
// and the site's own files; refusedRequests lists what it tried to fetch from elsewhere.
export async function openBrowser(siteRoot) {
  const { server, url } = await startServer(siteRoot);
  const runningAsRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: runningAsRoot ? [...chromiumFlags, '--no-sandbox'] : chromiumFlags,
  });
  const refusedRequests = [];
  const contexts = [];
  const siteFiles = `file://${path.resolve(siteRoot)}/`;
  async function pageIn(context) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    return page;
  }
  return {
    url,
    refusedRequests,
    // A page in a context of its own (desktop or phone), its uncaught errors kept in errors. The
    // contexts last until close().
    // The site's service worker is kept out unless the device asks for it (serviceWorkers:
    // 'allow'), so that each page loads what the site holds now.
    async newPage(device = desktop) {
      const context = await browser.newContext({ serviceWorkers: 'block', ...device, acceptDownloads: true });
      contexts.push(context);
      await context.route('**/*', (route) => {
        const wanted = route.request().url();
        if (wanted.startsWith(url) || wanted.startsWith(siteFiles)) return route.continue();
        refusedRequests.push(wanted);
        return route.abort();
      });
      return pageIn(context);
    },
    // Another tab beside page (which may be closed by now): the same context, so the same
    // storage, as a second tab of one browser window.
    newTab(page) {
      return pageIn(page.context());
    },
    async close() {
      for (const context of contexts) await context.close();
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// One site and one browser for all the tests of a file: made before the first test, ended after
// the last, and the file fails when a page asked for anything off this machine. Read site and
// browser from the returned object once the tests run.
export function sharedBrowser() {
  const shared = { site: undefined, browser: undefined };
  before(async () => {
    shared.site = makeSite();
    shared.browser = await openBrowser(shared.site);
  });
  after(async () => {
    await shared.browser?.close();
    if (shared.site) rmSync(shared.site, { recursive: true, force: true });
    assert.deepEqual(shared.browser?.refusedRequests ?? [], [], 'the page asked for something off this machine');
  });
  return shared;
}

// A page in a context of its own, once the site's worker has kept the site and serves the page
// (at its first key wait): what a visit leaves for the next one without a network.
export async function visitedPage(browser, query = '') {
  const page = await browser.newPage(withWorker);
  await page.goto(browser.url + query);
  await page.waitForFunction(() => window.hydralPage?.keyWaits() >= 1);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return page;
}
