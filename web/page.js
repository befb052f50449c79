// The page's side of the browser build: the canvas, the page's input
// (mouse, touch, pen, keys and the name field) as records for
// platform/backends/browser/web_backend.cpp, the file folder kept in IndexedDB, the
// high-score buttons and the end of the program (app/entry/web_main.cpp). Runs
// inside the module, before the program starts. Nothing called from the
// program throws into it: an error of the page is shown on the page.
(function () {
  'use strict';
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(640, 480);
  const noteLine = document.getElementById('note');
  const fileInput = document.getElementById('upload-file');
  const help = document.getElementById('help');
  context.fillStyle = '#000';
  context.fillRect(0, 0, 640, 480);

  // The service worker keeps the build's files for offline play.
  if ('serviceWorker' in navigator && window.isSecureContext)
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));

  // What tests and benchmarks read. `settled()`: the program has taken every
  // input record and waits.
  const state = window.quarvellon = {
    frames: 0, firstFrame: null, waits: 0, waiting: false, ended: false, code: null, stored: null,
    console: [], pageErrors: [], entering: false, pointer: null, said: [],
    settled: () => state.waiting && queue.length === 0 && typed.length === 0,
  };

  // Input records: kind and four integers (web_record in
  // platform/backends/browser/web_backend.h). The codes come from the C++
  // headers (qvCodes, which tools/web_codes.mjs writes before this file).
  const record = qvCodes.record, keyCode = qvCodes.key, place = qvCodes.scan;
  const kMove = record.Move, kButton = record.Button, kKey = record.Key, kText = record.Text,
        kSymbols = record.Symbols, kWake = record.Wake;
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
  // Keys of the name field, handed over one per wait: the name entry drops
  // keys that arrive while it draws the last one, as a fast typist's would.
  const typed = [];
  function type(kind, a) {
    typed.push([kind, a]);
    if (state.waiting) push(...typed.shift());
  }
  // Resolves at the next input record, or after `ms` when it is not negative.
  Module.qvWait = ms => new Promise(resolve => {
    if (typed.length) push(...typed.shift());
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

  Module.qvShow = pointer => guarded(() => {
    image.data.set(HEAPU8.subarray(pointer, pointer + 640 * 480 * 4));
    context.putImageData(image, 0, 0);
    if (state.firstFrame === null) state.firstFrame = performance.now();
    state.frames++;
  });

  // The picture's place: its CSS size and position (index.html places it
  // first, before any frame); the backing store stays 640 x 480.
  const fit = window.quarvellonPlace || (() => {});
  new ResizeObserver(() => fit()).observe(stage);
  window.addEventListener('resize', () => fit());

  // Pointers (mouse, touch, pen) in screen pixels of the picture as the
  // canvas shows it. One pointer at a time: the first that presses, held by
  // pointer capture until it lets go; a finger or pen takes it only when it
  // goes down on the picture, so one resting on the band around it blocks
  // nothing. A mouse's second button comes as a change of `buttons`; touch
  // and pen press the left button. The browser's compatibility mouse events
  // are not listened to, so a tap counts once.
  function at(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * 640 / r.width);
    const y = Math.floor((e.clientY - r.top) * 480 / r.height);
    state.pointer = [Math.min(639, Math.max(0, x)), Math.min(479, Math.max(0, y))];
    return [x, y];
  }
  function onPicture(e) {
    const r = canvas.getBoundingClientRect();
    return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
  }
  let held = 0, holder = null;
  function buttons(e) {
    const now = e.pointerType === 'mouse' ? e.buttons & 3 : (e.buttons & 1) || (e.type === 'pointerdown' ? 1 : 0);
    const [x, y] = at(e);
    for (let b = 0; b < 2; b++) {
      const bit = 1 << b;
      if ((now & bit) !== (held & bit)) push(kButton, b, now & bit ? 1 : 0, x, y);
    }
    held = now;
  }
  stage.addEventListener('pointerdown', e => {
    if (state.ended || !canvas.contains(e.target) && e.target !== stage) return;
    if (holder !== null && holder !== e.pointerId) return;
    if (e.pointerType !== 'mouse' && !onPicture(e)) return;
    e.preventDefault();
    if (state.entering) focusName();
    else if (document.activeElement !== canvas) canvas.focus({ preventScroll: true });
    holder = e.pointerId;
    try { stage.setPointerCapture(e.pointerId); } catch (err) { /* the pointer is gone */ }
    buttons(e);
  });
  stage.addEventListener('pointermove', e => {
    if (state.ended || (holder !== null && holder !== e.pointerId)) return;
    if (holder === null && (e.pointerType !== 'mouse' || !help.hidden)) return;
    if (holder !== null && e.button >= 0) buttons(e);
    const [x, y] = at(e);
    push(kMove, x, y);
  });
  function release(e) {
    if (holder !== e.pointerId) return;
    holder = null;
    if (state.ended) return;
    const [x, y] = at(e);
    for (let b = 0; b < 2; b++) if (held & (1 << b)) push(kButton, b, 0, x, y);
    held = 0;
  }
  stage.addEventListener('pointerup', e => {
    if (e.pointerType === 'mouse' && holder === e.pointerId && (e.buttons & 3)) {
      buttons(e);
      return;
    }
    release(e);
  });
  stage.addEventListener('pointercancel', release);
  stage.addEventListener('contextmenu', e => e.preventDefault());

  // Keys, named as platform/backends/kit/keys.h names them for translate_key; what a key
  // types follows as text. The browser's own use of a key gives way only for
  // the keys the game reads (text, Enter, Backspace, Tab, Escape, the cursor
  // block and the keypad) and for full screen: F1 .. F10 and F12 reach the
  // browser as well, and Ctrl and Alt combinations with a letter (copy,
  // paste, ...) are the browser's alone: they never reach the game.
  const keyNames = {
    Enter: keyCode.Enter, Backspace: keyCode.Backspace, Tab: keyCode.Tab, Escape: keyCode.Escape,
    ArrowUp: keyCode.Up, ArrowDown: keyCode.Down, ArrowLeft: keyCode.Left, ArrowRight: keyCode.Right,
    Home: keyCode.Home, End: keyCode.End, PageUp: keyCode.PageUp, PageDown: keyCode.PageDown,
    Insert: keyCode.Insert, Delete: keyCode.Delete,
  };
  for (let n = 1; n <= 12; n++) keyNames['F' + n] = keyCode.F1 + n - 1;
  const kF1 = keyCode.F1;
  // Where a key of the digit row lies, whatever the layout types there, as a
  // PC numbers the places; 0 for other keys.
  const rowPlaces = { Digit0: place.Digit0, Minus: place.Minus, Equal: place.Equals };
  for (let d = 1; d <= 9; d++) rowPlaces['Digit' + d] = place.Digit1 + d - 1;
  function rowPlace(e) {
    return rowPlaces[e.code] || 0;
  }
  // The key of an event, the keypad by its position.
  function keyOf(e) {
    if (e.code === 'NumpadEnter') return keyCode.KeypadEnter;
    const pad = /^Numpad([0-9])$/.exec(e.code);
    if (pad) return keyCode.Keypad0 + Number(pad[1]);
    if (e.code === 'NumpadDecimal') return keyCode.KeypadPeriod;
    if (e.key in keyNames) return keyNames[e.key];
    if (/^[a-zA-Z]$/.test(e.key)) return e.key.toLowerCase().charCodeAt(0);
    return -1;
  }
  // Full screen only where the page can have it; F11 and Alt+Enter change
  // nothing elsewhere.
  const fullScreenButton = document.getElementById('fullscreen');
  const canFullScreen = !!(document.fullscreenEnabled && stage.requestFullscreen && document.exitFullscreen);
  if (!canFullScreen) fullScreenButton.hidden = true;
  Module.qvToggleFullScreen = () => guarded(() => {
    if (!canFullScreen) return;
    if (document.fullscreenElement) document.exitFullscreen().catch(shown);
    else stage.requestFullscreen().catch(shown);
  });
  // Keys reach the game while the focus is on the page, the canvas or the
  // name field; a button or another field keeps its own, and so does the
  // help while it is open. Tab is the page's.
  function forGame(target) {
    return target === document.body || target === document.documentElement || target === canvas ||
           target === stage || target === nameField || target === null;
  }
  window.addEventListener('keydown', e => {
    if (helpKey(e)) return;
    if (state.ended || e.isComposing || e.keyCode === 229 || e.metaKey) return;
    if (!forGame(e.target) || e.key === 'Tab') return;
    const key = keyOf(e);
    const chars = [...e.key];
    const types = chars.length === 1 && (e.ctrlKey === e.altKey);  // AltGr gives both
    const numLock = key >= keyCode.Keypad0 && key <= keyCode.KeypadPeriod && types;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const letter = key >= 97 && key <= 122;
    const browserFn = key >= kF1 && key < kF1 + 12 && key !== kF1 + 10;
    if (letter && !types) return;  // a shortcut of the browser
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
  Module.qvNote = (what, text) => guarded(() => note(text, what === 1));
  // What changed, for a screen reader.
  const said = document.getElementById('said');
  function announce(text) {
    said.textContent = text;
    state.said.push(text);
  }
  Module.qvAnnounce = text => guarded(() => announce(text));

  // Errors of the page: named on the page, never thrown into the program.
  function shown(error) {
    const text = error && error.message ? error.message : String(error);
    state.pageErrors.push(text);
    note('Something went wrong in the page (' + text + '); the game goes on.', true);
  }
  function guarded(action) {
    try {
      return action();
    } catch (error) {
      shown(error);
      return undefined;
    }
  }
  window.addEventListener('error', e => shown(e.error || e.message));
  window.addEventListener('unhandledrejection', e => {
    e.preventDefault();
    shown(e.reason);
  });

  // The name field: while the game asks for a name, a focused text field
  // opens the device's on-screen keyboard. What it types reaches the game
  // as typed keys: a physical keyboard's keys as ever (their keydown
  // keeps the field empty), an on-screen keyboard's or a paste's text as the
  // difference between the field and what was sent. The field keeps what
  // the game keeps: characters the game takes (qv_typed_code), at most the
  // 20 of a name; the rest is dropped from it as it comes. A word being
  // composed is sent as it changes, so the name line shows what the field
  // shows; the field itself is trimmed once the word is committed.
  const nameField = document.getElementById('type');
  const kLongestName = 20;
  let sent = [];
  function focusName() {
    if (!help.hidden) return;  // closing the help gives the field the focus
    if (document.activeElement !== nameField) nameField.focus({ preventScroll: true });
  }
  function taken(ch) {
    return _qv_typed_code(ch.codePointAt(0)) > 0;
  }
  // The name the field holds: its characters the game takes, up to the
  // longest name; with where the field's caret falls in it.
  function keptName() {
    const value = nameField.value, caret = nameField.selectionEnd ?? value.length;
    const name = [];
    let at = 0, nameCaret = 0;
    for (const ch of value) {
      if (name.length < kLongestName && taken(ch)) name.push(ch);
      at += ch.length;
      if (at <= caret) nameCaret = name.length;
    }
    return { name, caret: nameCaret };
  }
  function sendText(composing) {
    const { name, caret } = keptName();
    let same = 0;
    while (same < name.length && same < sent.length && name[same] === sent[same]) same++;
    for (let i = same; i < sent.length; i++) type(kKey, keyNames.Backspace);
    for (const ch of name.slice(same)) type(kText, ch.codePointAt(0));
    sent = name;
    const text = name.join('');
    if (!composing && nameField.value !== text) {
      nameField.value = text;
      const at = name.slice(0, caret).join('').length;
      nameField.setSelectionRange(at, at);
    }
  }
  nameField.addEventListener('input', e => {
    if (state.entering) sendText(e.isComposing);
  });
  nameField.addEventListener('compositionend', () => {
    if (state.entering) sendText(false);
  });
  nameField.addEventListener('keydown', e => {
    if (!state.entering || !(e.isComposing || e.keyCode === 229)) return;
    // A key of an on-screen keyboard: its text follows as input.
    if (e.key === 'Enter') {
      sendText();
      type(kKey, keyNames.Enter);
    }
  });
  // The field is out of the page (and of what a screen reader finds) while
  // no name is asked.
  Module.qvTextEntry = on => guarded(() => {
    state.entering = !!on;
    nameField.value = '';
    sent = [];
    if (on) {
      announce('Type your name for the high scores, then Enter.');
      nameField.hidden = false;
      nameField.tabIndex = 0;
      focusName();
    } else {
      const had = document.activeElement === nameField;
      nameField.tabIndex = -1;
      nameField.hidden = true;
      if (had) canvas.focus({ preventScroll: true });
    }
  });
  // A name being typed when the tab goes is ended as Enter ends it, so it is
  // stored before the page can be closed or discarded.
  function goes() {
    if (!state.entering || state.ended) return;
    leaving = true;
    type(kKey, keyNames.Enter);
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') goes();
  });
  window.addEventListener('pagehide', goes);

  // The folder of the high-score file, kept in IndexedDB. Every transfer
  // settles: at the end IndexedDB reports, at an aborted transaction (a
  // full quota aborts the store at its commit, with no error event) or
  // after kTransferMs.
  const folder = '/scores';
  const kTransferMs = 10000;
  let failTransfer = null;
  const openTransaction = window.IDBDatabase ? IDBDatabase.prototype.transaction : null;
  if (window.IDBDatabase) {
    IDBDatabase.prototype.transaction = function (...args) {
      const tx = openTransaction.apply(this, args);
      if (this.name === folder) {
        tx.addEventListener('abort', () => failTransfer && failTransfer());
        tx.addEventListener('error', () => failTransfer && failTransfer());
      }
      return tx;
    };
  }
  function sync(populate) {
    return new Promise(resolve => {
      let timer = null;
      const settle = ok => {
        if (timer === null) return;
        clearTimeout(timer);
        timer = null;
        failTransfer = null;
        resolve(ok);
      };
      timer = setTimeout(() => settle(0), kTransferMs);
      failTransfer = () => settle(0);
      try {
        FS.syncfs(populate, err => settle(err ? 0 : 1));
      } catch (e) {
        settle(0);
      }
    });
  }
  Module.qvMount = async () => {
    FS.mkdir(folder);
    let kept = 0;
    try {
      FS.mount(IDBFS, {}, folder);
      kept = await sync(true);
      if (kept) await replayJournal();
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
  // Once a score is stored, the browser is asked to keep the origin's
  // storage (it may otherwise clear it when space runs short).
  let persistAsked = false;
  function askToPersist() {
    if (persistAsked) return;
    persistAsked = true;
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }
  // Each store is first written to localStorage, synchronously: a tab that
  // goes while IndexedDB still works on it (or a store that never ends)
  // leaves it there, and the next start puts back whatever of it is newer
  // than what IndexedDB holds.
  const kJournal = 'quarvellon-journal';
  function journal(time) {
    try {
      const files = {};
      for (const name of FS.readdir(folder))
        if (name !== '.' && name !== '..')
          files[name] = btoa(String.fromCharCode(...FS.readFile(folder + '/' + name)));
      localStorage.setItem(kJournal, JSON.stringify({ time, files }));
    } catch (e) {
      // No localStorage, or it is full: IndexedDB alone keeps the store.
    }
  }
  function journalDone(time) {
    try {
      const kept = JSON.parse(localStorage.getItem(kJournal) || 'null');
      if (kept && kept.time === time) localStorage.removeItem(kJournal);
    } catch (e) {
      // Nothing to clear.
    }
  }
  async function replayJournal() {
    let kept = null;
    try {
      kept = JSON.parse(localStorage.getItem(kJournal) || 'null');
    } catch (e) {
      return;
    }
    if (!kept || !kept.files) return;
    let newer = false;
    for (const name of Object.keys(kept.files)) {
      const file = folder + '/' + name, text = kept.files[name];
      let time = 0;
      try {
        time = FS.stat(file).mtime.getTime();
      } catch (e) {
        // Not in IndexedDB at all.
      }
      if (time >= kept.time) continue;
      FS.writeFile(file, Uint8Array.from(atob(text), c => c.charCodeAt(0)));
      FS.utime(file, kept.time, kept.time);
      newer = true;
    }
    if (!newer || await sync(false)) journalDone(kept.time);
  }
  // The store of a name ended because the tab goes may wait for no other
  // task: no lock, no read back, no queue; it is journalled and begun.
  let leaving = false;
  let transfers = Promise.resolve(1);
  function store() {
    const time = freshTime();
    stampFolder(time);
    journal(time);
    return sync(false).then(ok => {
      if (ok) {
        journalDone(time);
        askToPersist();
        announce('The high scores are stored.');
      }
      return ok;
    });
  }
  // A transfer that throws settles as failed, named on the page.
  function safely(transfer) {
    try {
      return Promise.resolve(transfer()).catch(error => {
        shown(error);
        return 0;
      });
    } catch (error) {
      shown(error);
      return Promise.resolve(0);
    }
  }
  function load() {
    stampFolder(0);
    return sync(true);
  }
  Module.qvStore = () => {
    if (!leaving) return (transfers = transfers.then(() => safely(store)));
    leaving = false;
    return safely(store);
  };
  Module.qvLoad = () => (leaving ? Promise.resolve(1) : (transfers = transfers.then(() => safely(load))));
  // A save reads, ranks and stores the folder under one lock that every tab
  // of the page shares, so two wins at once are both kept; the download
  // reads under it too. Waiting for the lock ends after kTransferMs; the
  // save then goes on without it. Resolves to the lock's release, or null.
  function lockScores() {
    return new Promise(resolve => {
      if (!navigator.locks) {
        resolve(null);
        return;
      }
      let done = false;
      const timer = setTimeout(() => { done = true; resolve(null); }, kTransferMs);
      navigator.locks.request('quarvellon-scores', () => new Promise(release => {
        if (done) {
          release();
          return;
        }
        done = true;
        clearTimeout(timer);
        resolve(release);
      })).catch(() => { if (!done) { done = true; clearTimeout(timer); resolve(null); } });
    });
  }
  let unlock = null;
  Module.qvLock = () => {
    if (unlock || leaving) return Promise.resolve(0);
    return lockScores().then(release => {
      if (!release) return 0;
      unlock = release;
      return 1;
    });
  };
  Module.qvUnlock = () => {
    const release = unlock;
    unlock = null;
    if (release) release();
  };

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
  // How to play: a dialog over the picture until closed. While it is open
  // keys stay with it and the focus inside it; Escape or its button close
  // it, and the focus goes back where it was: the name field during a name
  // entry (so a phone's keyboard comes back), the control that opened it
  // from the keyboard, else the game.
  const how = document.getElementById('how'), helpClose = document.getElementById('help-close');
  let helpReturn = null;
  function openHelp(byKeyboard) {
    const was = document.activeElement;
    helpReturn = byKeyboard && was && was !== document.body && !stage.contains(was) ? was : null;
    help.hidden = false;
    how.setAttribute('aria-expanded', 'true');
    helpClose.focus({ preventScroll: true });
  }
  function closeHelp() {
    if (help.hidden) return;
    help.hidden = true;
    how.setAttribute('aria-expanded', 'false');
    const back = state.entering ? nameField : helpReturn && helpReturn.isConnected ? helpReturn : canvas;
    helpReturn = null;
    back.focus({ preventScroll: true });
  }
  // The keys of the open help; true when the key is its own.
  function helpKey(e) {
    if (help.hidden) return false;
    if (e.key === 'Escape') {
      e.preventDefault();
      closeHelp();
    } else if (e.key === 'Tab') {
      e.preventDefault();
      helpClose.focus({ preventScroll: true });
    }
    return true;
  }
  document.addEventListener('focusin', e => {
    if (!help.hidden && !help.contains(e.target)) helpClose.focus({ preventScroll: true });
  });
  // Text an input method still sends to the name field goes nowhere.
  document.addEventListener('beforeinput', e => {
    if (!help.hidden) e.preventDefault();
  }, true);
  how.addEventListener('click', e => {
    if (help.hidden) openHelp(e.detail === 0);
    else closeHelp();
  });
  helpClose.addEventListener('click', closeHelp);
  // The file as stored: read under the lock the stores use, from IndexedDB
  // when a store of any tab there is newer than this tab's copy, else this
  // tab's (which holds a store the browser refused).
  function storedFile() {
    return new Promise(resolve => {
      let timer = null;
      const settle = file => {
        if (timer === null) return;
        clearTimeout(timer);
        timer = null;
        resolve(file);
      };
      timer = setTimeout(() => settle(null), kTransferMs);
      try {
        const request = indexedDB.open(folder);
        request.onerror = () => settle(null);
        request.onsuccess = () => {
          const db = request.result;
          if (!db.objectStoreNames.contains('FILE_DATA')) {
            db.close();
            settle(null);
            return;
          }
          const get = openTransaction.call(db, 'FILE_DATA', 'readonly').objectStore('FILE_DATA')
            .get(folder + '/vornhigh.kvx');
          get.onsuccess = () => {
            db.close();
            const entry = get.result;
            settle(entry && entry.contents ? { time: Number(entry.timestamp), bytes: entry.contents } : null);
          };
          get.onerror = () => { db.close(); settle(null); };
        };
      } catch (e) {
        settle(null);
      }
    });
  }
  async function scoresToDownload() {
    const release = await lockScores();
    try {
      const stored = window.indexedDB ? await storedFile() : null;
      let local = null;
      try {
        const file = folder + '/vornhigh.kvx';
        local = { time: Number(FS.stat(file).mtime), bytes: FS.readFile(file) };
      } catch (e) {
        // Not in this tab's folder.
      }
      return stored && (!local || stored.time > local.time) ? stored.bytes : local && local.bytes;
    } finally {
      if (release) release();
    }
  }
  button('download', async () => {
    const bytes = await safely(scoresToDownload);
    if (bytes === 0) return;  // named on the page
    if (!bytes) {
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
  Module.qvEnded = (code, stored) => guarded(() => {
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
  });
  document.getElementById('again').addEventListener('click', () => location.reload());
})();
