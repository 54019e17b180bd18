// The web page's figures on this machine, in headless Chromium (Debian's, through the web tests'
// playwright-core: run `npm ci` in web/ first):
//   - the size of hydral.wasm + hydral.js, as built and gzipped (and of what a page opened from
//     a file loads instead);
//   - the time from navigation to the first frame painted (median of several loads);
//   - the longest run, 240 hours at 5-minute iterations with the chart drawn at every one, timed
//     inside the page from the key that starts it to the key wait after it, against the native
//     long_run_benchmark (Google Benchmark) of the same run.
//
//   node benchmarks/web/page_benchmark.mjs [--repeat N] [--json] [--plots V48,V34,V9]
//
// With --plots, the long run is timed with the Plots panel open on those variables, drawing the
// rows as they come.
//
// HYDRAL_WEB_DIR (default build/web) and HYDRAL_NATIVE_BENCHMARKS (default build/ci/benchmarks)
// choose the builds measured.
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { makeSite, openBrowser } from '../../web/tests/browser.mjs';
import { sourceDir, webDir } from '../../web/tests/programs.mjs';
import { keyScript, keysOfText, waitForKeyWait } from '../../web/tests/sessions.mjs';

const args = process.argv.slice(2);
const repeat = args.includes('--repeat') ? Number(args[args.indexOf('--repeat') + 1]) : 5;
const asJson = args.includes('--json');
const plotted = args.includes('--plots')
  ? args[args.indexOf('--plots') + 1].split(',').map((code) => Number(code.replace(/^V/i, '')))
  : [];
const nativeBenchmarks =
  process.env.HYDRAL_NATIVE_BENCHMARKS ?? path.join(sourceDir, 'build/ci/benchmarks');

// Up to the option menu, with the next run set to 240 hours at 5 minutes, all values printed.
const toALongRun = keysOfText('  1\n1\n1\n   1\n4\n240\n5\n1\n\n\n\n');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// What a browser loads of the program: from a web server the pair, from a file the module as a
// script (hydral_wasm.js) with hydral.js.
function moduleSizes(names) {
  const files = names.map((name) => readFileSync(path.join(webDir, name)));
  const total = (sizes) => sizes.reduce((sum, size) => sum + size, 0);
  return {
    bytes: total(files.map((file) => file.length)),
    gzipBytes: total(files.map((file) => gzipSync(file, { level: 9 }).length)),
  };
}

async function firstFrameMs(browser) {
  const times = [];
  for (let i = 0; i < repeat; i += 1) {
    const page = await browser.newPage();
    await page.goto(browser.url);
    await page.waitForFunction(() => window.hydralPage.firstFrameAt() !== null);
    times.push(await page.evaluate(() => window.hydralPage.firstFrameAt()));
    await page.close();
  }
  return median(times);
}

// What a first visit downloads before the first frame: every file the page asks for (the page,
// its scripts and styles, the module), as served, counted by the bytes of each response.
async function firstVisitBytes(browser) {
  const page = await browser.newPage();
  const bodies = [];
  page.on('response', (response) => bodies.push(response.body().then((body) => body.length, () => 0)));
  await page.goto(browser.url);
  await page.waitForFunction(() => window.hydralPage.firstFrameAt() !== null);
  const sizes = await Promise.all(bodies);
  await page.close();
  return { files: sizes.length, bytes: sizes.reduce((sum, size) => sum + size, 0) };
}

async function longRunMs(browser) {
  const page = await browser.newPage();
  await page.goto(`${browser.url}?keys=${encodeURIComponent(keyScript(toALongRun))}`);
  const times = [];
  let keyWaits = 1;
  if (plotted.length > 0) {
    await waitForKeyWait(page, keyWaits);
    await page.click('#plots-button');
    await page.evaluate((codes) => codes.forEach((code) => window.hydralPlots.choose(code)), plotted);
    await page.focus('#keyboard');
  }
  for (let i = 0; i < repeat; i += 1) {
    // At the option menu: 2, Enter, and the run; then the three report pages back to the menu.
    await waitForKeyWait(page, keyWaits);
    await page.keyboard.press('2');
    await waitForKeyWait(page, keyWaits + 1);
    await page.keyboard.press('Enter');
    await waitForKeyWait(page, keyWaits + 2, 120000);
    times.push(await page.evaluate(() => window.hydralPage.lastBusyMs()));
    for (let k = 0; k < 3; k += 1) {
      await page.keyboard.press('Space');
      await waitForKeyWait(page, keyWaits + 3 + k);
    }
    keyWaits += 5;
  }
  await page.close();
  return median(times);
}

function nativeLongRunMs() {
  const run = spawnSync(path.join(nativeBenchmarks, 'long_run_benchmark'),
                        ['--benchmark_format=json', `--benchmark_repetitions=${repeat}`,
                         '--benchmark_report_aggregates_only=true'], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`long_run_benchmark failed: ${run.stderr}`);
  const result = JSON.parse(run.stdout).benchmarks.find((b) => b.aggregate_name === 'median');
  return result.real_time;  // the benchmark reports milliseconds
}

const site = makeSite();
const browser = await openBrowser(site);
try {
  const sizes = moduleSizes(['hydral.wasm', 'hydral.js']);
  const fileSizes = moduleSizes(['hydral_wasm.js', 'hydral.js']);
  const figures = {
    moduleBytes: sizes.bytes,
    moduleGzipBytes: sizes.gzipBytes,
    fileModuleBytes: fileSizes.bytes,
    firstFrameMs: await firstFrameMs(browser),
    firstVisit: await firstVisitBytes(browser),
    longRunPageMs: await longRunMs(browser),
    longRunNativeMs: nativeLongRunMs(),
  };
  figures.longRunRatio = figures.longRunPageMs / figures.longRunNativeMs;
  figures.plotted = plotted.map((code) => `V${code}`);
  if (asJson) {
    console.log(JSON.stringify(figures, null, 2));
  } else {
    const kb = (bytes) => `${(bytes / 1024).toFixed(0)} kB`;
    const rows = [
      ['hydral.wasm + hydral.js', `${kb(figures.moduleBytes)} (gzip -9: ${kb(figures.moduleGzipBytes)})`, '1536 kB'],
      ['from a file: hydral_wasm.js + hydral.js', kb(figures.fileModuleBytes), ''],
      [`first visit, ${figures.firstVisit.files} files to the first frame`, kb(figures.firstVisit.bytes), ''],
      ['navigation to first frame', `${figures.firstFrameMs.toFixed(0)} ms`, '300 ms'],
      [`240 h at 5 min with the chart, page${plotted.length > 0 ? ', Plots open' : ''}`,
       `${figures.longRunPageMs.toFixed(1)} ms`, ''],
      ['240 h at 5 min with the chart, native', `${figures.longRunNativeMs.toFixed(1)} ms`, ''],
      ['page / native', figures.longRunRatio.toFixed(2), '2'],
    ];
    for (const [what, figure, budget] of rows) {
      console.log(`${what.padEnd(40)} ${figure.padEnd(26)} ${budget ? `budget ${budget}` : ''}`);
    }
  }
} finally {
  await browser.close();
  rmSync(site, { recursive: true, force: true });
}
