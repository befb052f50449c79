// The page's side of the browser build: the canvas, the page's input as
// records for platform/web_backend.cpp, the file folder kept in IndexedDB,
// the high-score buttons and the end of the program (platform/web_main.cpp).
// Runs inside the module, before the program starts.
(function () {
  'use strict';
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(640, 480);
  const noteLine = document.getElementById('note');
  const fileInput = document.getElementById('upload-file');
  context.fillStyle = '#000';
  context.fillRect(0, 0, 640, 480);

  // What tests and benchmarks read.
  const state = window.quarvellon = {
    frames: 0, firstFrame: null, waits: 0, waiting: false, ended: false, code: null, stored: null,
    console: [],
  };

  // Input records: kind and four integers (see web_backend.cpp).
  const kMove = 1, kButton = 2, kKey = 3, kText = 4, kResize = 5, kSymbols = 6, kWake = 0;
  const queue = [];
  let wake = null;
  function push(kind, a, b, c, d) {
    queue.push(kind, a | 0, b | 0, c | 0, d | 0);
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }
  Module.qvTake = (out, max) => {
    const n = Math.min(max, queue.length / 5);
    if (n > 0) HEAP32.set(queue.splice(0, n * 5), out >> 2);
    return n;
  };
  // Resolves at the next input record, or after `ms` when it is not negative.
  Module.qvWait = ms => new Promise(resolve => {
    if (queue.length) {
      resolve();
      return;
    }
    state.waiting = true;
    state.waits++;
    const timer = ms >= 0 ? setTimeout(() => { wake = null; state.waiting = false; resolve(); }, ms) : null;
    wake = () => {
      if (timer !== null) clearTimeout(timer);
      state.waiting = false;
      resolve();
    };
  });

  Module.qvShow = pointer => {
    image.data.set(HEAPU8.subarray(pointer, pointer + 640 * 480 * 4));
    context.putImageData(image, 0, 0);
    if (state.firstFrame === null) state.firstFrame = performance.now();
    state.frames++;
  };

  // Placement of the picture in the stage, in device pixels; the canvas is
  // scaled by CSS.
  Module.qvPlace = (scale, x, y) => {
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
    canvas.style.left = (x / ratio) + 'px';
    canvas.style.top = (y / ratio) + 'px';
  };
  function stageSize() {
    const ratio = window.devicePixelRatio || 1;
    push(kResize, Math.round(stage.clientWidth * ratio), Math.round(stage.clientHeight * ratio));
  }
  new ResizeObserver(stageSize).observe(stage);
  stageSize();

  // Mouse: positions in device pixels from the stage's top-left corner.
  function at(e) {
    const r = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    return [Math.floor((e.clientX - r.left) * ratio), Math.floor((e.clientY - r.top) * ratio)];
  }
  const kButtonOf = { 0: 0, 2: 1 };
  let held = 0;
  stage.addEventListener('mousedown', e => {
    if (state.ended || !(e.button in kButtonOf)) return;
    e.preventDefault();
    held |= 1 << e.button;
    const [x, y] = at(e);
    push(kButton, kButtonOf[e.button], 1, x, y);
  });
  window.addEventListener('mouseup', e => {
    if (state.ended || !(held & (1 << e.button))) return;
    held &= ~(1 << e.button);
    const [x, y] = at(e);
    push(kButton, kButtonOf[e.button], 0, x, y);
  });
  window.addEventListener('mousemove', e => {
    if (state.ended) return;
    if (!held && !stage.contains(e.target)) return;
    const [x, y] = at(e);
    push(kMove, x, y);
  });
  stage.addEventListener('contextmenu', e => e.preventDefault());

  // Keys, named as platform/keys.h names them for translate_key; what a key
  // types follows as text. The browser's own use of a key gives way only for
  // the keys the game reads (text, Enter, Backspace, Tab, Escape, the cursor
  // block and the keypad) and for full screen: F1 .. F10 and F12, Ctrl and
  // Alt combinations reach the browser as well.
  const keyNames = {
    Enter: 13, Backspace: 8, Tab: 9, Escape: 27, ArrowUp: 0x101, ArrowDown: 0x102, ArrowLeft: 0x103,
    ArrowRight: 0x104, Home: 0x105, End: 0x106, PageUp: 0x107, PageDown: 0x108, Insert: 0x109,
    Delete: 0x10A,
  };
  for (let n = 1; n <= 12; n++) keyNames['F' + n] = 0x120 + n - 1;
  const kF1 = 0x120;
  // Where a key of the digit row lies, whatever the layout types there: 2 .. 13
  // as a PC numbers them; 0 for other keys.
  const digitRow = ['Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8',
    'Digit9', 'Digit0', 'Minus', 'Equal'];
  function rowPlace(e) {
    const i = digitRow.indexOf(e.code);
    return i < 0 ? 0 : i + 2;
  }
  // The key of an event, the keypad by its position.
  function keyOf(e) {
    if (e.code === 'NumpadEnter') return 0x100;
    const pad = /^Numpad([0-9])$/.exec(e.code);
    if (pad) return 0x130 + Number(pad[1]);
    if (e.code === 'NumpadDecimal') return 0x13A;
    if (e.key in keyNames) return keyNames[e.key];
    if (/^[a-zA-Z]$/.test(e.key)) return e.key.toLowerCase().charCodeAt(0);
    return -1;
  }
  Module.qvToggleFullScreen = () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  };
  window.addEventListener('keydown', e => {
    if (state.ended || e.isComposing || e.metaKey) return;
    if (e.target instanceof HTMLInputElement) return;
    const key = keyOf(e);
    const chars = [...e.key];
    const types = chars.length === 1 && (e.ctrlKey === e.altKey);  // AltGr gives both
    const numLock = key >= 0x130 && key <= 0x13A && types;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const letter = key >= 97 && key <= 122;
    const browserFn = key >= kF1 && key < kF1 + 12 && key !== kF1 + 10;
    if (types || (key >= 0 && !letter && !browserFn)) e.preventDefault();
    push(kKey, key, mods, (e.repeat ? 1 : 0) | (numLock ? 2 : 0), rowPlace(e));
    if (types) push(kText, chars[0].codePointAt(0));
  });

  // Buttons under the picture; they give the keyboard back to the game.
  function button(id, action) {
    const b = document.getElementById(id);
    b.addEventListener('click', () => { b.blur(); action(); });
  }
  function note(text, error) {
    noteLine.textContent = text;
    noteLine.className = error ? 'error' : '';
  }
  Module.qvNote = (what, text) => note(text, what === 1);

  // The folder of the high-score file, kept in IndexedDB.
  const folder = '/scores';
  function sync(populate) {
    return new Promise(resolve => FS.syncfs(populate, err => resolve(err ? 0 : 1)));
  }
  Module.qvMount = async () => {
    FS.mkdir(folder);
    let kept = 0;
    try {
      FS.mount(IDBFS, {}, folder);
      kept = await sync(true);
    } catch (e) {
      kept = 0;
    }
    return kept;
  };
  // IDBFS copies an entry only when its time differs from the other side's,
  // and a page's clock may stand still or two tabs write in one
  // millisecond. So a store first gives the folder's files a time no store
  // of any tab has used (a counter shared through localStorage), and a read
  // back first clears the local times: the folder becomes what the database
  // holds. One transfer at a time, in the order asked.
  function stampFolder(time) {
    for (const name of FS.readdir(folder))
      if (name !== '.' && name !== '..') FS.utime(folder + '/' + name, time, time);
  }
  function freshTime() {
    let time = Date.now();
    try {
      const last = Number(localStorage.getItem('quarvellon-stored')) || 0;
      if (time <= last) time = last + 1;
      localStorage.setItem('quarvellon-stored', String(time));
    } catch (e) {
      // Without localStorage the clock alone tells the times apart.
    }
    return time;
  }
  let transfers = Promise.resolve(1);
  Module.qvStore = () => (transfers = transfers.then(() => {
    stampFolder(freshTime());
    return sync(false);
  }));
  Module.qvLoad = () => (transfers = transfers.then(() => {
    stampFolder(0);
    return sync(true);
  }));

  // The colour-vision aid: the check box, F9 (through the program) and the
  // choice kept in localStorage.
  const symbols = document.getElementById('symbols');
  function keepSymbols(on) {
    try {
      localStorage.setItem('quarvellon-symbols', on ? '1' : '0');
    } catch (e) {
      // Without localStorage the choice lasts as long as the page.
    }
  }
  Module.qvSymbols = on => {
    symbols.checked = !!on;
    keepSymbols(on);
  };
  try {
    symbols.checked = localStorage.getItem('quarvellon-symbols') === '1';
  } catch (e) {
    symbols.checked = false;
  }
  if (symbols.checked) push(kSymbols, 1);
  symbols.addEventListener('change', () => {
    symbols.blur();
    keepSymbols(symbols.checked);
    push(kSymbols, symbols.checked ? 1 : 0);
  });

  button('fullscreen', () => Module.qvToggleFullScreen());
  button('download', () => {
    let bytes;
    try {
      bytes = FS.readFile(folder + '/vornhigh.kvx');
    } catch (e) {
      note('No high scores are stored yet.', false);
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'vornhigh.kvx';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
  button('upload', () => fileInput.click());
  fileInput.addEventListener('change', async () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (!file) return;
    if (file.size > 4096) {
      note('This is not a high-score file of the game (it is too large); nothing was changed.', true);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, at);
    const taken = _qv_upload(at, bytes.length);
    _free(at);
    if (!taken) return;
    if (state.ended) {
      if (!await Module.qvStore()) note('The uploaded high scores could not be kept in this browser.', true);
    } else {
      push(kWake);
    }
  });

  Module.print = text => state.console.push(text);
  Module.qvConsole = text => state.console.push(text);
  Module.qvEnded = (code, stored) => {
    state.ended = true;
    state.code = code;
    state.stored = stored;
    let text;
    if (code === 0 && stored) text = 'The game has ended. Your high scores are saved.';
    else if (code === 0) text = 'The game has ended, but this browser did not keep the high scores.';
    else if (state.frames === 0) text = 'The game could not start: its high-score file could not be read.';
    else text = 'The game has ended: the high scores could not be saved.';
    document.getElementById('ended-text').textContent = text;
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  };
  document.getElementById('again').addEventListener('click', () => location.reload());
})();
