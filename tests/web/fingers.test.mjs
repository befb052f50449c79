// The page by real fingers and real keyboards: a thumb resting beside the
// picture, a word composed by an on-screen keyboard, a name field that holds
// only what the game keeps, a paste and the shortcuts around it, How to play
// as a dialog by keys and by touch, the focus ring and what a screen reader
// finds, and controls big enough to touch. Every step waits until the
// program has taken its input.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { serve } from './server.mjs';
import { BLACK, BOARD, DEFAULT_RECORD, GO, PEG, START_GAME, Screen, WEB_ROOT, hiddenRow, hole, launchBrowser,
         record, renderHeadless, settled, watchErrors, winToName, SECOND } from './support.mjs';

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const TABLET = { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true };
const DESKTOP = { viewport: { width: 1300, height: 1010 } };
// The name line of the name entry: the name and its cursor.
const NAME_LINE = [20, 80, 515, 108];
// The name typed in the composition test, as the headless program shows it
// after each step.
const COMPOSED = [['al', 'Al '], ['b', 'Al B'], ['bo', 'Al Bo'], ['bob', 'Al Bob']];

let server, browser, menu, named;

// The headless program wins a game in its first row, then types the names
// of COMPOSED: the name line after each.
function nameLines() {
  const second = 1000000000;  // the headless calendar at the start of a script
  const hidden = hiddenRow(second);
  const lines = ['wait 300', `click ${START_GAME.join(' ')}`, 'wait 300'];
  for (let j = 0; j < 4; j++) {
    const [x, y] = hole(0, j);
    lines.push(`drag 28 ${117 + 41 * (hidden[j] - 1)} ${x - 18} ${y - 18}`);
  }
  lines.push(`click ${GO.join(' ')}`, 'wait 1500', 'key space', 'wait 300');
  let typed = '';
  for (const [shot, name] of COMPOSED) {
    lines.push(`text "${name.slice(typed.length)}"`, `snapshot ${shot}.png`);
    typed = name;
  }
  return renderHeadless(lines.join('\n') + '\n');
}

before(async () => {
  assert.ok(WEB_ROOT && fs.existsSync(`${WEB_ROOT}/index.html`), 'the browser build is missing');
  menu = renderHeadless('wait 500\nsnapshot menu.png\n')['menu.png'];
  named = nameLines();
  server = await serve(WEB_ROOT);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function open(options) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.clock.setFixedTime(SECOND * 1000);
  await page.goto(server.url);
  await page.waitForFunction(() => window.quarvellon && quarvellon.waiting && quarvellon.frames > 0);
  return { context, page, errors, screen: new Screen(page), cdp: await context.newCDPSession(page) };
}
async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return fs.readFileSync(await file.path());
}
const table = name => Buffer.concat([record(name, 2, 0), ...Array(19).fill(DEFAULT_RECORD)]);
async function enter(game) {
  await game.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: 'Enter',
                                                  windowsVirtualKeyCode: 13, text: '\r' });
  await game.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter',
                                                  windowsVirtualKeyCode: 13 });
  await game.page.waitForFunction(() => !quarvellon.entering && quarvellon.settled());
}
const field = page => page.evaluate(() => document.getElementById('type').value);

// Fingers through CDP touch events, each event taken by the program before
// the next. Points in screen pixels; `css` gives page pixels instead.
class Fingers {
  constructor({ page, screen, cdp }) {
    this.page = page;
    this.screen = screen;
    this.cdp = cdp;
    this.down = new Map();
  }
  async point(x, y, css) {
    if (css) return { x, y };
    const [px, py] = await this.screen.at(x, y);
    return { x: px, y: py };
  }
  points() {
    return [...this.down].map(([id, p]) => ({ ...p, id }));
  }
  async send(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await settled(this.page);
  }
  async press(id, x, y, css = false) {
    this.down.set(id, await this.point(x, y, css));
    await this.send('touchStart', this.points());
  }
  async move(id, x, y) {
    this.down.set(id, await this.point(x, y));
    await this.send('touchMove', this.points());
  }
  async lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.send('touchEnd', [{ ...p, id }]);
  }
  // One finger's gestures, as winToName plays them.
  async tap(x, y, css = false) {
    await this.press(1, x, y, css);
    await this.lift(1);
  }
  async drag([x0, y0], [x1, y1], id = 1) {
    await this.press(id, x0, y0);
    for (let i = 1; i <= 4; i++)
      await this.move(id, Math.round(x0 + (x1 - x0) * i / 4), Math.round(y0 + (y1 - y0) * i / 4));
    await this.lift(id);
  }
}
// The mouse, each step taken by the program before the next.
class Mouse {
  constructor({ page, screen }) {
    this.page = page;
    this.screen = screen;
  }
  async tap(x, y) {
    await this.screen.move(x, y);
    await this.page.mouse.down();
    await settled(this.page);
    await this.page.mouse.up();
    await settled(this.page);
  }
  async drag([x0, y0], [x1, y1]) {
    await this.screen.move(x0, y0);
    await this.page.mouse.down();
    await settled(this.page);
    await this.screen.move(x1, y1, 4);
    await settled(this.page);
    await this.page.mouse.up();
    await settled(this.page);
  }
}
// The centre of an element in page pixels.
async function centre(page, selector) {
  return page.evaluate(s => {
    const r = document.querySelector(s).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }, selector);
}

test('a thumb resting on the band around the picture blocks no drag; a second finger on the picture still does nothing', async () => {
  const hidden = hiddenRow(SECOND);
  const [x, y] = hole(0, 0);
  const peg = [28, 117 + 41 * (hidden[0] - 1)];
  for (const [what, rest, placed] of [
    // In portrait a third of the screen is black above and below the picture.
    ['a thumb above the picture', [320, -60], true],
    ['a thumb below the picture', [320, 540], true],
    ['a finger on the picture', [450, 150], false],
  ]) {
    const game = await open(PHONE);
    const fingers = new Fingers(game);
    await fingers.tap(...START_GAME);
    await game.screen.waitPixels([[270, 445], [210, 60]], [BLACK, BOARD], `${what}: the board`);
    await fingers.press(2, ...rest);
    await fingers.drag(peg, [x - 18, y - 18], 3);
    // Taken or not, the program has seen the drag end.
    const shown = (await game.screen.pixels([[x, y]]))[0];
    assert.equal(shown, placed ? PEG[hidden[0] - 1] : BLACK, `${what}: the hole`);
    await fingers.lift(2);
    // With the resting finger gone, one finger drags as ever.
    await fingers.drag(peg, [x - 18 + 45, y - 18]);
    await game.screen.waitPixels([[x + 45, y]], [PEG[hidden[0] - 1]], `${what}: the next drag`);
    assert.deepEqual(game.errors, [], what);
    await game.context.close();
  }
});

test('a word being composed shows on the name line as the field shows it, and is committed once', async () => {
  const game = await open(TABLET);
  const { page, screen, cdp } = game;
  await winToName(game, new Fingers(game));
  await cdp.send('Input.insertText', { text: 'Al ' });
  await settled(page);
  await screen.waitPicture(named['al.png'], 'before the word', 10000, NAME_LINE);
  for (const [shot, name] of COMPOSED.slice(1)) {
    const word = name.slice(3);
    await cdp.send('Input.imeSetComposition', { text: word, selectionStart: word.length, selectionEnd: word.length });
    await settled(page);
    assert.equal(await field(page), name);
    await screen.waitPicture(named[`${shot}.png`], `composing "${word}"`, 10000, NAME_LINE);
  }
  // The keyboard commits the word (space or Done): nothing is typed twice.
  await cdp.send('Input.insertText', { text: 'Bob' });
  await settled(page);
  assert.equal(await field(page), 'Al Bob');
  await screen.waitPicture(named['bob.png'], 'the word committed', 10000, NAME_LINE);
  await enter(game);
  assert.deepEqual(await download(page), table('Al Bob'));
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('the name field holds only what the game keeps: refused characters dropped as they come, counted as the game counts', async () => {
  const AT = [...'ABCDEFGHIJKLMNOPQRST'];
  // What is typed, the field after it, the name stored (code page 437).
  for (const [what, inputs, name, stored = name] of [
    ['five euro signs, then A to T', [...Array(5).fill('€'), ...AT], AT.join('')],
    ['five emoji, then A to T', [...Array(5).fill('\u{1F600}'), ...AT], AT.join('')],
    ['A to T, then one more', [...AT, 'U'], AT.join('')],
    ['a line with refused characters at once', ['Z€o\u{1F600}ë\t!'], 'Zoë!', 'Zo\x89!'],
    // The Backspace after a refused character takes the letter before it,
    // as the field shows.
    ['Ann€, Backspace, a', [...'Ann€', 'Backspace', 'a'], 'Ana'],
  ]) {
    const game = await open(PHONE);
    const { page, cdp } = game;
    await winToName(game, new Fingers(game));
    for (const text of inputs) {
      if (text === 'Backspace') await page.evaluate(() => document.execCommand('delete'));
      else await cdp.send('Input.insertText', { text });
      await settled(page);
    }
    assert.equal(await field(page), name, `${what}: the field`);
    await enter(game);
    assert.deepEqual(await download(page), table(stored), `${what}: the stored name`);
    assert.deepEqual(game.errors, [], what);
    await game.context.close();
  }
});

test('a paste enters its letters only, and no shortcut reaches the game as a control code', async () => {
  const game = await open(DESKTOP);
  const { page, screen } = game;
  await winToName(game, new Mouse(game));
  await screen.typeKey('E');
  await screen.typeKey('d');
  await settled(page);
  // The clipboard gets a line copied from another field of the page.
  await page.evaluate(() => {
    const source = document.createElement('textarea');
    source.id = 'clip';
    source.value = 'Clip\u{1F4CB}€!';
    document.body.appendChild(source);
  });
  await page.focus('#clip');
  await page.evaluate(() => document.getElementById('clip').select());
  await page.keyboard.press('Control+C');
  await page.evaluate(() => document.getElementById('clip').remove());
  await page.focus('#type');
  for (const shortcut of ['Control+V', 'Control+A', 'Control+Z', 'Alt+D'])
    await page.keyboard.press(shortcut);
  await settled(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !quarvellon.entering && quarvellon.settled());
  assert.deepEqual(await download(page), table('EdClip!'));
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('How to play is a dialog: keys stay in it, Escape and its button close it, the focus goes back where it was', async () => {
  const game = await open(DESKTOP);
  const { page, screen } = game;
  const expanded = () => page.getAttribute('#how', 'aria-expanded');
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return document.getElementById('help').contains(e) ? 'help' : e.id || e.tagName;
  });
  await page.focus('#screen');
  for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
  assert.equal(await focused(), 'how');
  assert.equal(await expanded(), 'false');
  await page.keyboard.press('Enter');
  assert.equal(await page.isVisible('#help'), true);
  assert.equal(await expanded(), 'true');
  assert.equal(await focused(), 'help');
  // A click on its text keeps the focus in it; keys go nowhere else: these
  // would start a game in the menu behind it.
  await page.click('#help p');
  assert.equal(await focused(), 'help');
  for (const key of ['ArrowUp', 'ArrowDown', 'ArrowDown', 'Enter', 'Space', 'Tab', 'Shift+Tab', 'Tab'])
    await page.keyboard.press(key);
  assert.equal(await focused(), 'help');
  assert.equal(await page.isVisible('#help'), true);
  await settled(page);
  await screen.waitPicture(menu, 'the menu behind the help', 1);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#help'), false);
  assert.equal(await expanded(), 'false');
  assert.equal(await focused(), 'how', 'opened from the keyboard: back to its button');
  // By the pointer: back to the game, which takes keys again.
  await page.click('#how');
  assert.equal(await focused(), 'help');
  await page.click('#help-close');
  assert.equal(await page.isVisible('#help'), false);
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('ArrowUp');
  await settled(page);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('the help by touch during name entry gives the name field back, so the keyboard returns', async () => {
  const game = await open(PHONE);
  const { page, cdp } = game;
  const fingers = new Fingers(game);
  await winToName(game, fingers);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'type');
  await fingers.tap(...await centre(page, '#how'), true);
  assert.equal(await page.isVisible('#help'), true);
  await fingers.tap(...await centre(page, '#help p'), true);
  assert.equal(await page.evaluate(() => document.getElementById('help').contains(document.activeElement)), true);
  // Text typed while the help is open reaches no name.
  await cdp.send('Input.insertText', { text: 'X' });
  await settled(page);
  await fingers.tap(...await centre(page, '#help-close'), true);
  assert.equal(await page.isVisible('#help'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'type');
  await cdp.send('Input.insertText', { text: 'Q' });
  await settled(page);
  await enter(game);
  assert.deepEqual(await download(page), table('Q'));
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('the focused picture shows a ring around it; the name field is found only while a name is asked; the help is solid in forced colours', async () => {
  const game = await open(DESKTOP);
  const { page, cdp } = game;
  await page.keyboard.press('Tab');
  const ring = await page.evaluate(() => {
    const c = document.getElementById('screen'), s = getComputedStyle(c);
    return { id: document.activeElement.id, visible: c.matches(':focus-visible'), style: s.outlineStyle,
             width: parseFloat(s.outlineWidth), offset: parseFloat(s.outlineOffset) };
  });
  assert.equal(ring.id, 'screen');
  assert.equal(ring.visible, true);
  assert.notEqual(ring.style, 'none');
  assert.ok(ring.width >= 2, `a ring ${ring.width} px wide`);
  // Drawn outside the canvas's edge, so no pixel of the picture is under it.
  assert.ok(ring.offset >= 0, `offset ${ring.offset}`);

  const nameFound = async () => {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    return nodes.some(n => !n.ignored && n.name && n.name.value === 'Your name for the high-score table');
  };
  assert.equal(await nameFound(), false, 'in the menu');
  await winToName(game, new Mouse(game));
  assert.equal(await nameFound(), true, 'during name entry');
  await game.screen.typeKey('F');
  await enter(game);
  assert.equal(await nameFound(), false, 'after the name');

  await page.emulateMedia({ forcedColors: 'active' });
  await page.click('#how');
  const background = await page.evaluate(() => getComputedStyle(document.getElementById('help')).backgroundColor);
  assert.match(background, /^rgb\(/, `the help's background ${background}`);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});

test('on touch screens every control is at least 44 px high, the check box label its whole target, none over the picture', async () => {
  for (const [what, options] of [['phone portrait', PHONE], ['phone landscape', { ...PHONE, viewport: { width: 844, height: 390 } }],
                                 ['tablet', TABLET]]) {
    const game = await open(options);
    const { page } = game;
    const boxes = async () => page.evaluate(() => {
      const picture = document.getElementById('screen').getBoundingClientRect();
      return [...document.querySelectorAll('button, label')].filter(e => e.offsetParent !== null).map(e => {
        const r = e.getBoundingClientRect();
        return { id: e.id || e.textContent.trim(), height: r.height,
                 over: r.left < picture.right && r.right > picture.left && r.top < picture.bottom && r.bottom > picture.top };
      });
    });
    for (const box of await boxes()) {
      assert.ok(box.height >= 44, `${what}: ${box.id} is ${box.height} px high`);
      assert.equal(box.over, false, `${what}: ${box.id} over the picture`);
    }
    // A tap on the label's far end, away from the box, switches the aid.
    const [left, y, width] = await page.evaluate(() => {
      const r = document.getElementById('symbols').parentElement.getBoundingClientRect();
      return [r.left, r.top + r.height / 2, r.width];
    });
    await new Fingers(game).tap(left + width - 4, y, true);
    assert.equal(await page.isChecked('#symbols'), true, `${what}: the label switched the aid`);
    await page.click('#how');
    const close = (await boxes()).find(b => b.id === 'help-close');
    assert.ok(close && close.height >= 44, `${what}: the help's button`);
    assert.deepEqual(game.errors, [], what);
    await game.context.close();
  }
});
