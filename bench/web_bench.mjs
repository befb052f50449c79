// Browser benchmarks (./web.sh --bench): the page's download size, its load
// to the first frame and its CPU while the menu waits, each beside a floor
// page that compiles the same WebAssembly and opens a database
// (bench/web_blank.html), measured in the same run and browser.
// Each figure with a target is judged pass or FAIL; the exit code is 1 if
// any misses its target.
//   node bench/web_bench.mjs BUILD_DIR [--idle SECONDS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../tests/web/server.mjs';
import { Screen, launch, launchBrowser } from '../tests/web/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] || path.join(here, '..', 'build-web'));
const idleAt = process.argv.indexOf('--idle');
const idleSeconds = idleAt > 0 ? Number(process.argv[idleAt + 1]) : 30;
const loads = 7;
// The page against the floor page, which compiles the same WebAssembly
// (see docs/benchmarks.md).
const loadTarget = 4.5;

// The build folder with the floor page beside it.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-bench-'));
for (const name of fs.readdirSync(root))
  if (/\.(html|js|wasm|data|webmanifest|png)(\.br|\.gz)?$/.test(name))
    fs.copyFileSync(path.join(root, name), path.join(work, name));
fs.copyFileSync(path.join(here, 'web_blank.html'), path.join(work, 'blank.html'));
const server = await serve(work);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-bench-profile-'));
const context = await launch(profile);

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = bytes => (bytes / 1024).toFixed(1) + ' KB';
let failed = 0;
// One line of the table; `ok` undefined for a figure without a target.
const row = (figure, value, floor, target, ok) => {
  const result = ok === null ? 'result' : ok === undefined ? '-' : ok ? 'pass' : 'FAIL';
  if (ok === false) failed++;
  console.log(`${figure.padEnd(40)} ${String(value).padStart(14)} ${String(floor).padStart(14)}   ` +
              `${target.padEnd(40)} ${result}`);
};
const all = shown => shown.n === shown.of;
const fraction = shown => `${shown.n} / ${shown.of}`;

// Milliseconds from navigation to the first frame, the least of `loads`
// fresh pages: the load of others on the machine only ever adds to a time.
async function firstFrame(url) {
  const times = [];
  for (let i = 0; i < loads; i++) {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.quarvellon && quarvellon.firstFrame !== null);
    times.push(await page.evaluate(() => quarvellon.firstFrame));
    await page.close();
  }
  return Math.min(...times);
}

// Bytes a first visit transfers (a fresh context: empty caches, no service
// worker), until the page waits, and the layout shift of that load.
async function firstLoad(url) {
  const browser = await launchBrowser();
  const fresh = await browser.newContext();
  const page = await fresh.newPage();
  const cdp = await fresh.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', e => { bytes += e.encodedDataLength; });
  await page.goto(url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.firstFrame !== null);
  await page.waitForTimeout(1000);
  const shift = await page.evaluate(() => new Promise(resolve => {
    let sum = 0;
    new PerformanceObserver(list => { for (const e of list.getEntries()) sum += e.value; })
      .observe({ type: 'layout-shift', buffered: true });
    setTimeout(() => resolve(sum), 100);
  }));
  await browser.close();
  return { bytes, shift };
}

// Over the idle time, in % of one core: the page's main thread busy
// (Performance.getMetrics TaskDuration), the renderer processes and the
// browser process (SystemInfo.getProcessInfo); and the program's waits
// that ended (each a wake-up) and the frames it drew.
async function idle(url) {
  const browserCdp = await context.browser().newBrowserCDPSession();
  const processes = async () => (await browserCdp.send('SystemInfo.getProcessInfo')).processInfo;
  const before = new Set((await processes()).map(p => p.id));
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.firstFrame !== null);
  // The renderer started for the page (all renderers when it took a spare
  // one); the load's background work (wasm tier-up, collection) done first.
  let mine = (await processes()).filter(p => p.type === 'renderer' && !before.has(p.id)).map(p => p.id);
  await page.waitForTimeout(5000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const sample = async () => {
    const info = await processes();
    const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
      .map(m => [m.name, m.value]));
    const cpu = pick => info.filter(pick).reduce((sum, p) => sum + p.cpuTime, 0);
    const renderer = mine.length ? p => mine.includes(p.id) : p => p.type === 'renderer';
    const waits = await page.evaluate(() => quarvellon.waits);
    const frames = await page.evaluate(() => quarvellon.frames);
    return { browser: cpu(p => p.type === 'browser'), renderers: cpu(renderer), task: metrics.TaskDuration,
             waits, frames };
  };
  const a = await sample();
  await page.waitForTimeout(idleSeconds * 1000);
  const b = await sample();
  await page.close();
  const pct = s => (100 * s / idleSeconds);
  return { task: pct(b.task - a.task), renderers: pct(b.renderers - a.renderers),
           browser: pct(b.browser - a.browser), wakes: b.waits - a.waits, frames: b.frames - a.frames };
}

// Pointer moves in the menu shown by the next animation frame: the arrow's
// white cell below its tip is read back from the canvas then.
async function moves(url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting);
  const screen = new Screen(page);
  let shown = 0;
  const n = 60;
  for (let i = 0; i < n; i++) {
    const x = 60 + i * 8, y = 405;
    await screen.move(x, y);
    const white = await page.evaluate(([x, y]) => new Promise(resolve => requestAnimationFrame(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(x + 1, y + 2, 1, 1).data;
      resolve(d[0] === 255 && d[1] === 255 && d[2] === 255);
    })), [x, y]);
    if (white) shown++;
    await page.waitForTimeout(20);
  }
  await page.close();
  return { n: shown, of: n };
}

// Pointer moves of a peg dragged in a four-hole game that a frame showed by
// the next animation frame.
async function dragMoves(url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting);
  const screen = new Screen(page);
  await screen.click(320, 293);  // START GAME
  await page.waitForFunction(() => quarvellon.waiting && quarvellon.frames > 1);
  await page.waitForTimeout(300);
  await screen.move(28, 117);
  await page.mouse.down();
  await page.waitForTimeout(100);
  let shown = 0;
  const n = 60;
  for (let i = 1; i <= n; i++) {
    const before = await page.evaluate(() => quarvellon.frames);
    await screen.move(28 + i * 6, 117 + i * 4);
    const after = await page.evaluate(() => new Promise(resolve =>
      requestAnimationFrame(() => resolve(quarvellon.frames))));
    if (after > before) shown++;
    await page.waitForTimeout(20);
  }
  await page.mouse.up();
  await page.close();
  return { n: shown, of: n };
}

try {
  const size = name => fs.statSync(path.join(work, name)).size;
  const code = size('quarvellon.wasm') + size('quarvellon.js');
  console.log(`Browser build, ${idleSeconds} s of waiting; floor: a page compiling the same WebAssembly and opening a database`);
  row('figure', 'page', 'floor page', 'target', null);
  row('wasm + JS (data file apart)', kb(code), kb(size('blank.html')), '<= 400 KB', code <= 400 * 1024);
  row('data file (BOLD.CHR, no target)', kb(size('quarvellon.data')), '-', '-', undefined);
  const gameFirst = await firstLoad(server.url), blankFirst = await firstLoad(server.url + 'blank.html');
  row('first visit: bytes transferred', kb(gameFirst.bytes), kb(blankFirst.bytes), '<= 100 KB',
      gameFirst.bytes <= 100 * 1024);
  row('first visit: layout shift', gameFirst.shift.toFixed(3), blankFirst.shift.toFixed(3), '0',
      gameFirst.shift === 0);
  const gameLoad = await firstFrame(server.url);
  const blankLoad = await firstFrame(server.url + 'blank.html');
  const load = gameLoad / blankLoad;
  row(`load to first frame (least of ${loads})`, gameLoad.toFixed(1) + ' ms', blankLoad.toFixed(1) + ' ms',
      `<= ${loadTarget} x the floor (${load.toFixed(2)} x)`, load <= loadTarget);
  const blank = await idle(server.url + 'blank.html');
  const game = await idle(server.url);
  const within = (figure, a, b) => row(figure, a.toFixed(3) + ' %', b.toFixed(3) + ' %',
    `within 0.2 % of a core (${(a - b).toFixed(3)})`, a - b <= 0.2);
  within('waiting menu: main thread busy', game.task, blank.task);
  within('waiting menu: page renderer CPU', game.renderers, blank.renderers);
  within('waiting menu: browser process CPU', game.browser, blank.browser);
  row('waiting menu: wake-ups by a timer', game.wakes, '-', '0', game.wakes === 0);
  row('waiting menu: frames drawn', game.frames, '-', '0', game.frames === 0);
  const pointer = await moves(server.url);
  row('menu: pointer moves shown by next frame', fraction(pointer), '-', 'all', all(pointer));
  const peg = await dragMoves(server.url);
  row('drag: peg moves shown by next frame', fraction(peg), '-', 'all', all(peg));
} finally {
  await context.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
