// The page on phones, tablets and desktops: the picture fitted to each
// window, touch play and a name typed through an on-screen keyboard's text
// field, full screen where it is missing, offline play and installability,
// the tables kept when a tab goes or the storage is full or two tabs win at
// once, and the page's buttons reached by Tab.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './server.mjs';
import { BLACK, BOARD, DEFAULT_RECORD, SECOND, SOURCE_DIR, START_GAME, Screen, VIEW_HIGHSCORES, WEB_ROOT,
         launch, launchBrowser, record, renderHeadless, watchErrors, winToName } from './support.mjs';

let server, browser, menu;

before(async () => {
  menu = renderHeadless('wait 500\nsnapshot menu.png\n')['menu.png'];
  server = await serve(WEB_ROOT);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A fresh context (its own storage) and a page of the game in it, the clock
// fixed so that the hidden row is known.
async function open(options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.clock.setFixedTime(SECOND * 1000);
  await page.goto(server.url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
  return { context, page, errors, screen: new Screen(page) };
}
async function waiting(page) {
  await page.waitForFunction(() => quarvellon.waiting);
}
async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return fs.readFileSync(await file.path());
}
const table = (...names) => Buffer.concat([...names.map(n => record(n, 2, 0)),
                                           ...Array(20 - names.length).fill(DEFAULT_RECORD)]);

// Fingers on the screen through CDP touch events, in screen pixels.
class Touch {
  constructor(page, screen) { this.page = page; this.screen = screen; }
  async send(type, x, y) {
    this.cdp ??= await this.page.context().newCDPSession(this.page);
    const points = type === 'touchEnd' ? [] : [{ x: (await this.screen.at(x, y))[0], y: (await this.screen.at(x, y))[1] }];
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
  async tap(x, y) {
    await this.send('touchStart', x, y);
    await this.page.waitForTimeout(30);
    await this.send('touchEnd');
    await this.page.waitForTimeout(30);
  }
  async drag([x0, y0], [x1, y1]) {
    await this.send('touchStart', x0, y0);
    await this.page.waitForTimeout(30);
    for (let i = 1; i <= 4; i++) {
      await this.send('touchMove', Math.round(x0 + (x1 - x0) * i / 4), Math.round(y0 + (y1 - y0) * i / 4));
      await this.page.waitForTimeout(20);
    }
    await this.send('touchEnd');
    await this.page.waitForTimeout(30);
  }
}
// The mouse, with the same two gestures.
class Mouse {
  constructor(page, screen) { this.page = page; this.screen = screen; }
  async tap(x, y) { await this.screen.click(x, y); }
  async drag([x0, y0], [x1, y1]) {
    await this.screen.move(x0, y0);
    await this.page.mouse.down();
    await this.page.waitForTimeout(30);
    await this.screen.move(x1, y1, 4);
    await this.page.waitForTimeout(30);
    await this.page.mouse.up();
    await this.page.waitForTimeout(30);
  }
}

async function key(page, name, code) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: name, code: name, windowsVirtualKeyCode: code,
                                             ...(name === 'Enter' ? { text: '\r' } : {}) });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: name, code: name, windowsVirtualKeyCode: code });
  await cdp.detach();
}

const VIEWPORTS = [
  ['phone portrait', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
  ['phone landscape', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
  ['phone at ratio 1', { viewport: { width: 360, height: 640 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true }],
  ['tablet', { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true }],
  ['desktop', { viewport: { width: 1920, height: 955 }, deviceScaleFactor: 1 }],
  ['laptop at 125 %', { viewport: { width: 1536, height: 730 }, deviceScaleFactor: 1.25 }],
  ['small window', { viewport: { width: 600, height: 420 }, deviceScaleFactor: 1 }],
];

test('the picture fills each window: inside the stage, at least 85 % of the largest fit, pointer exact at the corners', async () => {
  for (const [what, options] of VIEWPORTS) {
    const { context, page, screen, errors } = await open(options);
    await page.evaluate(() => {
      window.shifted = 0;
      new PerformanceObserver(list => { for (const e of list.getEntries()) window.shifted += e.value; })
        .observe({ type: 'layout-shift', buffered: true });
    });
    const got = await page.evaluate(() => {
      const s = document.getElementById('stage').getBoundingClientRect();
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return { s: [s.left, s.top, s.width, s.height], r: [r.left, r.top, r.width, r.height], ratio: devicePixelRatio,
               backing: [c.width, c.height], scrolls: document.scrollingElement.scrollHeight > innerHeight ||
               document.scrollingElement.scrollWidth > innerWidth };
    });
    const [sx, sy, sw, sh] = got.s, [rx, ry, rw, rh] = got.r;
    const eps = 0.01;
    assert.ok(rx >= sx - eps && ry >= sy - eps && rx + rw <= sx + sw + eps && ry + rh <= sy + sh + eps,
              `${what}: the picture ${got.r} inside the stage ${got.s}`);
    assert.ok(Math.abs(rw * 3 - rh * 4) < 0.05, `${what}: 4 : 3`);
    const fit = Math.min(sw / 640, sh / 480);
    assert.ok(rw / 640 >= 0.85 * fit - 1e-6, `${what}: ${rw} px wide, the largest fit ${640 * fit}`);
    const device = rw * got.ratio / 640;
    // Layout rounds to 1/64 px.
    if (Math.abs(device - Math.round(device)) > 0.005) assert.ok(Math.floor(fit * got.ratio) < 0.85 * fit * got.ratio,
                                                                `${what}: a whole factor was at hand`);
    assert.ok(Math.abs((rx - sx) - (sx + sw - rx - rw)) <= 1 && Math.abs((ry - sy) - (sy + sh - ry - rh)) <= 1,
              `${what}: centred`);
    assert.deepEqual(got.backing, [640, 480], what);
    assert.equal(got.scrolls, false, `${what}: no scrolling`);
    await screen.waitPicture(menu, `${what}: the menu`);
    for (const [x, y] of [[0, 0], [639, 479], [0, 479], [639, 0]]) {
      await screen.move(x, y);
      assert.deepEqual(await page.evaluate(() => quarvellon.pointer), [x, y], `${what}: corner ${x}, ${y}`);
    }
    assert.equal(await page.evaluate(() => window.shifted), 0, `${what}: layout shift`);
    assert.deepEqual(errors, [], what);
    await context.close();
  }
});

test('on a touch tablet a finger plays a won game and types the name through the text field', async () => {
  const game = await open(VIEWPORTS[3][1]);
  const { page } = game;
  await winToName(game, new Touch(page, game.screen));
  const field = await page.evaluate(() => {
    const f = document.activeElement;
    return { id: f.id, hint: f.getAttribute('enterkeyhint'), correct: f.getAttribute('autocorrect'),
             capital: f.getAttribute('autocapitalize'), spell: f.spellcheck };
  });
  assert.deepEqual(field, { id: 'type', hint: 'done', correct: 'off', capital: 'off', spell: false });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.insertText', { text: 'Ä' });
  // A word composed, then committed.
  await cdp.send('Input.imeSetComposition', { text: 'D', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.imeSetComposition', { text: 'DX', selectionStart: 2, selectionEnd: 2 });
  await cdp.send('Input.insertText', { text: 'DX' });
  // The on-screen keyboard's Backspace edits the field.
  await page.evaluate(() => document.execCommand('delete'));
  await cdp.send('Input.insertText', { text: 'A' });
  await page.waitForTimeout(50);
  await key(page, 'Enter', 13);
  await page.waitForFunction(() => !quarvellon.entering);
  await game.screen.waitPixels([[22, 460]], [BOARD], 'the menu after the name');
  await waiting(page);
  assert.deepEqual(await download(page), table('\x8eDA'));
  // The live region told each change.
  assert.deepEqual(await page.evaluate(() => quarvellon.said), [
    'A new game: 4 holes, 8 colours.', 'Row scored: 1 black and 2 white key pegs.',
    'Row scored: all pegs right. You have broken the code!', 'Type your name for the high scores, then Enter.',
    'The high scores are stored.']);
  assert.equal(await page.textContent('#said'), 'The high scores are stored.');
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('a tap counts once: the compatibility mouse events after it press nothing', async () => {
  const game = await open(VIEWPORTS[0][1]);
  const { page } = game;
  await page.evaluate(() => {
    window.presses = 0;
    document.getElementById('stage').addEventListener('pointerdown', () => window.presses++);
    document.getElementById('stage').addEventListener('mousedown', () => window.presses += 100);
  });
  await new Touch(page, game.screen).tap(...VIEW_HIGHSCORES);
  // The tables show; one more tap turns the page, a second one is the menu.
  await game.screen.waitPixels([[22, 460]], [BLACK], 'the high scores');
  assert.equal(await page.evaluate(() => window.presses % 100), 1);
  await game.context.close();
});

test('without the Fullscreen API (or with one that throws) the button, F11 and Alt+Enter leave the game running', async () => {
  for (const [what, script] of [
    ['missing', () => {
      delete Element.prototype.requestFullscreen;
      delete Document.prototype.exitFullscreen;
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
    }],
    ['throwing', () => {
      Element.prototype.requestFullscreen = () => { throw new TypeError('not here'); };
    }],
  ]) {
    const context = await browser.newContext({ viewport: { width: 1300, height: 1010 } });
    await context.addInitScript(script);
    const page = await context.newPage();
    const errors = watchErrors(page);
    await page.goto(server.url);
    await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
    const screen = new Screen(page);
    const hidden = await page.evaluate(() => document.getElementById('fullscreen').hidden);
    assert.equal(hidden, what === 'missing', what);
    if (!hidden) await page.click('#fullscreen');
    await page.keyboard.press('Alt+Enter');
    await page.keyboard.press('F11');
    await page.waitForTimeout(100);
    await screen.click(...VIEW_HIGHSCORES);
    await screen.waitPixels([[22, 460]], [BLACK], `${what}: the high scores`);
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await screen.waitPixels([[22, 460]], [BOARD], `${what}: the menu`);
    assert.equal(await page.evaluate(() => quarvellon.ended), false);
    if (what === 'throwing') assert.match(await page.textContent('#note'), /not here/);
    assert.deepEqual(errors, [], what);
    await context.close();
  }
});

test('installable, and played offline after one visit', async () => {
  // Installing needs a profile of its own, not an incognito one.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-install-'));
  const context = await launch(profile);
  const page = context.pages()[0] || await context.newPage();
  const screen = new Screen(page);
  await page.clock.setFixedTime(SECOND * 1000);
  await page.goto(server.url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
  const cdp = await context.newCDPSession(page);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const manifest = await (await page.request.get(server.url + 'manifest.webmanifest')).json();
  assert.deepEqual(manifest.icons.map(i => [i.sizes, i.purpose]),
                   [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]);
  // The server sends the compressed copies; the page revalidated, the
  // build's files kept.
  const build = await page.evaluate(() => document.documentElement.dataset.build);
  for (const [file, keep] of [['', 'no-cache'], [`quarvellon.wasm?v=${build}`, 'public, max-age=31536000, immutable'],
                              [`quarvellon.js?v=${build}`, 'public, max-age=31536000, immutable']]) {
    const response = await page.request.get(server.url + file, { headers: { 'Accept-Encoding': 'br, gzip' } });
    assert.equal(response.headers()['content-encoding'], 'br', file);
    assert.equal(response.headers()['cache-control'], keep, file);
  }
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.reload();
  await screen.waitPicture(menu, 'the menu offline');
  await waiting(page);
  await screen.click(...START_GAME);
  await screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], 'the board offline');
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
});

// The files the server hands out, and a later build of them: the same
// program, its page changed, named anew by the release step.
const SERVED = /^(index\.html|sw\.js|manifest\.webmanifest|icon-[a-z0-9-]+\.png|quarvellon\.(js|wasm|data))(\.br|\.gz)?$/;
function laterBuild(root) {
  const source = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-source-'));
  try {
    fs.cpSync(path.join(SOURCE_DIR, 'web'), path.join(source, 'web'), { recursive: true });
    fs.appendFileSync(path.join(source, 'web', 'index.html'), '<!-- a later build -->\n');
    execFileSync('node', [path.join(SOURCE_DIR, 'tools', 'web_release.mjs'), source, root], { stdio: 'pipe' });
  } finally {
    fs.rmSync(source, { recursive: true, force: true });
  }
}

test('right after an update a reload without a network plays the new build; the old one is kept while a tab runs it', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-site-'));
  for (const name of fs.readdirSync(WEB_ROOT))
    if (SERVED.test(name)) fs.copyFileSync(path.join(WEB_ROOT, name), path.join(root, name));
  const site = await serve(root);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-update-'));
  const context = await launch(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = watchErrors(page);
    const screen = new Screen(page);
    const build = () => page.evaluate(() => document.documentElement.dataset.build);
    // The caches of builds.
    const kept = () => page.evaluate(() => caches.keys().then(names => names.filter(n => /^quarvellon-[0-9a-f]+$/.test(n))));
    const started = p => p.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
    await page.clock.setFixedTime(SECOND * 1000);
    await page.goto(site.url);
    await started(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const old = await build();
    // The service workers' versions as the browser reports them.
    const versions = new Map();
    let changed = () => {};
    const cdp = await context.newCDPSession(page);
    cdp.on('ServiceWorker.workerVersionUpdated', ({ versions: list }) => {
      for (const v of list) versions.set(v.versionId, v.status);
      changed();
    });
    await cdp.send('ServiceWorker.enable');
    const activated = () => [...versions].filter(([, status]) => status === 'activated').map(([id]) => id);
    const until = test => new Promise(resolve => {
      changed = () => { if (test()) resolve(); };
      changed();
    });
    await until(() => activated().length > 0);
    const oldWorker = activated()[0];
    const other = await context.newPage();
    await other.goto(site.url);
    await started(other);

    laterBuild(root);
    await page.bringToFront();
    await page.reload();
    await started(page);
    const fresh = await build();
    assert.notEqual(fresh, old, 'the page runs the new build');
    await context.setOffline(true);
    await page.reload();
    assert.equal(await build(), fresh, 'offline at once, the build last loaded');
    await screen.waitPicture(menu, 'the menu offline');
    await started(page);
    await screen.click(...START_GAME);
    await screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], 'the board offline');
    // Back online, the new build's worker takes the page over; the other
    // tab still runs the old build, whose files stay until it goes.
    await context.setOffline(false);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
    await until(() => activated().some(id => id !== oldWorker));
    assert.deepEqual((await kept()).sort(), [`quarvellon-${old}`, `quarvellon-${fresh}`].sort());
    await other.close();
    // Until the closed tab's lock is gone, then until the next load the new
    // build's worker answers has removed the old cache.
    await page.evaluate(async lock => {
      while ((await navigator.locks.query()).held.some(l => l.name === lock))
        await new Promise(resolve => setTimeout(resolve, 20));
    }, `quarvellon-build-${old}`);
    await page.reload();
    await started(page);
    await page.evaluate(async name => {
      while ((await caches.keys()).includes(name)) await new Promise(resolve => setTimeout(resolve, 20));
    }, `quarvellon-${old}`);
    assert.deepEqual(await kept(), [`quarvellon-${fresh}`]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    site.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test('a tab closed during name entry keeps the name typed so far', async () => {
  const game = await open({ viewport: { width: 1300, height: 1010 } });
  await winToName(game, new Mouse(game.page, game.screen));
  await game.screen.typeKey('Q');
  await game.screen.typeKey('V');
  await game.page.waitForTimeout(50);
  await game.page.close({ runBeforeUnload: true });
  const page = await game.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting);
  assert.deepEqual(await download(page), table('QV'));
  await game.context.close();
});

test('a store the browser aborts (a full quota) is named on the page, and the game goes on', async () => {
  const game = await open({ viewport: { width: 1300, height: 1010 } });
  const { page, screen } = game;
  await winToName(game, new Mouse(page, screen));
  // Every write transaction of the page aborts at its commit, as a full
  // quota makes it.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      this.transaction.abort();
      return request;
    };
  });
  await screen.typeKey('F');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /could not be kept/.test(document.getElementById('note').textContent));
  assert.match(await page.textContent('#note'), /Download high scores/);
  await screen.waitPixels([[22, 460]], [BOARD], 'the menu');
  await waiting(page);
  assert.deepEqual(await download(page), table('F'));
  await screen.click(...VIEW_HIGHSCORES);
  await screen.waitPixels([[22, 460]], [BLACK], 'the high scores');
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('two tabs winning at once keep both wins, and each tab downloads both', async () => {
  const first = await open({ viewport: { width: 1300, height: 1010 } });
  const page = await first.context.newPage();
  await page.clock.setFixedTime(SECOND * 1000);
  await page.goto(server.url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
  const second = { page, screen: new Screen(page) };
  // A tab behind another gets its input only at the browser's once-a-second
  // wake-ups of background tabs: each tab plays in front.
  await first.page.bringToFront();
  await winToName(first, new Mouse(first.page, first.screen));
  await first.screen.typeKey('A');
  await second.page.bringToFront();
  await winToName(second, new Mouse(second.page, second.screen));
  await second.screen.typeKey('B');
  for (const g of [first, second]) await g.page.waitForFunction(() => quarvellon.settled());
  await Promise.all([first.page.keyboard.press('Enter'), second.page.keyboard.press('Enter')]);
  const stored = 'The high scores are stored.';
  for (const g of [first, second]) {
    await g.page.bringToFront();
    await g.screen.waitPixels([[22, 460]], [BOARD], 'the menu');
    await waiting(g.page);
    await g.page.waitForFunction(text => quarvellon.said.includes(text), stored);
  }
  const both = got => got.equals(table('A', 'B')) || got.equals(table('B', 'A'));
  // Each tab's download right after is the file as stored, the other tab's
  // win in it.
  for (const [what, g] of [['first', first], ['second', second]]) {
    await g.page.bringToFront();
    const got = await download(g.page);
    assert.ok(both(got), `${what} tab: both names: ${got.toString('latin1', 0, 30)}`);
  }
  // What the browser keeps, as a new tab reads it.
  const third = await first.context.newPage();
  await third.goto(server.url);
  await third.waitForFunction(() => window.quarvellon && quarvellon.waiting);
  const got = await download(third);
  assert.ok(both(got), `both names: ${got.toString('latin1', 0, 30)}`);
  await first.context.close();
});

test('Tab leaves the canvas for the page buttons; the game keys stay with the canvas', async () => {
  const { context, page, screen } = await open({ viewport: { width: 1300, height: 1010 } });
  assert.match(await page.getAttribute('#screen', 'aria-label'), /Quarvellon/);
  await page.focus('#screen');
  const order = [];
  for (let i = 0; i < 4; i++) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(order, ['fullscreen', 'download', 'upload', 'how']);
  await page.keyboard.press('Enter');  // How to play
  assert.equal(await page.isVisible('#help'), true);
  await page.click('#help-close');
  assert.equal(await page.isVisible('#help'), false);
  await screen.click(...VIEW_HIGHSCORES);
  await screen.waitPixels([[22, 460]], [BLACK], 'the high scores');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  await screen.waitPixels([[22, 460]], [BOARD], 'the menu');
  await context.close();
});

test('an upload during name entry waits until the name is stored, then replaces the tables', async () => {
  const game = await open({ viewport: { width: 1300, height: 1010 } });
  const { page, screen } = game;
  await winToName(game, new Mouse(page, screen));
  await screen.typeKey('U');
  const other = Buffer.concat([record('DESKTOP', 3, 41), ...Array(19).fill(DEFAULT_RECORD)]);
  await page.setInputFiles('#upload-file', { name: 'vornhigh.kvx', mimeType: 'application/octet-stream', buffer: other });
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => quarvellon.entering), true);
  assert.doesNotMatch(await page.textContent('#note'), /uploaded/);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /uploaded/.test(document.getElementById('note').textContent));
  const said = await page.evaluate(() => quarvellon.said);
  assert.equal(said[said.length - 1], 'The high scores are stored.');
  assert.ok(said.filter(s => s === 'The high scores are stored.').length >= 2, 'the name, then the upload');
  await waiting(page);
  assert.deepEqual(await download(page), other);
  await game.context.close();
});
