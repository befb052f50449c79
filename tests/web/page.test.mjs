// The browser build in headless Chromium: the page against the headless
// render, a whole four-hole game on a fixed clock, the high scores kept in
// IndexedDB, downloaded and uploaded, and the end of the program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './server.mjs';
import { BLACK, BOARD, DEFAULT_RECORD, EXIT_AND_SAVE, GO, PEG, SECOND, START_GAME, Screen,
         VIEW_HIGHSCORES, WEB_ROOT, hiddenRow, hole, keyPeg, keyPegs, launch, record, renderHeadless,
         watchErrors } from './support.mjs';

// The table after the game below: Ä (code page 437: 0x8E) "DA" in two rows,
// no second passed on the fixed clock.
const WON_FILE = Buffer.concat([record('\x8eDA', 2, 0), ...Array(19).fill(DEFAULT_RECORD)]);
const HIGHSCORES_SCRIPT = `wait 200\nclick ${VIEW_HIGHSCORES.join(' ')}\nwait 100\nsnapshot page1.png\n`;

let server, profile, context, page, screen, errors, refs;

async function open() {
  context = await launch(profile);
  page = context.pages()[0] || await context.newPage();
  errors = watchErrors(page);
  await page.clock.setFixedTime(SECOND * 1000);
  await page.goto(server.url);
  screen = new Screen(page);
}
async function close() {
  await context.close();
}
// The program has taken its input, stored what it stores, and waits.
async function waiting() {
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
}
async function download() {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return fs.readFileSync(await file.path());
}
async function upload(name, bytes) {
  await page.setInputFiles('#upload-file', { name, mimeType: 'application/octet-stream', buffer: bytes });
}
async function drag(code, row, j) {
  // The peg's centre is 18 pixels right of and below the pointer.
  const [x1, y1] = hole(row, j);
  await screen.move(28, 117 + 41 * (code - 1));
  await page.mouse.down();
  await page.waitForTimeout(30);
  await screen.move(x1 - 18, y1 - 18, 4);
  await page.waitForTimeout(30);
  await page.mouse.up();
  await page.waitForTimeout(30);
}
async function play(row, guess) {
  for (let j = 0; j < 4; j++) await drag(guess[j], row, j);
  await screen.waitPixels([0, 1, 2, 3].map(j => hole(row, j)), guess.map(c => PEG[c - 1]),
                          `pegs of row ${row}`);
  await screen.click(...GO);
}

const OTHER_FILE = Buffer.concat([record('DESKTOP', 3, 41), ...Array(19).fill(DEFAULT_RECORD)]);

before(async () => {
  assert.ok(WEB_ROOT && fs.existsSync(path.join(WEB_ROOT, 'index.html')), 'the browser build is missing');
  refs = {
    ...renderHeadless('wait 500\nsnapshot menu.png\n'),
    ...Object.fromEntries(Object.entries(renderHeadless(HIGHSCORES_SCRIPT, { 'vornhigh.kvx': WON_FILE }))
      .map(([k, v]) => ['won-' + k, v])),
  };
  server = await serve(WEB_ROOT);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-profile-'));
});

after(async () => {
  if (context) await context.close().catch(() => {});
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

test('the page loads without errors and shows the menu as the headless render does', async () => {
  await open();
  await screen.waitPicture(refs['menu.png'], 'menu');
  const box = await screen.box();
  assert.equal(box.scale, 2, 'the largest whole scale that fits 1300 x 1010');
  const style = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { w: c.width, h: c.height, rendering: getComputedStyle(c).imageRendering,
             cursor: getComputedStyle(c).cursor };
  });
  assert.deepEqual(style, { w: 640, h: 480, rendering: 'pixelated', cursor: 'none' });
  await waiting();
  assert.deepEqual(errors, []);
  // The waiting menu draws nothing and wakes for nothing.
  const counts = () => page.evaluate(() => [quarvellon.frames, quarvellon.waits]);
  const idle = await counts();
  await page.waitForTimeout(1500);
  assert.deepEqual(await counts(), idle);
  // The download reads the stored file under the stores' lock, then answers.
  await page.click('#download');
  await page.waitForFunction(() => document.getElementById('note').textContent !== '');
  assert.match(await page.textContent('#note'), /No high scores are stored yet/);

  const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.equal(await fullScreen(), 'stage');
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await screen.waitPicture(refs['menu.png'], 'menu after full screen');
});

// A four-hole game on the fixed clock won in its second row, the name typed
// with `keys`; back in the menu, the tables stored.
async function winGame(keys) {
  const hidden = hiddenRow(SECOND);
  assert.deepEqual(hidden, [6, 2, 7, 8]);
  await screen.click(...START_GAME);
  await screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], 'the board');

  const guess = [2, 6, 7, 1];
  await play(0, guess);
  await screen.waitPixels([0, 1, 2, 3].map(p => keyPeg(0, p)), keyPegs(hidden, guess), 'key pegs of row 0');
  await play(1, hidden);
  await screen.waitPixels([0, 1, 2, 3].map(j => [270 + 45 * j, 33]), hidden.map(c => PEG[c - 1]),
                          'the revealed row');
  await screen.waitPixels([0, 1, 2, 3].map(p => keyPeg(1, p)), Array(4).fill(BLACK), 'key pegs of row 1');

  await page.keyboard.press('Space');  // the pause ends, the name is asked
  await screen.waitPixels([[270, 33], [22, 460]], [BLACK, BLACK], 'the name entry');
  await waiting();
  for (const key of keys) {
    if ([...key].length === 1) await screen.typeKey(key);
    else await page.keyboard.press(key);
    await page.waitForTimeout(30);
  }
  await screen.waitPixels([[22, 460]], [BOARD], 'the menu after the name');
  await waiting();
}

test('a won four-hole game stores a name typed with Ä, kept across a reload', async () => {
  // Backspace takes the X back; Ctrl+Enter (a line feed) is kept out of names.
  await winGame(['Ä', 'X', 'Backspace', 'D', 'Control+Enter', 'A', 'Enter']);

  await screen.click(...VIEW_HIGHSCORES);
  await screen.waitPicture(refs['won-page1.png'], 'high-score page with the new name');
  assert.deepEqual(await download(), WON_FILE);

  await page.reload();
  await screen.waitPicture(refs['menu.png'], 'menu after the reload');
  await waiting();
  await screen.click(...VIEW_HIGHSCORES);
  await screen.waitPicture(refs['won-page1.png'], 'high-score page after the reload');
  assert.deepEqual(errors, []);
});

test('a damaged upload is refused and changes nothing; a whole file is taken', async () => {
  await page.reload();
  await waiting();
  for (const [what, bytes] of [
    ['cut short', WON_FILE.subarray(0, WON_FILE.length - 1)],
    ['a byte too many', Buffer.concat([WON_FILE, Buffer.from([0])])],
    ['a name without its newline', Buffer.from('X'.repeat(30))],
    ['4 KB of zeros', Buffer.alloc(4096)],
    ['a zero byte in a name', Buffer.concat([record('A\0B', 1, 2), ...Array(19).fill(DEFAULT_RECORD)])],
  ]) {
    await upload('vornhigh.kvx', bytes);
    await page.waitForFunction(() => /not a high-score file/.test(document.getElementById('note').textContent));
    assert.match(await page.getAttribute('#note', 'class'), /error/, what);
    await page.evaluate(() => { document.getElementById('note').textContent = ''; });
  }
  assert.deepEqual(await download(), WON_FILE);
  await screen.fastClick(...VIEW_HIGHSCORES);  // latched as in the window
  await screen.waitPicture(refs['won-page1.png'], 'high-score page after the refused uploads');
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  await screen.waitPixels([[22, 460]], [BOARD], 'the menu');

  const other = OTHER_FILE;
  await upload('vornhigh.kvx', other);
  await page.waitForFunction(() => /uploaded/.test(document.getElementById('note').textContent));
  assert.deepEqual(await download(), other);
  const shots = renderHeadless(HIGHSCORES_SCRIPT, { 'vornhigh.kvx': other });
  await screen.click(...VIEW_HIGHSCORES);
  await screen.waitPicture(shots['page1.png'], 'high-score page of the uploaded file');
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  await screen.waitPixels([[22, 460]], [BOARD], 'the menu');
  // Row counts and times of the whole 16-bit range, as the desktop game loads them.
  const full = Buffer.concat(Array.from({ length: 20 }, (_, i) =>
    record(i % 2 ? '' : 'R'.repeat(20), [-32768, -1, 0, 1000, 32767][i % 5], [32767, -32768, -5, 0][i % 4])));
  await page.evaluate(() => { document.getElementById('note').textContent = ''; });
  await upload('vornhigh.kvx', full);
  await page.waitForFunction(() => /uploaded/.test(document.getElementById('note').textContent));
  assert.deepEqual(await download(), full);
  await page.evaluate(() => { document.getElementById('note').textContent = ''; });
  await upload('vornhigh.kvx', WON_FILE);
  await page.waitForFunction(() => /uploaded/.test(document.getElementById('note').textContent));
  await waiting();
  assert.deepEqual(errors, []);
});

test('EXIT AND SAVE HIGHSCORES ends the page; the table outlives the browser', async () => {
  await screen.click(...EXIT_AND_SAVE);
  await page.waitForFunction(() => quarvellon.ended);
  assert.equal(await page.evaluate(() => quarvellon.code), 0);
  assert.match(await page.textContent('#ended-text'), /The game has ended\. Your high scores are saved\./);
  assert.deepEqual(await download(), WON_FILE);
  await page.click('#again');
  await screen.waitPicture(refs['menu.png'], 'menu after starting again');
  await close();

  await open();
  await screen.waitPicture(refs['menu.png'], 'menu after the relaunch');
  assert.deepEqual(await download(), WON_FILE);
  await screen.click(...VIEW_HIGHSCORES);
  await screen.waitPicture(refs['won-page1.png'], 'high-score page after the relaunch');
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  await screen.waitPixels([[22, 460]], [BOARD], 'the menu');
  assert.deepEqual(errors, []);
});

test('a save in one tab keeps what another tab stored', async () => {
  const other = await context.newPage();
  await other.goto(server.url);
  await other.waitForFunction(() => window.quarvellon && quarvellon.waiting);
  await other.setInputFiles('#upload-file', { name: 'vornhigh.kvx', mimeType: 'application/octet-stream',
                                              buffer: OTHER_FILE });
  await other.waitForFunction(() => /uploaded/.test(document.getElementById('note').textContent));
  await other.close();
  // This tab's tables still hold the first name; the save ranks the new one
  // into the file as the other tab left it.
  await winGame(['Z', 'E', 'D', 'Enter']);
  assert.deepEqual(await download(),
                   Buffer.concat([record('ZED', 2, 0), record('DESKTOP', 3, 41), ...Array(18).fill(DEFAULT_RECORD)]));
});

test('a save that fails is named on the page', async () => {
  // The stored file turned read-only: the game starts from the default
  // tables and cannot replace the file at the end.
  await page.evaluate(bytes => new Promise((resolve, reject) => {
    const open = indexedDB.open('/scores');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100444, contents: new Uint8Array(bytes) },
                                      '/scores/vornhigh.kvx');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [...WON_FILE]);
  await page.reload();
  await screen.waitPicture(refs['menu.png'], 'menu');
  await waiting();
  await screen.click(...EXIT_AND_SAVE);
  await page.waitForFunction(() => quarvellon.ended);
  assert.equal(await page.evaluate(() => quarvellon.code), 1);
  assert.match(await page.textContent('#ended-text'), /the high scores could not be saved/);
  assert.deepEqual(await download(), WON_FILE);
});
