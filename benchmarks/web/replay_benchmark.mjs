// The second, unseen run's figures on this machine, in headless Chromium (Debian's, through the
// web tests' playwright-core: run `npm ci` in web/ first), for a ten-day session: the keys that set
// up a 240-hour run at 5-minute iterations, run it with the chart drawn at each, and page through
// its report (2882 rows of results).
//   - the first replay of a page, which starts the worker and its module;
//   - the replay once the worker runs (median of several), against the native program replaying
//     the same session headless (`--display headless --session FILE --results CSV`, the whole
//     process, median of as many);
//   - the normal subject over the same ten days in the worker, against the native batch run;
//   - the longest the visible page's own thread went without a turn while a replay ran (a timer
//     asked for at every turn).
//
//   node benchmarks/web/replay_benchmark.mjs [--repeat N] [--json]
//
// HYDRAL_WEB_DIR (default build/web) and HYDRAL_NATIVE (default build/ci/src/app/hydral) choose
// the builds measured.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

import { makeSite, openBrowser } from '../../web/tests/browser.mjs';
import { runNative } from '../../web/tests/programs.mjs';
import { waitForKeyWait } from '../../web/tests/sessions.mjs';

const args = process.argv.slice(2);
const repeat = args.includes('--repeat') ? Number(args[args.indexOf('--repeat') + 1]) : 5;
const asJson = args.includes('--json');

// The option menu's run set to 240 hours at 5 minutes, all values printed; the run; its report.
const tenDays = '  1\n1\n1\n   1\n4\n240\n5\n1\n\n\n\n2\n   ';
const normal = { hours: 240, intervalMinutes: 5 };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Milliseconds of each of repeat runs of the native program in folder, and the last one's CSV.
function nativeRuns(folder, programArgs, csvFile) {
  const times = [];
  let csv = '';
  for (let i = 0; i < repeat; i += 1) {
    writeFileSync(path.join(folder, 'ten_days.keys'), tenDays);
    const start = performance.now();
    const run = runNative(programArgs, { cwd: folder });
    times.push(performance.now() - start);
    if (run.status !== 0) throw new Error(`the native run failed: ${run.stderr}`);
    csv = csvFile ? readFileSync(path.join(folder, csvFile), 'utf8') : run.stdout.toString();
  }
  return { ms: median(times), csv };
}

// In the page: each call's milliseconds and CSV, and the longest gap between the page's turns
// while they ran.
function inPage(page, call, callArgs, times) {
  return page.evaluate(async ([name, values, count]) => {
    let longestGap = 0;
    let last = performance.now();
    let watching = true;
    const watch = () => {
      const now = performance.now();
      longestGap = Math.max(longestGap, now - last);
      last = now;
      if (watching) setTimeout(watch, 0);
    };
    setTimeout(watch, 0);
    const ms = [];
    let csv = '';
    for (let i = 0; i < count; i += 1) {
      const start = performance.now();
      csv = await window.hydralReplay[name](...values);
      ms.push(performance.now() - start);
    }
    watching = false;
    return { ms, csv, longestGap };
  }, [call, callArgs, times]);
}

const site = makeSite();
const browser = await openBrowser(site);
const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-replay-benchmark-'));
try {
  const page = await browser.newPage();
  await page.goto(browser.url);
  await waitForKeyWait(page, 1);
  const first = await inPage(page, 'replaySession', [tenDays, { name: 'ten_days.keys' }], 1);
  const warm = await inPage(page, 'replaySession', [tenDays, { name: 'ten_days.keys' }], repeat);
  const normalRuns = await inPage(page, 'normalRun', [normal], repeat);
  await page.close();

  const nativeReplay = nativeRuns(folder, ['--display', 'headless', '--session', 'ten_days.keys',
                                           '--results', 'results.csv'], 'results.csv');
  const nativeBatch = nativeRuns(folder, ['--batch', '--hours', '240', '--interval', '5', '--csv', '-'], null);
  if (warm.csv !== nativeReplay.csv || normalRuns.csv !== nativeBatch.csv) {
    throw new Error('a run in the worker differs from the native one');
  }
  const figures = {
    resultRows: warm.csv.trimEnd().split('\n').length - 1,
    firstReplayMs: first.ms[0],
    replayMs: median(warm.ms),
    nativeReplayMs: nativeReplay.ms,
    normalRunMs: median(normalRuns.ms),
    nativeBatchMs: nativeBatch.ms,
    longestPageGapMs: Math.max(first.longestGap, warm.longestGap, normalRuns.longestGap),
  };
  figures.replayRatio = figures.replayMs / figures.nativeReplayMs;
  figures.normalRunRatio = figures.normalRunMs / figures.nativeBatchMs;
  if (asJson) {
    console.log(JSON.stringify(figures, null, 2));
  } else {
    const ms = (value) => `${value.toFixed(1)} ms`;
    const rows = [
      ['ten-day session: rows of results', String(figures.resultRows)],
      ['first replay (worker and module started)', ms(figures.firstReplayMs)],
      ['replay in the worker', ms(figures.replayMs)],
      ['replay, native headless process', ms(figures.nativeReplayMs)],
      ['replay: worker / native', figures.replayRatio.toFixed(2)],
      ['normal run 240 h at 5 min in the worker', ms(figures.normalRunMs)],
      ['normal run, native batch process', ms(figures.nativeBatchMs)],
      ['normal run: worker / native', figures.normalRunRatio.toFixed(2)],
      ['longest the page waited for a turn', ms(figures.longestPageGapMs)],
    ];
    for (const [what, figure] of rows) console.log(`${what.padEnd(44)} ${figure}`);
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
  rmSync(site, { recursive: true, force: true });
}
