// The page kept for use without a network: after one visit it starts offline, with its
// documents and lessons; it can be installed (its manifest and icons); and a new build's worker
// replaces the old build's cache and the page says so.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { sharedBrowser, visitedPage } from './browser.mjs';
import { keysOfText, runNativeSession, textRows, typeKeys, waitForKeyWait } from './sessions.mjs';

const shared = sharedBrowser();

const cacheNames = (page) => page.evaluate(() => caches.keys());

// Waits until the page's caches are the given ones (the worker fills and drops them on its own).
async function waitForCaches(page, names) {
  while (JSON.stringify(await cacheNames(page)) !== JSON.stringify(names)) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
const buildIdOf = (workerText) => /const BUILD_ID = "([0-9a-f]+)";/.exec(workerText)?.[1];

test('after one visit the page starts without a network and has its documents and lessons', { timeout: 120000 }, async () => {
  const native = runNativeSession(keysOfText('  '));
  const page = await visitedPage(shared.browser);
  await page.context().setOffline(true);
  assert.equal(await page.evaluate(() => fetch('service_worker.js', { cache: 'no-store' }).then(() => 'fetched', () => 'refused')),
               'refused', 'the context is offline');

  await page.reload();
  await typeKeys(page, keysOfText('  '));
  await waitForKeyWait(page, 3);
  assert.equal(await textRows(page), native.blocks[2], 'the first question, offline');

  // With a query too (a lesson's link), and the files the page and the documents fetch.
  await page.goto(`${shared.browser.url}?keys=lessons/salt_loading.keys`);
  await waitForKeyWait(page, 1);
  assert.equal(await page.evaluate(() => window.hydralPage.output()), '', 'the lesson is read');
  for (const file of ['lessons/salt_loading.keys', 'docs/lessons.md', 'docs/handbook.md']) {
    const fetched = await page.evaluate((name) => fetch(name).then((answer) => answer.text()), file);
    assert.equal(fetched, readFileSync(path.join(shared.site, file), 'utf8'), file);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The width and height a PNG's header gives.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the manifest offers the page for installation with icons of 192 and 512 pixels', { timeout: 60000 }, async () => {
  const page = await visitedPage(shared.browser);
  const cdp = await page.context().newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  assert.equal(manifest.url, `${shared.browser.url}hydral.webmanifest`);
  const fields = JSON.parse(manifest.data);
  assert.equal(fields.name, 'Hydral');
  assert.equal(fields.short_name, 'Hydral');
  assert.equal(fields.display, 'standalone');
  assert.equal(new URL(fields.start_url, manifest.url).href, shared.browser.url);
  assert.match(fields.background_color, /^#[0-9a-f]{6}$/);
  assert.match(fields.theme_color, /^#[0-9a-f]{6}$/);
  const sizes = [];
  for (const icon of fields.icons) {
    assert.equal(icon.type, 'image/png');
    const bytes = readFileSync(path.join(shared.site, icon.src));
    const [width, height] = pngSize(bytes);
    assert.equal(icon.sizes, `${width}x${height}`, icon.src);
    sizes.push(icon.sizes);
  }
  assert.deepEqual(sizes.sort(), ['192x192', '512x512']);
  // Chromium checks what installing needs (a worker that answers fetches, the manifest's fields
  // and icons); a test browser's profile is off the record, which alone would stop a user.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== 'in-incognito'), []);
  await page.close();
});

test('a new build replaces the cache of the last one and the page says an update is ready', { timeout: 60000 }, async () => {
  const workerFile = path.join(shared.site, 'service_worker.js');
  const built = readFileSync(workerFile, 'utf8');
  const builtId = buildIdOf(built);
  assert.ok(builtId, 'the worker carries its build id');
  const page = await visitedPage(shared.browser);
  assert.deepEqual(await cacheNames(page), [`hydral-${builtId}`]);
  try {
    const newId = builtId.replace(/^./, (digit) => (digit === '0' ? '1' : '0'));
    writeFileSync(workerFile, built.replace(builtId, newId));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((worker) => worker.update()));
    await waitForCaches(page, [`hydral-${newId}`]);
    await page.waitForFunction(() => window.hydralPage.output().includes('A new version of the page is ready'));
    assert.equal(await page.evaluate(() => window.hydralPage.output()),
                 'A new version of the page is ready: reload the page to use it.\n');
  } finally {
    writeFileSync(workerFile, built);
  }
  await page.close();
});
