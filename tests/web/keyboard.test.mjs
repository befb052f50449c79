// Keyboard play in the page: the menu, a four-hole and a six-hole game won
// with keys alone on a fixed clock, the colour keys read by where they lie
// (a French layout here), and the name typed with the same keys as letters.
// The stored table is the one the same win by the mouse leaves.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './server.mjs';
import { DEFAULT_RECORD, Screen, WEB_ROOT, dacRgb, launch, record, watchErrors } from './support.mjs';

// 2030-01-01 12:00:00 UTC: the hidden rows of games started then.
const SECOND = Date.UTC(2030, 0, 1, 12, 0, 0) / 1000;
const BLACK = 0x000000, BOARD = dacRgb(30, 0, 0);
const PEG = [[63, 63, 63], [10, 10, 10], [61, 0, 0], [33, 23, 0], [5, 10, 60], [10, 60, 5],
             [63, 63, 0], [63, 27, 0]].map(c => dacRgb(...c));
// The digit row of a French keyboard: what each key types, by its place.
const FRENCH = [['&', 'Digit1'], ['é', 'Digit2'], ['"', 'Digit3'], ["'", 'Digit4'], ['(', 'Digit5'],
                ['-', 'Digit6'], ['è', 'Digit7'], ['_', 'Digit8'], ['ç', 'Digit9'], ['à', 'Digit0'],
                [')', 'Minus'], ['=', 'Equal']];

function hiddenRow(second, holes, colours) {
  let state = second & 0xFFFF;
  const row = [];
  for (let i = 0; i < holes; i++) {
    state = Number((BigInt(state) * 22695477n + 1n) & 0xFFFFFFFFn);
    row.push(Math.floor(((state >>> 16) & 0x7FFF) * colours / 32768) + 1);
  }
  return row;
}
const hole = (row, j) => [270 + 45 * j, 35 + 41 * (10 - row)];

let server;
const opened = [];

async function open() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-keys-'));
  const context = await launch(profile);
  const page = context.pages()[0] || await context.newPage();
  const s = { profile, context, page, errors: watchErrors(page), screen: new Screen(page) };
  opened.push(s);
  await page.clock.setFixedTime(SECOND * 1000);
  await page.goto(server.url);
  await waiting(page);
  return s;
}
async function waiting(page) {
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
}
async function press(page, ...keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.waitForTimeout(30);
  }
}
// The key of colour code k as a French keyboard sends it.
async function colourKey(s, k) {
  s.cdp ??= await s.page.context().newCDPSession(s.page);
  const [text, code] = FRENCH[k - 1];
  await s.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: text, code, text, unmodifiedText: text });
  await s.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: text, code });
  await s.page.waitForTimeout(30);
}
// The pause, then a name typed with keys keyboard play uses in a game; back
// in the menu, the table as the page downloads it.
async function leave(s) {
  await press(s.page, 'Space');
  await s.screen.waitPixels([[210, 60], [22, 460]], [BLACK, BLACK], 'the name entry');
  await waiting(s.page);
  for (const ch of ['G', 'C']) await s.screen.typeKey(ch);
  await press(s.page, 'Digit1', 'Minus', 'Equal', 'ArrowUp', 'Enter');
  await s.screen.waitPixels([[22, 460]], [BOARD], 'the menu after the name');
  await waiting(s.page);
  const [file] = await Promise.all([s.page.waitForEvent('download'), s.page.click('#download')]);
  return fs.readFileSync(await file.path());
}
const NAME = 'GC1-=';

before(async () => {
  assert.ok(WEB_ROOT && fs.existsSync(path.join(WEB_ROOT, 'index.html')), 'the browser build is missing');
  server = await serve(WEB_ROOT);
});

after(async () => {
  for (const s of opened) {
    await s.context.close().catch(() => {});
    fs.rmSync(s.profile, { recursive: true, force: true });
  }
  if (server) server.close();
});

test('a four-hole game won with keys is stored as the same win by the mouse', async () => {
  const hidden = hiddenRow(SECOND, 4, 8);
  const revealed = [0, 1, 2, 3].map(j => [270 + 45 * j, 33]);

  const keys = await open();
  // Up from wherever the arrow is reaches the difficulty line; two down is
  // START GAME.
  await press(keys.page, 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'Enter');
  await keys.screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], 'the board');
  await waiting(keys.page);
  for (const k of hidden) await colourKey(keys, k);
  // Read left of each centre: the arrow stands on the last hole filled.
  await keys.screen.waitPixels([0, 1, 2, 3].map(j => [hole(0, j)[0] - 6, hole(0, j)[1]]),
                               hidden.map(c => PEG[c - 1]), 'the pegs placed by keys');
  await press(keys.page, 'KeyG');
  await keys.screen.waitPixels(revealed, hidden.map(c => PEG[c - 1]), 'the revealed row');
  const byKeys = await leave(keys);

  const mouse = await open();
  await mouse.screen.click(320, 293);
  await mouse.screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], 'the board');
  for (let j = 0; j < 4; j++) {
    const [x, y] = hole(0, j);
    await mouse.screen.move(28, 117 + 41 * (hidden[j] - 1));
    await mouse.page.mouse.down();
    await mouse.page.waitForTimeout(30);
    await mouse.screen.move(x - 18, y - 18, 4);
    await mouse.page.waitForTimeout(30);
    await mouse.page.mouse.up();
    await mouse.page.waitForTimeout(30);
  }
  await mouse.screen.click(585, 260);
  await mouse.screen.waitPixels(revealed, hidden.map(c => PEG[c - 1]), 'the revealed row');
  const byMouse = await leave(mouse);

  assert.deepEqual(byKeys, Buffer.concat([record(NAME, 1, 0), ...Array(19).fill(DEFAULT_RECORD)]));
  assert.deepEqual(byKeys, byMouse);
  assert.deepEqual(keys.errors, []);
  assert.deepEqual(mouse.errors, []);
});

test('a six-hole game won with keys, the colour keys up to equals', async () => {
  const hidden = hiddenRow(SECOND, 6, 12);
  const s = await open();
  // Up to the difficulty line (Tab belongs to the page); Space switches it;
  // two Downs reach START GAME.
  await press(s.page, 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'Space', 'ArrowDown', 'ArrowDown', 'Enter');
  await s.screen.waitPixels([[249, 445], [210, 60]], [BLACK, BOARD], 'the six-hole board');
  await waiting(s.page);
  for (const k of hidden) await colourKey(s, k);
  await press(s.page, 'KeyG');
  await s.screen.waitPixels([[235, 18]], [BOARD], 'the revealed row');
  const file = await leave(s);
  assert.deepEqual(file, Buffer.concat([...Array(10).fill(DEFAULT_RECORD), record(NAME, 1, 0),
                                        ...Array(9).fill(DEFAULT_RECORD)]));
  assert.deepEqual(s.errors, []);
});
