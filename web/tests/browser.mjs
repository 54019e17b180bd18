// Debian's Chromium, headless, driven by playwright-core, on the page served from 127.0.0.1. No
// request may leave the machine: anything not for the local server is refused and counted.
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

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

// A copy of the built page in a fresh folder, with the extra files a test serves beside it.
export function makeSite() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'hydral-site-'));
  cpSync(webDir, root, { recursive: true });
  return root;
}

// Starts the server and a browser with a fresh profile. close() ends both and removes the
// profile. refusedRequests lists what the page tried to fetch from elsewhere.
export async function openBrowser(siteRoot, { viewport = { width: 1280, height: 800 } } = {}) {
  const { server, url } = await startServer(siteRoot);
  const profile = mkdtempSync(path.join(os.tmpdir(), 'hydral-chromium-'));
  const runningAsRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: runningAsRoot ? [...chromiumFlags, '--no-sandbox'] : chromiumFlags,
    viewport,
  });
  const refusedRequests = [];
  await context.route('**/*', (route) => {
    if (route.request().url().startsWith(url)) return route.continue();
    refusedRequests.push(route.request().url());
    return route.abort();
  });
  return {
    url,
    context,
    refusedRequests,
    async newPage() {
      const page = await context.newPage();
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(error.message));
      return page;
    },
    async close() {
      await context.close();
      await new Promise((resolve) => server.close(resolve));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
