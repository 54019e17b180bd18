// The page in Debian's Chromium against the native program: the same screens for the same keys,
// the same last frame pixel for pixel, the ways a session ends, a fresh one in the same page, the
// URL's key scripts, and a page that stays responsive while a long run draws.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { desktop, phone, sharedBrowser } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import {
  comparePictures, keyScript, keysOfText, playScriptedSessions, press, runNativeSession, screenLogBlocks,
  sessionEnded, textRows, waitForKeyWait,
} from './sessions.mjs';

// Edits the answers with Backspace, Home and Delete, answers the menu with F1 (refused) and
// recalls an earlier answer with Up; runs two days on the chart.
const typedSession = [
  'Space', 'Space', '1', 'Enter', '2', 'Backspace', '1', 'Enter', '9', '1', 'Home', 'Delete',
  'Enter', 'Space', 'Enter', 'x', 'F1', '2', 'Enter', 'Space', 'Space', 'Space', 'ArrowUp',
  'Enter', 'Space',
];
// Up to the option menu after the first day's run.
const toTheMenu = keysOfText('  1\n1\n1\n   ');
// Sets the next run to 240 hours at 5-minute iterations, all values printed, and comes back to
// the option menu; '2', Enter then starts the run.
const toALongRun = [...toTheMenu, ...keysOfText('1\n4\n240\n5\n1\n\n\n\n')];
// What the native program writes when it is interrupted at the first question.
function nativeInterruptOutput() {
  const native = runNativeSession([...keysOfText('  1\n'), 'Control+C']);
  return native.stdout.toString() + native.stderr.toString();
}

const shared = sharedBrowser();

async function openPage(query = '', device = desktop) {
  const page = await shared.browser.newPage(device);
  await page.goto(shared.browser.url + query);
  return page;
}

async function typeKeys(page, keys, firstWait = 1) {
  for (const [index, key] of keys.entries()) {
    await waitForKeyWait(page, firstWait + index);
    await press(page, key);
  }
}

test('a typed session shows the native screen at every wait and ends on its last frame', { timeout: 120000 }, async () => {
  const native = runNativeSession(typedSession);
  assert.equal(native.blocks.length, typedSession.length + 1);
  writeFileSync(path.join(shared.site, 'typed-session.png'), native.png);

  const page = await openPage();
  for (const [index, key] of typedSession.entries()) {
    await waitForKeyWait(page, index + 1);
    assert.equal(await textRows(page), native.blocks[index], `text rows at wait ${index + 1}`);
    await press(page, key);
  }
  await waitForKeyWait(page, typedSession.length + 1);
  assert.equal(await textRows(page), native.blocks[typedSession.length], 'text rows at the last wait');
  const pixels = await comparePictures(page, 'canvas', 'typed-session.png');
  assert.deepEqual(pixels.size, pixels.expectedSize, 'canvas and screenshot sizes');
  assert.equal(pixels.differing, 0, `pixels differ from the native screenshot: ${JSON.stringify(pixels.first)}`);

  // The toolbar's Picture at 1x is the same picture, as a PNG file.
  await page.selectOption('#picture-scale', '1');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#picture')]);
  assert.match(download.suggestedFilename(), /\.png$/);
  await download.saveAs(path.join(shared.site, 'picture-button.png'));
  const saved = await comparePictures(page, 'picture-button.png', 'typed-session.png');
  assert.deepEqual(saved.size, saved.expectedSize, 'Picture and screenshot sizes');
  assert.equal(saved.differing, 0, `Picture differs from the native screenshot: ${JSON.stringify(saved.first)}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('every scripted session of the native tests shows the native screens, typed key by key', { timeout: 300000 }, async () => {
  const page = await openPage();
  await playScriptedSessions(page, {
    atWait: async ({ name, wait, rows }) => assert.equal(await textRows(page), rows, `${name}, wait ${wait}`),
    atEnd: ({ name, native, output }) =>
      assert.equal(output, native.stdout.toString() + native.stderr.toString(), `${name}: output`),
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('opened from a file, the page runs the program all the same', { timeout: 60000 }, async () => {
  const keys = keysOfText('  1\n');
  const native = runNativeSession(keys);
  const page = await shared.browser.newPage();
  await page.goto(`file://${path.join(shared.site, 'index.html')}`);
  await typeKeys(page, keys);
  await waitForKeyWait(page, keys.length + 1);
  assert.equal(await textRows(page), native.blocks[keys.length]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the environment in the URL reaches the program', { timeout: 60000 }, async () => {
  // The 350-line mode in other colours, as far as the first question.
  const environment = { HYDMODE: 'E', HYDFORE: '14', HYDBACK: '4' };
  const keys = keysOfText('  1\n');
  const native = runNativeSession(keys, environment);
  writeFileSync(path.join(shared.site, 'environment.png'), native.png);

  const page = await openPage(`?${new URLSearchParams(environment)}&unknown=1`);
  await typeKeys(page, keys);
  await waitForKeyWait(page, keys.length + 1);
  assert.equal(await textRows(page), native.blocks[keys.length]);
  const pixels = await comparePictures(page, 'canvas', 'environment.png');
  assert.deepEqual(pixels.size, [640, 350]);
  assert.equal(pixels.differing, 0, JSON.stringify(pixels.first));
  // Shown 4:3 all the same.
  const shown = await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return box.width / box.height;
  });
  assert.ok(Math.abs(shown - 4 / 3) < 0.01, `shown at ${shown}`);
  await page.close();
});

test('the screen follows the window: crisp whole multiples where they fill it, else the largest fit', { timeout: 60000 }, async () => {
  const page = await openPage();
  await waitForKeyWait(page, 1);
  const screenBox = () => page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const area = document.getElementById('screen-area').getBoundingClientRect();
    return { width: box.width, height: box.height, areaWidth: area.width, areaHeight: area.height };
  });
  // Room for twice 640 x 480 and a little more: twice it is.
  await page.setViewportSize({ width: 1640, height: 1060 });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 1280);
  assert.equal((await screenBox()).height, 960);
  // Room for 1.3 times: the screen fills the area's width or height, 4:3.
  await page.setViewportSize({ width: 1180, height: 760 });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width !== 1280);
  const box = await screenBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, JSON.stringify(box));
  assert.ok(box.width >= box.areaWidth - 1 || box.height >= box.areaHeight - 1, JSON.stringify(box));
  await page.close();
});

test('a browser without WebAssembly gets a plain message', { timeout: 30000 }, async () => {
  const page = await shared.browser.newPage();
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(shared.browser.url);
  await page.waitForSelector('#message:not([hidden])');
  assert.match(await page.locator('#message').textContent(), /cannot run WebAssembly/);
  for (const button of ['#end-session', '#chart-words-button', '#data-button', '#listen']) {
    assert.equal(await page.locator(button).isDisabled(), true, button);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a phone a tap raises the keyboard, and its text and the row of keys reach the program', { timeout: 60000 }, async () => {
  const keys = ['Enter', 'Enter', '1', 'Enter'];
  const native = runNativeSession(keys);
  const page = await openPage('', phone);
  await waitForKeyWait(page, 1);
  assert.equal(await page.locator('#touch-keys').isVisible(), true);
  const rowKey = (name) => page.tap(`#touch-keys [data-key="${name}"]`);
  await rowKey('Enter');
  await waitForKeyWait(page, 2);
  await rowKey('Enter');
  await waitForKeyWait(page, 3);
  // At the first question (at a pause a tap goes on).
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('#screen-area');
  await page.waitForFunction(() => document.activeElement.id === 'keyboard');
  // A soft keyboard's typing comes as text input, with no key events of its own.
  await page.keyboard.insertText('1');
  await waitForKeyWait(page, 4);
  assert.equal(await textRows(page), native.blocks[3]);
  await rowKey('Enter');
  await waitForKeyWait(page, 5);
  assert.equal(await textRows(page), native.blocks[4]);
  // The row's keys leave the keyboard up.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
  await page.close();
});

test('Stop ends the session, and Start again starts afresh in the same page', { timeout: 60000 }, async () => {
  const page = await openPage();
  const stop = [...toTheMenu, ...keysOfText('6\n')];
  await typeKeys(page, stop);
  await sessionEnded(page);
  assert.match(await page.locator('#status').textContent(), /The session has ended\./);
  assert.equal(await page.locator('#start-again').isEnabled(), true);
  const keyWaitsBefore = await page.evaluate(() => window.hydralPage.keyWaits());

  const native = runNativeSession(keysOfText('  1\n'));
  await page.click('#start-again');
  const keys = keysOfText('  1\n');
  await typeKeys(page, keys, keyWaitsBefore + 1);
  await waitForKeyWait(page, keyWaitsBefore + keys.length + 1);
  assert.equal(await textRows(page), native.blocks[keys.length], 'the fresh session at its first question');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Ctrl+C and End session are the interrupt: the two lines, and the session ends', { timeout: 60000 }, async () => {
  const interruptOutput = nativeInterruptOutput();
  assert.match(interruptOutput, /Control-C pressed/);
  const page = await openPage();
  await typeKeys(page, keysOfText('  1\n'));
  await waitForKeyWait(page, 5);
  await press(page, 'Control+C');
  await sessionEnded(page);
  assert.equal(await page.evaluate(() => window.hydralPage.output()), interruptOutput);

  await page.click('#start-again');
  await typeKeys(page, keysOfText('  1\n'), 6);
  await waitForKeyWait(page, 10);
  await page.click('#end-session');
  await sessionEnded(page);
  assert.equal(await page.evaluate(() => window.hydralPage.output()), interruptOutput.repeat(2));

  // At a title page the native program is ended by the signal itself, without the two lines; the
  // page's session ends there just the same, and the next one starts.
  await page.click('#start-again');
  await waitForKeyWait(page, 11);
  await press(page, 'Control+C');
  await sessionEnded(page);
  assert.equal(await page.evaluate(() => window.hydralPage.output()), interruptOutput.repeat(2));
  await page.click('#start-again');
  await waitForKeyWait(page, 12);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a keys= link plays its script: a ready lesson, or the script itself', { timeout: 60000 }, async () => {
  // The lesson as the native program plays it from the same file.
  const lesson = 'lessons/haemorrhage.keys';
  const native = runNative(['--display', 'headless', '--keys', path.join(sourceDir, lesson),
                            '--screen-log', path.join(shared.site, 'lesson.log')]);
  assert.equal(native.status, 0);
  const lessonBlocks = screenLogBlocks(readFileSync(path.join(shared.site, 'lesson.log'), 'utf8'));
  const keys = keysOfText('  1\n1\n');
  const typed = runNativeSession(keys);
  for (const [query, atTheEnd] of [[`?keys=${lesson}`, lessonBlocks.at(-1)],
                                   [`?keys=${encodeURIComponent(keyScript(keys))}`, typed.blocks.at(-1)]]) {
    const page = await openPage(query);
    // The script is typed before the keyboard, so the first wait the page sees is its end.
    await waitForKeyWait(page, 1);
    assert.equal(await textRows(page), atTheEnd, query);
    // The user types on.
    await press(page, '2');
    await waitForKeyWait(page, 2);
    assert.notEqual(await textRows(page), atTheEnd, query);
    await page.close();
  }
});

test('the listing of display mode 4 appears in the Output panel as the native program writes it', { timeout: 60000 }, async () => {
  // Run change with display mode 4, then a day's run.
  const keys = keysOfText('  1\n1\n1\n   1\n4\n\n\n1\n4\n2\n');
  const native = runNativeSession(keys);
  const interruptOutput = nativeInterruptOutput();
  const listing = native.stdout.toString();
  assert.ok(listing.endsWith(interruptOutput) && listing.length > interruptOutput.length + 200);
  const page = await openPage(`?keys=${encodeURIComponent(keyScript(keys))}`);
  await waitForKeyWait(page, 1);
  assert.equal(await page.evaluate(() => window.hydralPage.output()),
               listing.slice(0, listing.length - interruptOutput.length));
  await page.close();
});

test('a bad key name in keys= gives the native message, and the page stays usable', { timeout: 60000 }, async () => {
  const script = '  1\n<Foo>';
  // The native program given the same script in a file of the same name.
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-keys-'));
  try {
    writeFileSync(path.join(folder, 'keys='), script);
    const native = runNative(['--display', 'headless', '--keys', 'keys='], { cwd: folder });
    assert.equal(native.status, 2);

    // As on a slow machine, the page has loaded before its session begins: its module is held
    // back until the test has looked twice whether the session is running.
    const page = await shared.browser.newPage();
    let releaseModule;
    const moduleHeld = new Promise((resolve) => { releaseModule = resolve; });
    await page.route('**/hydral.wasm', async (route) => {
      await moduleHeld;
      await route.continue();
    });
    await page.exposeFunction('releaseModule', releaseModule);
    await page.goto(`${shared.browser.url}?keys=${encodeURIComponent(script)}`);
    await page.evaluate(() => {
      const running = window.hydralPage.sessionRunning;
      let looks = 0;
      window.hydralPage.sessionRunning = () => {
        looks += 1;
        if (looks === 2) window.releaseModule();
        return running();
      };
    });
    await sessionEnded(page);
    const output = await page.evaluate(() => window.hydralPage.output());
    assert.ok(output.startsWith(native.stderr.toString()), output);
    assert.match(await page.locator('#status').textContent(), /exit status 2/);
    // Start again begins without the script, at the first title page.
    await page.click('#start-again');
    await waitForKeyWait(page, 1);
    await press(page, 'Space');
    await waitForKeyWait(page, 2);
    await page.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// The longest run takes this machine some tens of milliseconds: the page's processor is slowed
// down tenfold, so that there is time to press keys while it draws.
async function slowDown(page, rate) {
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Emulation.setCPUThrottlingRate', { rate });
}

// From the option menu: '2', Enter, and the run is drawing. Returns the number of key waits so
// far; the run ends at the next one.
async function startTheLongRun(page) {
  const keyWaits = await page.evaluate(() => window.hydralPage.keyWaits());
  await press(page, '2');
  await waitForKeyWait(page, keyWaits + 1);
  const frames = await page.evaluate(() => window.hydralPage.frames());
  await press(page, 'Enter');
  // Painted again and again while the run draws, with no key waited for.
  await page.waitForFunction((before) => window.hydralPage.frames() > before + 5, frames,
                             { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.hydralPage.waitingForKey()), false, 'mid-run');
  return keyWaits + 1;
}

test('during a long run the page keeps painting and hears the keys pressed', { timeout: 120000 }, async () => {
  const page = await openPage(`?keys=${encodeURIComponent(keyScript(toALongRun))}`);
  await waitForKeyWait(page, 1);
  await slowDown(page, 10);

  // A key typed during the run answers the "Press any key" after it: the page goes on to the
  // next report page by itself.
  let keyWaits = await startTheLongRun(page);
  await press(page, 'Space');
  assert.equal(await page.evaluate(() => window.hydralPage.typedAhead()), 1, 'typed during the run');
  await waitForKeyWait(page, keyWaits + 2, 60000);
  assert.match(await textRows(page), /Final values recorded/);

  // Control-C during the run ends the session there.
  await typeKeys(page, ['Space', 'Space'], keyWaits + 2);
  await waitForKeyWait(page, keyWaits + 4);
  keyWaits = await startTheLongRun(page);
  await press(page, 'Control+C');
  await sessionEnded(page);
  assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), keyWaits, 'the run was still going');
  assert.equal(await page.evaluate(() => window.hydralPage.output()), nativeInterruptOutput());
  await page.close();
});
