// The sessions the browser keeps, whatever the tabs: each session kept apart, offered in a list to
// resume or discard, the page's older single kept session taken into that list, the bound on what
// is kept; a lesson link that starts at once beside a kept session; and Open session, which checks
// a file before it ends the running session. Two pages of one browser context are two tabs.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { sharedBrowser } from './browser.mjs';
import { runNative, sourceDir } from './programs.mjs';
import { keyScript, keysOfText, press, screenLogBlocks, textRows, typeKeys, waitForKeyWait } from './sessions.mjs';

// Through the first day's run to the option menu, an answer edited on the way.
const toTheMenu = keysOfText('  1\n2<BS>1\n1\n   ');
const lesson = 'lessons/water_load.keys';
const lessonKeys = keysOfText(readFileSync(path.join(sourceDir, lesson), 'utf8')).length;

const shared = sharedBrowser();

// A page at address: in a browser of its own, or as another tab beside an earlier page.
async function openTab(address = shared.browser.url, beside = null) {
  const page = beside ? await shared.browser.newTab(beside) : await shared.browser.newPage();
  await page.goto(address);
  return page;
}

// Types keys, and waits for the wait after them.
async function typeOn(page, keys, firstWait = 1) {
  await typeKeys(page, keys, firstWait);
  await waitForKeyWait(page, firstWait + keys.length);
}

// A tab that types keys and is closed, its screen then returned.
async function sessionInTab(beside, keys, query = '') {
  const page = await openTab(shared.browser.url + query, beside);
  await typeOn(page, keys);
  const rows = await textRows(page);
  assert.deepEqual(page.errors, []);
  await page.close();
  return rows;
}

const kept = (page) => page.evaluate(() => window.hydralPage.keptSessions());
const output = (page) => page.evaluate(() => window.hydralPage.output());

// The list the page offers on opening, as the user reads it.
async function offeredList(page) {
  await page.locator('#resume-offer').waitFor({ state: 'visible' });
  return page.locator('#kept-sessions .kept-summary').allTextContents();
}

const row = (page, text) => page.locator('#kept-sessions li').filter({ hasText: text });

// The native program's session file and last screen after typing a key script.
function native(script) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-kept-'));
  try {
    writeFileSync(path.join(folder, 'typed.keys'), script);
    const run = runNative(['--display', 'headless', '--keys', 'typed.keys', '--session', 'kept.keys',
                           '--screen-log', 'screen.log'], { cwd: folder });
    return { session: readFileSync(path.join(folder, 'kept.keys'), 'utf8'),
             lastScreen: screenLogBlocks(readFileSync(path.join(folder, 'screen.log'), 'utf8')).at(-1) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('two tabs keep two sessions, and the list offers each to resume where it was', { timeout: 90000 }, async () => {
  const first = await openTab();
  const firstRows = await sessionInTab(first, toTheMenu);
  await first.close();
  // The lesson's tab waits for a key last: it kept the one slot there was.
  const lessonRows = await sessionInTab(first, ['Space'], `?keys=${lesson}`);

  const page = await openTab(shared.browser.url, first);
  const list = await offeredList(page);
  assert.equal(list.length, 2, list.join('\n'));
  assert.match(list[0], new RegExp(`\\b${lessonKeys + 1} keys\\b.*${lesson.replace('.', '\\.')}`));
  assert.match(list[1], new RegExp(`\\b${toTheMenu.length} keys\\b`));
  assert.doesNotMatch(list[1], /lessons\//);
  await row(page, `${toTheMenu.length} keys`).getByRole('button', { name: 'Resume' }).click();
  await waitForKeyWait(page, 1);
  assert.equal(await textRows(page), firstRows);
  await press(page, '2');
  await waitForKeyWait(page, 2);
  // The resumed session goes on in the list as one session, not two.
  const after = await kept(page);
  assert.equal(after.length, 2);
  assert.equal(after[0].text, `${keyScript(toTheMenu)}2`);
  await page.close();

  const other = await openTab(shared.browser.url, first);
  await offeredList(other);
  await row(other, lesson).getByRole('button', { name: 'Resume' }).click();
  await waitForKeyWait(other, 1);
  assert.equal(await textRows(other), lessonRows);
  assert.deepEqual([...page.errors, ...other.errors], []);
  await other.close();
});

test('a kept session can be discarded; with none left a new session starts', { timeout: 60000 }, async () => {
  const first = await openTab();
  await sessionInTab(first, toTheMenu);
  await first.close();
  await sessionInTab(first, [], '?keys=%20');  // a link starts at once, beside the session kept

  const page = await openTab(shared.browser.url, first);
  assert.equal((await offeredList(page)).length, 2);
  await row(page, '1 key').getByRole('button', { name: 'Discard' }).click();
  assert.deepEqual((await kept(page)).map((session) => session.text), [keyScript(toTheMenu)]);
  assert.equal(await page.locator('#kept-sessions li').count(), 1);
  await page.getByRole('button', { name: 'Discard' }).click();
  await waitForKeyWait(page, 1);
  assert.equal(await page.locator('#resume-offer').isHidden(), true);
  assert.deepEqual(await kept(page), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the one session the page kept before is offered in the list, nothing lost', { timeout: 60000 }, async () => {
  const script = keyScript(toTheMenu);
  const page = await openTab();
  await waitForKeyWait(page, 1);
  await page.evaluate((text) => localStorage.setItem('hydral.session', text), script);
  await page.reload();
  const list = await offeredList(page);
  assert.equal(list.length, 1);
  assert.match(list[0], new RegExp(`\\b${toTheMenu.length} keys\\b`));
  assert.equal(await page.evaluate(() => localStorage.getItem('hydral.session')), null);
  await page.getByRole('button', { name: 'Resume' }).click();
  await waitForKeyWait(page, 1);
  assert.equal(await textRows(page), native(script).lastScreen);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('what is kept is bounded, and what is let go or refused is said in one line', { timeout: 60000 }, async () => {
  const page = await openTab();
  await typeOn(page, ['Space']);
  // Nineteen more, each kept a minute before the one after it.
  await page.evaluate(() => {
    const key = Object.keys(localStorage).find((name) => name.startsWith('hydral.session.'));
    const record = JSON.parse(localStorage.getItem(key));
    for (let i = 1; i < 20; i += 1) {
      localStorage.setItem(`hydral.session.copy${i}`,
                           JSON.stringify({ ...record, keptAt: record.keptAt - i * 60000, text: ` ${i}` }));
    }
  });
  await page.reload();
  assert.equal((await offeredList(page)).length, 20);
  await page.click('#new-session');
  await typeOn(page, ['Space', 'Space']);
  const texts = (await kept(page)).map((session) => session.text);
  assert.equal(texts.length, 20);
  assert.ok(!texts.includes(' 19'), 'the session kept longest ago is let go');
  assert.ok(texts.includes('  ') && texts.includes(' 18'));
  const letGo = (await output(page)).split('\n').filter((line) => /let go/.test(line));
  assert.equal(letGo.length, 1, await output(page));

  // Storage filled to the last character: the session's next keys are not kept, said once.
  await page.evaluate(() => {
    let filler = 0;
    for (let size = 1 << 20; size >= 1; size = Math.floor(size / 4)) {
      try {
        for (;;) localStorage.setItem(`filler.${filler++}`, 'x'.repeat(size));
      } catch (error) {
        filler -= 1;
      }
    }
  });
  await typeOn(page, ['1', '2'], 3);
  const full = (await output(page)).split('\n').filter((line) => /storage/.test(line));
  assert.equal(full.length, 1, await output(page));
  assert.match(full[0], /full/);
  await page.evaluate(() => {
    for (const name of Object.keys(localStorage)) if (name.startsWith('filler.')) localStorage.removeItem(name);
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a lesson link starts its lesson at once where a session is kept, and the kept one stays', { timeout: 60000 }, async () => {
  const first = await openTab();
  await sessionInTab(first, toTheMenu);
  await first.close();
  const page = await openTab(`${shared.browser.url}?keys=lessons/haemorrhage.keys`, first);
  await waitForKeyWait(page, 1);
  assert.equal(await page.locator('#resume-offer').isHidden(), true);
  const lessonScript = readFileSync(path.join(sourceDir, 'lessons/haemorrhage.keys'), 'utf8');
  assert.equal(await textRows(page), native(lessonScript).lastScreen);
  const texts = (await kept(page)).map((session) => session.text);
  assert.ok(texts.includes(keyScript(toTheMenu)), texts.join('\n'));
  assert.ok(texts.includes(native(lessonScript).session), texts.join('\n'));

  // Reloaded, the link's page is reopened: it offers the kept sessions, this tab's first, though
  // another tab kept one since.
  await sessionInTab(first, [], '?keys=%20');
  await page.reload();
  const list = await offeredList(page);
  assert.equal(list.length, 3);
  assert.match(list[0], /lessons\/haemorrhage\.keys · in this tab$/);
  assert.equal(await page.locator('#new-session').textContent(), 'New session with this link\'s keys');
  await page.getByRole('button', { name: 'Resume' }).first().click();
  await waitForKeyWait(page, 1);
  assert.equal(await textRows(page), native(lessonScript).lastScreen);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Open session checks a file first: one refused leaves the running session and what is kept', { timeout: 60000 }, async () => {
  const refused = '  1\n1<Foo>\n';
  const good = keyScript(toTheMenu);
  // what, the file opened before (null: none), the file refused
  const cases = [
    ['a bad key name', null, 'bad.keys'],
    ['named as the running session\'s file', 'monday.keys', 'monday.keys'],
  ];
  for (const [what, before, name] of cases) {
    const page = await openTab();
    await waitForKeyWait(page, 1);
    if (before) {
      await page.setInputFiles('#session-file', { name: before, mimeType: 'text/plain', buffer: Buffer.from(good) });
      await waitForKeyWait(page, 2);
    } else {
      await typeOn(page, toTheMenu);
    }
    const waits = await page.evaluate(() => window.hydralPage.keyWaits());
    const rows = await textRows(page);
    const keptBefore = await kept(page);

    const folder = mkdtempSync(path.join(os.tmpdir(), 'hydral-kept-'));
    writeFileSync(path.join(folder, name), refused);
    const nativeLine = runNative(['--display', 'headless', '--session', name], { cwd: folder }).stderr.toString();
    rmSync(folder, { recursive: true, force: true });
    assert.match(nativeLine, /^key script '.*', line 2, column 2: .*\n$/, what);

    await page.setInputFiles('#session-file', { name, mimeType: 'text/plain', buffer: Buffer.from(refused) });
    await page.waitForFunction(() => /key script/.test(window.hydralPage.output()));
    assert.equal((await output(page)).split('\n').filter((line) => /key script/.test(line)).join('\n') + '\n',
                 nativeLine, what);
    assert.equal(await page.evaluate(() => window.hydralPage.sessionRunning()), true, what);
    assert.equal(await page.evaluate(() => window.hydralPage.keyWaits()), waits, what);
    assert.equal(await textRows(page), rows, what);
    assert.deepEqual(await kept(page), keptBefore, what);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-session')]);
    assert.equal(readFileSync(await download.path(), 'utf8'), good, what);
    // ... and goes on from the next key.
    await press(page, '2');
    await waitForKeyWait(page, waits + 1);
    assert.equal((await kept(page))[0].text, `${good}2`, what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});
