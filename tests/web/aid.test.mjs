// The colour-vision aid in the page: the check box and F9 switch it, the
// choice outlives a reload, and the twelve pegs of the six-hole colour
// column, read from the canvas, are told apart under the dichromat
// simulations and in grey only with the marks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './server.mjs';
import { Screen, WEB_ROOT, dacRgb, launch, renderHeadless, watchErrors } from './support.mjs';

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
const VIEWS = {
  protanopia: [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
  deuteranopia: [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
  tritanopia: [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
  greyscale: null,
};
const decode = c => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
const labF = t => (t > (6 / 29) ** 3 ? Math.cbrt(t) : t / (3 * (6 / 29) ** 2) + 4 / 29);
function lab([r, g, b]) {
  const x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
  const y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
  const fx = labF(x / 0.95047), fy = labF(y), fz = labF(z / 1.08883);
  return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)];
}
// CIELAB of an 8-bit RGB pixel as a viewer of `view` sees it.
function seen(rgb, view) {
  const lin = rgb.map(c => decode(c / 255));
  const m = VIEWS[view];
  if (!m) {
    const y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    return lab([y, y, y]);
  }
  return lab(m.map(row => Math.min(1, Math.max(0, row[0] * lin[0] + row[1] * lin[1] + row[2] * lin[2]))));
}
const deltaE = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);

// The colour column of the six-hole board: centres, and the disc inside
// the ring at radius 15.
const CENTRES = Array.from({ length: 12 }, (_, k) => [28 + 40 * Math.floor(k / 6), 158 + 41 * (k % 6)]);
const DISC = [];
for (let dy = -13; dy <= 13; dy++)
  for (let dx = -13; dx <= 13; dx++) if (dx * dx + dy * dy <= 169) DISC.push([dx, dy]);

// The pairs that fewer than 20 disc pixels tell apart by a distance of at
// least 20, in any view, from a 640 x 480 RGB buffer.
function lookAlike(rgb) {
  const px = (x, y) => { const i = 3 * (y * 640 + x); return [rgb[i], rgb[i + 1], rgb[i + 2]]; };
  const found = [];
  for (const view of Object.keys(VIEWS)) {
    const cache = new Map();
    const labAt = (x, y) => {
      const p = px(x, y), key = p.join();
      if (!cache.has(key)) cache.set(key, seen(p, view));
      return cache.get(key);
    };
    for (let i = 0; i < 12; i++)
      for (let j = i + 1; j < 12; j++) {
        let apart = 0;
        for (const [dx, dy] of DISC)
          if (deltaE(labAt(CENTRES[i][0] + dx, CENTRES[i][1] + dy),
                     labAt(CENTRES[j][0] + dx, CENTRES[j][1] + dy)) >= 20) apart++;
        if (apart < 20) found.push(`${view}: ${i + 1} and ${j + 1} (${apart})`);
      }
  }
  return found;
}

// The column's pixels (x 0..99, y 130..399) of a 640 x 480 RGB buffer.
function column(rgb) {
  const out = [];
  for (let y = 130; y < 400; y++) out.push(rgb.subarray(3 * (y * 640), 3 * (y * 640 + 100)).toString('hex'));
  return out;
}

const LEVEL = [320, 195], START_GAME = [320, 293];
const SIX_HOLES = `wait 200\nclick ${LEVEL.join(' ')}\nwait 300\nclick ${START_GAME.join(' ')}\nwait 500\nsnapshot board.png\n`;

let server, profile, context, page, screen, errors, refs;

async function open() {
  context = await launch(profile);
  page = context.pages()[0] || await context.newPage();
  errors = watchErrors(page);
  await page.goto(server.url);
  screen = new Screen(page);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
}
async function sixHoleBoard() {
  await screen.click(...LEVEL);
  await page.waitForTimeout(200);
  await screen.click(...START_GAME);
  await screen.waitPixels([[249, 445], [170, 60]], [0x000000, dacRgb(30, 0, 0)], 'the six-hole board');
  await page.waitForFunction(() => quarvellon.waiting);
}
async function columnShows(want, what) {
  const end = Date.now() + 10000;
  for (;;) {
    const got = column(await screen.rgb());
    if (got.every((line, i) => line === want[i])) return;
    if (Date.now() > end) assert.fail(`${what}: the column differs from the headless render`);
    await page.waitForTimeout(50);
  }
}
const checked = () => page.evaluate(() => document.getElementById('symbols').checked);
const stored = () => page.evaluate(() => localStorage.getItem('quarvellon-symbols'));

before(async () => {
  assert.ok(WEB_ROOT && fs.existsSync(path.join(WEB_ROOT, 'index.html')), 'the browser build is missing');
  refs = {
    plain: column(renderHeadless(SIX_HOLES)['board.png']),
    marked: column(renderHeadless('symbols\n' + SIX_HOLES)['board.png']),
  };
  server = await serve(WEB_ROOT);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-aid-'));
});

after(async () => {
  if (context) await context.close().catch(() => {});
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

test('the marks tell every pair of colours apart in every view; without them some look alike', async () => {
  await open();
  assert.equal(await checked(), false, 'off by default');
  await sixHoleBoard();
  await columnShows(refs.plain, 'without the marks');
  assert.notDeepEqual(lookAlike(await screen.rgb()), []);

  await page.check('#symbols');
  await columnShows(refs.marked, 'the box checked');
  assert.deepEqual(lookAlike(await screen.rgb()), []);
  assert.equal(await stored(), '1');
  assert.equal(await page.evaluate(() => document.activeElement.id), '', 'the box gives the keyboard back');

  await page.keyboard.press('F9');
  await columnShows(refs.plain, 'F9 switched it off');
  assert.equal(await checked(), false);
  assert.equal(await stored(), '0');
  await page.keyboard.press('F9');
  await columnShows(refs.marked, 'F9 switched it on');
  assert.equal(await checked(), true);
  assert.deepEqual(errors, []);
  await context.close();
  context = null;
});

test('the choice outlives the browser', async () => {
  await open();
  assert.equal(await checked(), true);
  await sixHoleBoard();
  await columnShows(refs.marked, 'after a relaunch');
  assert.deepEqual(errors, []);
});
