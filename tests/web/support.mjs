// Shared pieces of the browser suite: the headless reference pictures, the
// browser, and the canvas read and driven in screen coordinates.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

export const SOURCE_DIR = process.env.QV_SOURCE_DIR;
export const WEB_ROOT = process.env.QV_WEB_ROOT;
export const SCREENSHOT = process.env.QV_SCREENSHOT;
export const CHROMIUM = process.env.QV_CHROMIUM || '/usr/bin/chromium';

export const DEFAULT_RECORD = Buffer.concat([Buffer.from('MASTER-QERLO!\n'), word(99), word(962)]);

export function word(n) {
  const b = Buffer.alloc(2);
  b.writeInt16LE(n);
  return b;
}

export function record(name, rows, time) {
  return Buffer.concat([Buffer.from(name, 'latin1'), Buffer.from('\n'), word(rows), word(time)]);
}

// An 8-bit RGB PNG as { width, height, rgb }.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < data.length) {
    const len = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= 3 ? rgb[y * stride + i - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + i] : 0;
      const c = i >= 3 && y > 0 ? rgb[(y - 1) * stride + i - 3] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + i] = v & 255;
    }
  }
  return { width, height, rgb };
}

// Plays a tools/screenshot script headless, with `files` in its folder;
// returns { snapshot name: RGB buffer of 640 x 480 }.
export function renderHeadless(script, files = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-shot-'));
  try {
    fs.copyFileSync(path.join(SOURCE_DIR, 'BOLD.CHR'), path.join(work, 'BOLD.CHR'));
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(work, name), bytes);
    fs.writeFileSync(path.join(work, 'script'), script);
    execFileSync(SCREENSHOT, ['script', 'out'], { cwd: work, timeout: 60000, stdio: 'pipe' });
    const shots = {};
    for (const name of fs.readdirSync(path.join(work, 'out')))
      shots[name] = readPng(path.join(work, 'out', name)).rgb;
    return shots;
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

export const LAUNCH_ARGS = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                            '--disable-component-update', '--disable-sync'];

// A browser with its own profile folder, so that IndexedDB outlives a
// relaunch.
export async function launch(profile) {
  if (!fs.existsSync(CHROMIUM)) throw new Error(`no browser at ${CHROMIUM} (Debian package chromium)`);
  return chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, args: LAUNCH_ARGS, acceptDownloads: true,
    viewport: { width: 1300, height: 1010 },
  });
}

// A browser for contexts of their own (no profile folder).
export async function launchBrowser() {
  if (!fs.existsSync(CHROMIUM)) throw new Error(`no browser at ${CHROMIUM} (Debian package chromium)`);
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: LAUNCH_ARGS });
}

// Until the program in `page` has taken every input record and waits.
export async function settled(page) {
  await page.waitForFunction(() => quarvellon.settled());
}

// Console errors and page errors of `page`, collected.
export function watchErrors(page) {
  const errors = [];
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', e => errors.push(e.message));
  return errors;
}

// The game's screen in a page: reads and input in screen coordinates.
export class Screen {
  constructor(page) { this.page = page; }

  async box() {
    return this.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left, top: r.top, scale: r.width / 640 };
    });
  }
  async at(x, y) {
    const b = await this.box();
    return [b.left + (x + 0.5) * b.scale, b.top + (y + 0.5) * b.scale];
  }
  async move(x, y, steps = 1) {
    const [px, py] = await this.at(x, y);
    await this.page.mouse.move(px, py, { steps });
  }
  async click(x, y) {
    await this.move(x, y);
    await this.page.mouse.down();
    await this.page.waitForTimeout(30);
    await this.page.mouse.up();
    await this.page.waitForTimeout(30);
  }
  // A click whose press and release reach the page in one task, before the
  // program runs again: faster than any status read.
  async fastClick(x, y) {
    const [px, py] = await this.at(x, y);
    await this.page.evaluate(([px, py]) => {
      const canvas = document.getElementById('screen');
      const at = { clientX: px, clientY: py, bubbles: true, pointerId: 1, pointerType: 'mouse', isPrimary: true };
      canvas.dispatchEvent(new PointerEvent('pointermove', { ...at, button: -1 }));
      canvas.dispatchEvent(new PointerEvent('pointerdown', { ...at, button: 0, buttons: 1 }));
      canvas.dispatchEvent(new PointerEvent('pointerup', { ...at, button: 0, buttons: 0 }));
    }, [px, py]);
  }
  // A key that types `ch`, as a keyboard that has it sends it.
  async typeKey(ch) {
    this.cdp ??= await this.page.context().newCDPSession(this.page);
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
  }
  // The canvas as RGB, 640 x 480.
  async rgb() {
    const text = await this.page.evaluate(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
      const out = new Uint8Array(640 * 480 * 3);
      for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
        out[j] = d[i]; out[j + 1] = d[i + 1]; out[j + 2] = d[i + 2];
      }
      let bytes = '';
      for (let i = 0; i < out.length; i += 0x8000)
        bytes += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
      return btoa(bytes);
    });
    return Buffer.from(text, 'base64');
  }
  // Colours 0xRRGGBB at the given screen points.
  async pixels(points) {
    return this.page.evaluate(points => {
      const ctx = document.getElementById('screen').getContext('2d');
      return points.map(([x, y]) => {
        const d = ctx.getImageData(x, y, 1, 1).data;
        return (d[0] << 16) | (d[1] << 8) | d[2];
      });
    }, points);
  }
  // Waits until the points show the colours; throws with what they show.
  async waitPixels(points, want, what, timeout = 10000) {
    const end = Date.now() + timeout;
    let got;
    for (;;) {
      got = await this.pixels(points);
      if (got.every((c, i) => c === want[i])) return;
      if (Date.now() > end) break;
      await this.page.waitForTimeout(25);
    }
    const hex = a => a.map(c => c.toString(16).padStart(6, '0')).join(' ');
    throw new Error(`${what}: got ${hex(got)}, wanted ${hex(want)}`);
  }
  // Waits until the canvas equals `expected` (RGB), or only its pixels
  // inside `box` ([x0, y0, x1, y1], inclusive); throws naming the first
  // differing pixel.
  async waitPicture(expected, what, timeout = 10000, box = [0, 0, 639, 479]) {
    const end = Date.now() + timeout;
    const [x0, y0, x1, y1] = box;
    let first = -1;
    for (;;) {
      const got = await this.rgb();
      first = -1;
      for (let y = y0; y <= y1 && first < 0; y++)
        for (let i = 3 * (640 * y + x0); i < 3 * (640 * y + x1 + 1); i++) if (got[i] !== expected[i]) { first = i; break; }
      if (first < 0) return;
      if (Date.now() > end) {
        const p = Math.floor(first / 3);
        throw new Error(`${what}: the canvas differs from the headless picture first at ` +
                        `(${p % 640}, ${Math.floor(p / 640)})`);
      }
      await this.page.waitForTimeout(50);
    }
  }
}

export const dacRgb = (r, g, b) => {
  const s = v => Math.floor((v * 255 + 31) / 63);
  return (s(r) << 16) | (s(g) << 8) | s(b);
};

// The four-hole game on a fixed clock: its hidden row, board points and key pegs.
// 2030-01-01 12:00:00 UTC: the hidden row of a game started then.
export const SECOND = Date.UTC(2030, 0, 1, 12, 0, 0) / 1000;
export const BLACK = 0x000000, WHITE = 0xFFFFFF, BOARD = dacRgb(30, 0, 0);
// DAC colours of the eight pegs.
export const PEG = [[63, 63, 63], [10, 10, 10], [61, 0, 0], [33, 23, 0], [5, 10, 60], [10, 60, 5],
                    [63, 63, 0], [63, 27, 0]].map(c => dacRgb(...c));
export const VIEW_HIGHSCORES = [320, 245], START_GAME = [320, 293], EXIT_AND_SAVE = [320, 345];
export const GO = [585, 260];

export function hiddenRow(second) {
  let state = second & 0xFFFF;
  const row = [];
  for (let i = 0; i < 4; i++) {
    state = Number((BigInt(state) * 22695477n + 1n) & 0xFFFFFFFFn);
    row.push(Math.floor(((state >>> 16) & 0x7FFF) * 8 / 32768) + 1);
  }
  return row;
}
export const hole = (row, j) => [270 + 45 * j, 35 + 41 * (10 - row)];
export const keyPeg = (row, p) => [[218, 233][p % 2], 41 * (10 - row) + (p < 2 ? 42 : 28)];
export function keyPegs(hidden, guess) {
  const blacks = hidden.filter((h, i) => h === guess[i]).length;
  let common = 0;
  for (let c = 1; c <= 8; c++)
    common += Math.min(hidden.filter(h => h === c).length, guess.filter(g => g === c).length);
  return [...Array(blacks).fill(BLACK), ...Array(common - blacks).fill(WHITE),
          ...Array(4 - common).fill(BOARD)];
}

// A four-hole game won in its second row with `hand`, up to the name entry.
export async function winToName({ page, screen }, hand) {
  const hidden = hiddenRow(SECOND);
  await hand.tap(...START_GAME);
  await screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], 'the board');
  for (const [row, guess] of [[0, [2, 6, 7, 1]], [1, hidden]]) {
    // The dragged peg hangs 18 pixels below right of the point.
    for (let j = 0; j < 4; j++) {
      const [x, y] = hole(row, j);
      await hand.drag([28, 117 + 41 * (guess[j] - 1)], [x - 18, y - 18]);
    }
    await screen.waitPixels([0, 1, 2, 3].map(j => hole(row, j)), guess.map(c => PEG[c - 1]), `pegs of row ${row}`);
    await hand.tap(...GO);
  }
  await screen.waitPixels([0, 1, 2, 3].map(j => [270 + 45 * j, 33]), hidden.map(c => PEG[c - 1]), 'the revealed row');
  await hand.tap(320, 240);  // the pause ends, the name is asked
  await page.waitForFunction(() => quarvellon.entering && quarvellon.waiting);
}
