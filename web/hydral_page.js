// The page around the program: it loads the WebAssembly module, hands the canvas display
// (src/platform/canvas_display.cpp) its screen object, turns the browser's keys into the
// program's, shows what the program writes in the Output panel, and runs one session after
// another in the same module.
//
// The URL's query is the program's environment (?HYDMODE=E&HYDFORE=14), except keys=, a key
// script typed before the keyboard: the relative URL of a .keys file, or the script itself,
// URL-encoded. A fragment #session=... is a session to replay (what Copy link makes).
//
// Every session is a saved session (--session) in the module's file system, mirrored into the
// browser's local storage at every key wait under a key of its own, and keeps its results
// (--results) beside it.
'use strict';

(function () {
  const NO_KEY = -1;         // kNoKeyCode
  const INTERRUPT_KEY = -2;  // kInterruptKeyCode
  const MODIFIER = { ctrl: 1, alt: 2, shift: 4, meta: 8 };
  // The script typed by keys= is a file of the program's own file system, named as the user
  // named it (so the program's messages about it read as they do natively).
  const INLINE_SCRIPT_NAME = 'keys=';

  const element = (id) => document.getElementById(id);
  const canvas = element('screen');
  const screenArea = element('screen-area');
  const keyboard = element('keyboard');
  const output = element('output');
  const statusLine = element('status');
  const message = element('message');
  const buttons = {
    picture: element('picture'),
    endSession: element('end-session'),
    startAgain: element('start-again'),
    keysHelp: element('keys-help-button'),
    saveSession: element('save-session'),
    openSession: element('open-session'),
    copyLink: element('copy-link'),
    results: element('results'),
  };

  function showMessage(text) {
    message.textContent = text;
    message.hidden = text === '';
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('This browser cannot run WebAssembly, which the program needs. ' +
                'Please open this page in a current version of Chrome, Firefox, Safari or Edge.');
    for (const button of Object.values(buttons)) button.disabled = true;
    return;
  }

  // --- the Output panel: standard output and standard error, as they are written ----------

  const panel = {
    entries: [],  // in the order written: { kind, bytes } of a stream, { kind, text } of a note
    scheduled: false,
    decoders: { out: new TextDecoder(), err: new TextDecoder() },
    put(stream, byte) {
      if (byte === null || byte === undefined) return;
      const last = this.entries[this.entries.length - 1];
      if (last && last.kind === stream) {
        last.bytes.push(byte);
      } else {
        this.entries.push({ kind: stream, bytes: [byte] });
      }
      this.schedule();
    },
    note(text) {
      this.entries.push({ kind: 'note', text: text.endsWith('\n') ? text : text + '\n' });
      this.schedule();
    },
    schedule() {
      if (this.scheduled) return;
      this.scheduled = true;
      setTimeout(() => this.flush(), 0);
    },
    flush() {
      this.scheduled = false;
      for (const entry of this.entries) {
        const text = entry.bytes
          ? this.decoders[entry.kind].decode(new Uint8Array(entry.bytes), { stream: true })
          : entry.text;
        const last = output.lastElementChild;
        if (last && last.className === entry.kind) {
          last.textContent += text;
        } else {
          const span = document.createElement('span');
          span.className = entry.kind;
          span.textContent = text;
          output.appendChild(span);
        }
      }
      if (this.entries.length > 0) {
        output.scrollTop = output.scrollHeight;
        element('panel').classList.add('written');
        side.arrange();
      }
      this.entries = [];
    },
    text() {
      this.flush();
      return output.textContent;
    },
  };

  // --- the column beside the screen -----------------------------------------------------------

  // The page's own parts (a lesson, plots, the chart in words) are sections of the column beside
  // the screen, each opened and closed by its own control. The Output panel stays out of their way
  // until the program writes something; the column widens for 80 columns once anything is in it.
  const side = {
    column: element('side'),
    show(section, shown = true) {
      section.hidden = !shown;
      this.arrange();
    },
    arrange() {
      const outputPanel = element('panel');
      const partOpen = [...this.column.children].some((part) => part !== outputPanel && !part.hidden);
      const written = outputPanel.classList.contains('written');
      outputPanel.hidden = partOpen && !written;
      this.column.classList.toggle('wide', partOpen || written);
      layout();
    },
  };

  // What the page's parts hear of the program: 'sessionstart' ({ lesson }: the lesson whose script
  // began it, or null; from a file, where a lesson's link carries its script, the lesson whose
  // script that is), 'keywait' ({ rows, resultsRows }: the screen's text rows, and the results
  // rows the session has kept so far, a backtrack's marker rows among them), 'describe'
  // ({ firstRow, lines }: what the screen shows in pixels said in words, the run chart after a
  // run, before the key wait that shows it) and 'sessionend' ({ status }).
  const events = new EventTarget();
  function tell(type, detail) {
    events.dispatchEvent(new CustomEvent(type, { detail }));
  }

  // --- the screen object the canvas display calls -----------------------------------------

  const context = canvas.getContext('2d', { alpha: false });
  const yieldChannel = new MessageChannel();

  const screen = {
    image: null,
    text: '',
    frames: 0,
    keyWaits: 0,
    typedAhead: 0,  // keys that came while the program was busy
    firstFrameAt: null,  // performance.now() of the first frame painted
    resumedAt: 0,        // ... of the last return from a key wait
    lastBusyMs: 0,       // how long the program ran between its last two key waits
    queue: [],
    waiter: null,
    readsLine: true,  // the wait is the line editor's; false at a pause, where any key goes on
    resumeAfterYield: null,
    onKeyWait: null,
    onClose: null,

    paint(rgba, width, height, text) {
      if (canvas.width !== width || canvas.height !== height || this.image === null) {
        canvas.width = width;
        canvas.height = height;
        this.image = context.createImageData(width, height);
        layout();
      }
      this.image.data.set(rgba);
      context.putImageData(this.image, 0, 0);
      this.text = text;
      this.frames += 1;
      if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
    },
    nextKey() {
      return this.queue.length > 0 ? this.queue.shift() : NO_KEY;
    },
    waitKey(wakeUp, readsLine) {
      this.keyWaits += 1;
      this.readsLine = Boolean(readsLine);
      this.lastBusyMs = performance.now() - this.resumedAt;
      if (this.onKeyWait) this.onKeyWait();
      if (this.queue.length > 0) {
        this.resume(wakeUp, this.queue.shift());
      } else {
        this.waiter = wakeUp;
      }
    },
    resume(wakeUp, code) {
      this.resumedAt = performance.now();
      wakeUp(code);
    },
    // A posted message comes back after the browser has had its turn (painting, events) without
    // the clamping of timers.
    yieldToBrowser(wakeUp) {
      this.resumeAfterYield = wakeUp;
      yieldChannel.port2.postMessage(0);
    },
    // The program has nothing to do for that long (a paced run's point waits, a run is held).
    rest(wakeUp, milliseconds) {
      setTimeout(wakeUp, milliseconds);
    },
    // The program says in words what it drew (CanvasDisplay::describe): text lines, each ended
    // by a newline, for the rows from firstRow (1..25) on.
    describe(firstRow, text) {
      tell('describe', { firstRow, lines: rowsOf(text) });
    },
    close() {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      this.text = '';
      if (this.onClose) this.onClose();
    },

    deliver(code) {
      const waiter = this.waiter;
      if (waiter === null) {
        this.queue.push(code);
        this.typedAhead += 1;
        return;
      }
      this.waiter = null;
      // The program runs on from the key in a task of its own, not inside the key's event.
      setTimeout(() => this.resume(waiter, code), 0);
    },
    interrupt() {
      Module._hydral_interrupt();
      this.queue = [];
      this.deliver(INTERRUPT_KEY);
    },
  };
  // --- the screen as text, for assistive technology -----------------------------------------

  // A screen reader cannot read the canvas. Beside it stand the program's own 25 text rows (the
  // rows a screen log holds), kept at each key wait, and a polite live region that says what the
  // wait brought: the rows that changed since the wait before, in reading order. A row that only
  // grew says only what it gained, so a typed character is heard as itself and not as its line.
  const READ_SCREEN_HINT = 'Ctrl+/ reads the whole screen.';
  const NO_TEXT = 'No text on the screen.';  // a title page, drawn in strokes
  const screenReading = {
    rows: element('screen-rows'),
    news: element('screen-news'),
    before: [],     // the rows at the last key wait
    hinted: false,  // READ_SCREEN_HINT is said once a page, at its first key wait

    keyWait() {
      const rows = rowsOf(screen.text);
      this.show(rows);
      const news = rows.some(spoken) ? changedRows(this.before, rows) : [NO_TEXT];
      this.before = rows;
      if (!this.hinted) {
        this.hinted = true;
        news.push(READ_SCREEN_HINT);
      }
      if (news.length > 0) this.announce(news);
    },
    // The screen went dark: the next session's first wait is all news.
    closed() {
      this.show([]);
      this.before = [];
    },
    readWholeScreen() {
      const rows = rowsOf(screen.text).filter(spoken);
      this.announce(rows.length > 0 ? rows : [NO_TEXT]);
    },
    show(rows) {
      while (this.rows.children.length > rows.length) this.rows.lastElementChild.remove();
      while (this.rows.children.length < rows.length) this.rows.append(document.createElement('div'));
      rows.forEach((row, index) => {
        const shown = this.rows.children[index];
        if (shown.textContent !== row) shown.textContent = row;
      });
    },
    // Elements made anew, so that news the same as the last is said again.
    announce(lines) {
      this.news.replaceChildren(...lines.map((line) => {
        const said = document.createElement('div');
        said.textContent = line;
        return said;
      }));
    },
  };

  // The rows of a screen's text, each of which ends in a newline.
  function rowsOf(text) {
    return text === '' ? [] : text.replace(/\n$/, '').split('\n');
  }

  const spoken = (text) => text.trim() !== '';

  function changedRows(before, rows) {
    const news = [];
    rows.forEach((row, index) => {
      const was = before[index] ?? '';
      if (row === was) return;
      const said = spoken(was) && row.startsWith(was) ? row.slice(was.length) : row;
      if (spoken(said)) news.push(said);
    });
    return news;
  }

  // Ctrl+/, which the program never reads: held with Ctrl, a character other than a letter is none
  // of its keys.
  function isReadScreenKey(event) {
    return event.key === '/' && event.ctrlKey && !event.altKey && !event.metaKey;
  }

  screen.onClose = () => {
    screenReading.closed();
    showTapHint(false);
  };

  yieldChannel.port1.onmessage = () => {
    const resume = screen.resumeAfterYield;
    screen.resumeAfterYield = null;
    if (resume) resume();
  };

  // --- keys ----------------------------------------------------------------------------------

  let runtimeReady = false;
  let sessionRunning = false;

  function modifiersOf(event) {
    return (event.ctrlKey ? MODIFIER.ctrl : 0) | (event.altKey ? MODIFIER.alt : 0) |
           (event.shiftKey ? MODIFIER.shift : 0) | (event.metaKey ? MODIFIER.meta : 0);
  }

  // The program's key code for a browser key, NO_KEY when the program has no such key. The
  // module is called directly, not through ccall, which would take any call made while the
  // program waits for a key for one that waits as well.
  let keyName = 0;  // KEY_NAME_BYTES in the module's memory
  const KEY_NAME_BYTES = 64;

  function keyCode(key, modifiers) {
    if (!runtimeReady) return NO_KEY;
    const bytes = new TextEncoder().encode(key);
    if (bytes.length >= KEY_NAME_BYTES) return NO_KEY;
    Module.HEAPU8.set(bytes, keyName);
    Module.HEAPU8[keyName + bytes.length] = 0;
    return Module._hydral_key_code(keyName, modifiers);
  }

  function pressKey(key, modifiers) {
    const code = keyCode(key, modifiers);
    if (code === NO_KEY) return false;
    if (!sessionRunning) return true;
    if (code === INTERRUPT_KEY) {
      screen.interrupt();
    } else {
      screen.deliver(code);
    }
    return true;
  }

  // The keyboard is invisible: the screen shows a ring while it has a focus that keys brought
  // there (a click or a tap shows where the keys go by itself).
  let focusMovedByKeys = false;

  // Tab and Shift+Tab move the focus, as on any page: the program has no use for Tab that
  // another key lacks. The screen has the keys while it has the focus (or nothing has).
  function onKeyDown(event) {
    if (event.isComposing) return;
    if (isReadScreenKey(event)) {
      screenReading.readWholeScreen();
      event.preventDefault();
      return;
    }
    if (event.key === 'Tab') {
      focusMovedByKeys = true;
      return;
    }
    const control = event.target.closest('button, a, select, #side');
    if (control === null) {
      if (pressKey(event.key, modifiersOf(event))) event.preventDefault();
    } else {
      onControlKey(event, control);
    }
  }

  // A key pressed on one of the page's controls or in the column beside the screen (the Output
  // panel, a lesson's text, the page's parts and their inputs), whose keys they take. Escape goes back to the screen; on a toolbar
  // control, a key the control has no use for (Enter and Space press it, Ctrl, Alt and Meta are
  // the browser's) is typed on the screen, which then has the keys. The resume offer waits for
  // its answer.
  function onControlKey(event, control) {
    if (control.closest('#resume-offer')) return;
    if (event.key === 'Escape') {
      focusMovedByKeys = true;
      focusScreen();
      event.preventDefault();
      return;
    }
    if (control.matches('select')) return;  // a list's keys choose in it (arrows, letters, ...)
    const controlsOwn = event.key === 'Enter' || event.key === ' ' || event.ctrlKey ||
                        event.altKey || event.metaKey;
    if (!control.closest('.toolbar') || controlsOwn) return;
    if (pressKey(event.key, modifiersOf(event))) {
      focusScreen();
      event.preventDefault();
    }
  }

  // Soft keyboards send their characters as text input, not as key presses, and many compose
  // a word before they commit it (each step of the composition is an input event of its own):
  // the text is taken once committed, and the keyboard emptied, never while it is composed.
  let composing = false;

  function takeCommittedText() {
    const text = keyboard.value;
    keyboard.value = '';
    for (const character of text) pressKey(character, 0);
  }

  function onTextInput(event) {
    if (!composing && !event.isComposing) takeCommittedText();
  }

  function onCompositionStart() {
    composing = true;
  }

  function onCompositionEnd() {
    composing = false;
    takeCommittedText();
  }

  function focusScreen() {
    keyboard.focus({ preventScroll: true });
  }

  function markScreenFocus(event) {
    screenArea.classList.toggle('keyboard-focus', event.type === 'focus' && focusMovedByKeys);
  }

  function onPointerDown() {
    focusMovedByKeys = false;
  }

  document.addEventListener('keydown', onKeyDown);
  keyboard.addEventListener('input', onTextInput);
  keyboard.addEventListener('compositionstart', onCompositionStart);
  keyboard.addEventListener('compositionend', onCompositionEnd);
  screenArea.addEventListener('click', () => {
    if (!screenTaps.wentOn()) focusScreen();
  });
  keyboard.addEventListener('focus', markScreenFocus);
  keyboard.addEventListener('blur', markScreenFocus);
  document.addEventListener('pointerdown', onPointerDown, true);
  // A click on a toolbar button leaves the focus where it was, as the row of keys does.
  for (const button of document.querySelectorAll('.toolbar button')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
  }
  for (const button of document.querySelectorAll('#touch-keys button')) {
    // Keeping the focus where it is keeps the soft keyboard up.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => pressKey(button.dataset.key, 'ctrl' in button.dataset ? MODIFIER.ctrl : 0));
  }

  // --- a phone or a tablet: a tap goes on at a pause; hints beside the screen -----------------

  // At a pause (a title page, "press any key") the program takes any key only to go on, and a
  // soft keyboard raised there would hide half the screen for nothing: a tap on the screen is
  // Enter there, the key most pressed at a pause (kept in the session as a line end). At a
  // question, or while the program is busy, a tap raises the soft keyboard as before. A finger
  // that moves, or a second finger, makes no tap.
  const TAP_SLOP = 10;  // CSS px a finger may move and still tap
  const screenTaps = {
    finger: null,    // { id, x, y } of the finger that may be tapping (the first one down)
    tookKey: false,  // the last tap went on: its click leaves the soft keyboard as it is

    down(event) {
      this.tookKey = false;
      if (event.pointerType !== 'touch') return;
      this.finger = event.isPrimary ? { id: event.pointerId, x: event.clientX, y: event.clientY } : null;
    },
    move(event) {
      const finger = this.finger;
      if (finger === null || event.pointerId !== finger.id) return;
      if (Math.hypot(event.clientX - finger.x, event.clientY - finger.y) > TAP_SLOP) this.finger = null;
    },
    up(event) {
      const tapped = this.finger !== null && event.pointerId === this.finger.id;
      this.finger = null;
      if (!tapped || event.target.closest('#resume-offer, #message') || !waitsAtPause()) return;
      this.tookKey = pressKey('Enter', 0);
      showTapHint(false);
    },
    cancel() {
      this.finger = null;
    },
    wentOn() {
      const took = this.tookKey;
      this.tookKey = false;
      return took;
    },
  };

  function waitsAtPause() {
    return sessionRunning && screen.waiter !== null && !screen.readsLine;
  }

  screenArea.addEventListener('pointerdown', (event) => screenTaps.down(event));
  screenArea.addEventListener('pointermove', (event) => screenTaps.move(event));
  screenArea.addEventListener('pointerup', (event) => screenTaps.up(event));
  screenArea.addEventListener('pointercancel', () => screenTaps.cancel());

  // The title pages, drawn in strokes, have no text, and the first one says nothing of a key: on a
  // touch screen (the style sheet shows the hint there only) the page says to tap. Called as the
  // program comes to a key wait, before any key typed ahead answers it.
  function titlePageWaits() {
    return !screen.readsLine && screen.queue.length === 0 && screen.text.trim() === '';
  }

  function showTapHint(shown) {
    element('tap-hint').hidden = !shown;
  }

  // A soft keyboard that only covers the page (the visual viewport smaller than the layout, not
  // zoomed) leaves the page its visible height, so that the screen keeps most of what is seen.
  // A browser that makes the layout smaller itself needs nothing more.
  function fitAboveSoftKeyboard() {
    const visible = window.visualViewport;
    if (!visible) return;
    const covered = Math.abs(visible.scale - 1) < 0.01 && visible.height < 0.85 * window.innerHeight;
    const root = document.documentElement;
    root.classList.toggle('soft-keyboard', covered);
    root.style.setProperty('--visible-height', covered ? `${visible.height}px` : '');
  }

  window.visualViewport?.addEventListener('resize', fitAboveSoftKeyboard);
  window.addEventListener('resize', fitAboveSoftKeyboard);
  fitAboveSoftKeyboard();

  // --- the screen's place (pageViewport), in the device pixels at hand ----------------------

  let placement = 0;  // four ints in the module's memory

  function layout() {
    if (!runtimeReady) return;
    const ratio = window.devicePixelRatio || 1;
    const area = screenArea.getBoundingClientRect();
    Module._hydral_page_viewport(canvas.width, canvas.height, Math.floor(area.width * ratio),
                                Math.floor(area.height * ratio), placement);
    const [x, y, width, height] = Module.HEAP32.subarray(placement >> 2, (placement >> 2) + 4);
    canvas.style.left = `${x / ratio}px`;
    canvas.style.top = `${y / ratio}px`;
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
  }

  new ResizeObserver(layout).observe(screenArea);
  window.addEventListener('resize', layout);

  // --- the toolbar ---------------------------------------------------------------------------

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function savePicture() {
    pictureAtScale(pictureScale()).toBlob((blob) => download(blob, `${downloadStem()}.png`), 'image/png');
  }

  buttons.picture.addEventListener('click', savePicture);
  buttons.endSession.addEventListener('click', () => {
    if (sessionRunning) screen.interrupt();
  });
  buttons.startAgain.addEventListener('click', () => {
    if (!sessionRunning) startSession();
  });
  buttons.saveSession.addEventListener('click', () => {
    const name = sessionFile === SESSION_FILE ? `${downloadStem()}.keys` : sessionFile;
    download(new Blob([currentSessionText()], { type: 'text/plain' }), name);
  });
  buttons.openSession.addEventListener('click', () => element('session-file').click());
  element('session-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    const text = await file.text();
    const name = sessionFileName(file.name);
    if (!runtimeReady) {
      panel.note('The program is still loading: open the session again once it runs.');
    } else if (sessionKeyCount(name, text) >= 0) {  // a file refused is said, and changes nothing
      await replaceSession({ name, text, from: file.name });
    }
    focusScreen();
  });
  buttons.copyLink.addEventListener('click', async () => {
    lastLink = sessionLink(currentSessionText());
    try {
      await navigator.clipboard.writeText(lastLink);
      statusLine.textContent = 'The link to this session is copied.';
    } catch (error) {
      panel.note(`The link to this session (the clipboard refused it): ${lastLink}`);
    }
  });
  buttons.results.addEventListener('click', () => {
    download(new Blob([resultsText()], { type: 'text/csv' }), `${downloadStem()}.csv`);
  });
  buttons.keysHelp.addEventListener('click', () => {
    const help = element('keys-help');
    help.hidden = !help.hidden;
    buttons.keysHelp.setAttribute('aria-expanded', String(!help.hidden));
    layout();
  });

  // --- the URL: environment and key script -------------------------------------------------

  const query = new URLSearchParams(window.location.search);

  // Only names an environment variable can have; the program reads those it knows.
  function environmentFromQuery() {
    const environment = {};
    for (const [name, value] of query) {
      if (name !== 'keys' && name !== 'pace' && /^[A-Za-z_][A-Za-z0-9_]*$/.test(name)) environment[name] = value;
    }
    return environment;
  }

  // A keys= value is an address when, read as the browser's URL parser reads it (without the
  // blanks and control characters around it, and the tabs and line ends inside it), it is one
  // word, with no named key in it, that names a .keys file or a host. Anything else is the script
  // itself.
  function looksLikeAddress(value) {
    const word = value.replace(/^[\x00-\x20]+|[\x00-\x20]+$/g, '').replace(/[\t\n\r]/g, '');
    if (/[\x00-\x20<>]/.test(word)) return false;
    return /\.keys(?:[?#].*)?$/.test(word) || /^(?:[A-Za-z][A-Za-z0-9+.-]*:)?[\\/]{2}/.test(word);
  }

  // A page opened from a file (whose origin browsers give differently) has no site of its own.
  function pageHasSite() {
    return /^https?:$/.test(window.location.protocol);
  }

  // The key script at an address of the page's own site: the address resolved as the browser
  // resolves it, and the script's name for the program's messages (its path from the page's
  // folder, as a relative address gives it). Null for an address anywhere else, and for every
  // address of a page opened from a file, which has no site of its own.
  function ownSiteScript(value) {
    let url;
    try {
      url = new URL(value, window.location.href);
    } catch (error) {
      return null;
    }
    if (!pageHasSite() || url.origin !== window.location.origin || !url.pathname.endsWith('.keys')) {
      return null;
    }
    const folder = new URL('.', window.location.href).pathname;
    const name = url.pathname.startsWith(folder) ? url.pathname.slice(folder.length) : url.pathname;
    return { url, name };
  }

  // A value as it stood in the address, for a message of one line.
  function shownValue(value) {
    const escaped = (character) => `%${character.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`;
    return value.replace(/[\x00-\x1f\x7f]/g, escaped);
  }

  function refusedScriptNote(value) {
    const where = pageHasSite()
      ? `The key script '${shownValue(value)}' is not a .keys file of this page's site`
      : `A page opened from a file cannot fetch the key script '${shownValue(value)}'`;
    return `${where}: the session starts without it.`;
  }

  // { name, text, lesson } of the keys= script, or null for none; text null when the file could
  // not be fetched, so the program reports the missing script itself; lesson the ready lesson
  // whose script it is, or null. The script at an address of another site is never fetched: the
  // session starts without it.
  async function fetchKeyScript() {
    const value = query.get('keys');
    if (value === null || value === '') return null;
    if (!looksLikeAddress(value)) return { name: INLINE_SCRIPT_NAME, text: value, lesson: await lessonOfText(value) };
    const script = ownSiteScript(value);
    if (script === null) {
      panel.note(refusedScriptNote(value));
      return null;
    }
    try {
      // A redirect to another site fails as well.
      const response = await fetch(script.url, { mode: 'same-origin' });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return { name: script.name, text: await response.text(), lesson: lessonOfScript(script.name) };
    } catch (error) {
      panel.note(`The key script '${shownValue(value)}' could not be fetched (${error.message}).`);
      return { name: script.name, text: null, lesson: lessonOfScript(script.name) };
    }
  }

  // The session of a Copy-link URL, or null. The fragment is outside input: it is only ever
  // key-script text for the program, which reads it as any session file.
  function linkedSession() {
    const hash = window.location.hash;
    if (!hash.startsWith(SESSION_FRAGMENT)) return null;
    // Taken once: a reload then offers the session as typed on from the link.
    history.replaceState(null, '', window.location.href.split('#')[0]);
    try {
      return { name: SESSION_FILE, text: decodeURIComponent(hash.slice(SESSION_FRAGMENT.length)) };
    } catch (error) {
      panel.note('The session in this link could not be read (it is cut or damaged).');
      return null;
    }
  }

  // The page's address with the environment of its query, but no key script (the session holds
  // the keys it typed), and the session in the fragment, which the browser never sends.
  function sessionLink(text) {
    const address = window.location.href.split('#')[0].split('?')[0];
    const environment = new URLSearchParams(window.location.search);
    environment.delete('keys');
    pacing.intoLink(environment);
    const search = environment.toString();
    return `${address}${search ? `?${search}` : ''}${SESSION_FRAGMENT}${encodeURIComponent(text)}`;
  }

  let keyScript = null;
  let playScript = true;  // a script the program refused is not played again

  function writeKeyScript() {
    if (keyScript.text === null) return;
    const slash = keyScript.name.lastIndexOf('/');
    if (slash > 0) Module.FS.mkdirTree(keyScript.name.slice(0, slash));
    Module.FS.writeFile(keyScript.name, keyScript.text);
  }

  // --- the kept sessions --------------------------------------------------------------------

  const SESSION_FILE = 'session.keys';
  const RESULTS_FILE = 'results.csv';
  const SESSION_FRAGMENT = '#session=';
  let sessionFile = SESSION_FILE;  // the running session's file in the module's file system
  let lastLink = '';

  // Each page keeps its session under a key of its own: KEPT_PREFIX and an id made anew each time
  // the page loads (so a second tab, a reload or a copied tab never writes over another's), holding
  // { keptAt, from, text }: when it was last kept (ms since the epoch, null for the one session
  // the page kept before it kept more), what it started from (a lesson or other key script, an
  // opened file, a session link; null for none) and its keys. One item a page, written whole at
  // each key wait: nothing else has to agree with it. A session started again in the same page
  // takes the place of the one before, from its first key. At most MOST_KEPT are kept; a page
  // beyond them lets go of the session kept longest ago, and says so.
  const KEPT_PREFIX = 'hydral.session.';
  const SINGLE_SLOT = 'hydral.session';  // where the page kept its one session before
  const MOST_KEPT = 20;
  const pageSessionId = newSessionId();
  const TAB_SESSION = 'hydral.tab-session';  // in the tab's session storage: the id its page keeps
  const tabSessionBefore = tabSession();
  let keeping = null;  // { from, resumed } of the running (or last) session; resumed: the kept
                       // { id, text } it goes on from, until this page's keep holds all of it
  let keepingRefused = false;

  function localStore() {
    try {
      return window.localStorage;
    } catch (error) {
      return null;  // storage the browser does not give this page at all
    }
  }

  function keptRecord(store, key) {
    try {
      const record = JSON.parse(store.getItem(key));
      return record !== null && typeof record.text === 'string' ? record : null;
    } catch (error) {
      return null;
    }
  }

  // [{ id, keptAt, from, text }], the one kept last first. An item that is not a kept session is
  // left alone.
  function keptSessions() {
    const store = localStore();
    if (store === null) return [];
    const sessions = [];
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (!key?.startsWith(KEPT_PREFIX)) continue;
      const record = keptRecord(store, key);
      if (record === null) continue;
      sessions.push({ id: key.slice(KEPT_PREFIX.length),
                      keptAt: Number.isFinite(record.keptAt) ? record.keptAt : null,
                      from: typeof record.from === 'string' ? record.from : null, text: record.text });
    }
    return sessions.sort((a, b) => (b.keptAt ?? 0) - (a.keptAt ?? 0));
  }

  // The id the page kept its session under before this load of the tab, and this load's in its
  // place. (A copied tab has the id of the tab it was copied from.)
  function tabSession() {
    try {
      const before = window.sessionStorage.getItem(TAB_SESSION);
      window.sessionStorage.setItem(TAB_SESSION, pageSessionId);
      return before;
    } catch (error) {
      return null;
    }
  }

  // A reload reopens the page: it offers the kept sessions, even on a link.
  function reloaded() {
    return performance.getEntriesByType('navigation')[0]?.type === 'reload';
  }

  function newSessionId() {
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  }

  // The one session of the page before takes its place in the list, under an id its text gives,
  // so that two tabs opened at once take it in once. It leaves its old place only once kept anew.
  function takeInSingleSlot() {
    const store = localStore();
    try {
      const text = store?.getItem(SINGLE_SLOT);
      if (!text) return;
      let hash = 0x811c9dc5;  // FNV-1a
      for (let i = 0; i < text.length; i += 1) {
        hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193) >>> 0;
      }
      const key = `${KEPT_PREFIX}before-${hash.toString(16)}`;
      if (keptRecord(store, key)?.text !== text) {
        store.setItem(key, JSON.stringify({ keptAt: null, from: null, text }));
      }
      store.removeItem(SINGLE_SLOT);
    } catch (error) {
      // Left where it is: the list offers it once storage takes it.
    }
  }

  function keptWhen(session) {
    if (session.keptAt === null) return 'kept by the page before';
    const when = new Date(session.keptAt);
    return `kept ${when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' })}`;
  }

  // Keeps the session's text, at every key wait and at its end. A session with no keys has
  // nothing to resume and is not kept.
  function keepSession(text) {
    const store = localStore();
    if (keeping === null || text === '') return;
    const key = KEPT_PREFIX + pageSessionId;
    try {
      if (store === null) throw new Error('no storage');
      if (store.getItem(key) === null) makeRoom(store);
      store.setItem(key, JSON.stringify({ keptAt: Date.now(), from: keeping.from, text }));
    } catch (error) {
      refusedToKeep(error);
      return;
    }
    keepingRefused = false;
    letGoOfResumed(store, text);
  }

  function makeRoom(store) {
    const sessions = keptSessions();
    while (sessions.length >= MOST_KEPT) {
      const oldest = sessions.pop();
      store.removeItem(KEPT_PREFIX + oldest.id);
      panel.note(`The session ${keptWhen(oldest)} is let go: this browser keeps the ${MOST_KEPT} ` +
                 'sessions kept last.');
    }
  }

  function refusedToKeep(error) {
    if (keepingRefused) return;
    keepingRefused = true;
    const full = error?.name === 'QuotaExceededError' || error?.name === 'NS_ERROR_DOM_QUOTA_REACHED';
    panel.note(full ? 'The browser\'s storage for this page is full: this session is not kept from here ' +
                      'on; Save session still downloads it.'
                    : 'The browser does not keep this session (its storage refused it); ' +
                      'Save session still downloads it.');
  }

  // A resumed session's own keep holds all the keys of the one it went on from: that one goes,
  // unless another tab has kept more in it meanwhile.
  function letGoOfResumed(store, text) {
    const resumed = keeping.resumed;
    if (resumed === null || !text.startsWith(resumed.text)) return;
    keeping.resumed = null;
    const key = KEPT_PREFIX + resumed.id;
    if (keptRecord(store, key)?.text === resumed.text) store.removeItem(key);
  }

  // What the list says of a kept session: when, how many keys, what it started from.
  function keptSummary(session) {
    const keys = sessionKeyCount(SESSION_FILE, session.text);
    const parts = [keptWhen(session).replace(/^k/, 'K')];
    if (keys >= 0) parts.push(keys === 1 ? '1 key' : `${keys} keys`);
    if (session.from !== null) parts.push(session.from);
    if (session.id === tabSessionBefore) parts.push('in this tab');
    return parts.join(' · ');
  }

  function discardKept(session) {
    try {
      localStore()?.removeItem(KEPT_PREFIX + session.id);
    } catch (error) {
      // Nothing to let go of.
    }
  }

  function moduleFileText(name) {
    try {
      return Module.FS.readFile(name, { encoding: 'utf8' });
    } catch (error) {
      return '';
    }
  }

  // The session's results CSV. The running session keeps its rows as numbers and writes their
  // text to its results file only when asked (and at its end): the text of a row costs many
  // times the model's iteration that made it.
  function resultsText() {
    Module._hydral_page_write_results();
    return moduleFileText(RESULTS_FILE);
  }

  // Fields of CSV text as the program writes it: quoted fields may hold commas, quotes (doubled)
  // and line ends.
  function parseCsv(text) {
    const rows = [];
    let row = [];
    let field = '';
    let quoted = false;
    for (let i = 0; i < text.length; i += 1) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') {
          field += '"';
          i += 1;
        } else if (c === '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c === '"') {
        quoted = true;
      } else if (c === ',') {
        row.push(field);
        field = '';
      } else if (c === '\n') {
        row.push(field);
        rows.push(row);
        row = [];
        field = '';
      } else if (c !== '\r') {
        field += c;
      }
    }
    if (field !== '' || row.length > 0) {
      row.push(field);
      rows.push(row);
    }
    return rows;
  }

  // The program's variable catalogue (what the native --variables writes), read once the module
  // runs: [{ code, key, name, unit, diurnal, steady }], variable code at index code - 1, the units
  // those of the results CSV's numbers (g and mg); [] before the module runs.
  let catalogue = [];
  function variables() {
    if (catalogue.length === 0 && runtimeReady) {
      const [header, ...rows] = parseCsv(Module.UTF8ToString(Module._hydral_page_variables()));
      const at = (name) => header.indexOf(name);
      catalogue = rows.map((fields) => ({
        code: Number(fields[at('code')]),
        key: fields[at('key')],
        name: fields[at('name')],
        unit: fields[at('unit')],
        diurnal: Math.fround(Number(fields[at('diurnal_reference')])),
        steady: Math.fround(Number(fields[at('steady_reference')])),
      }));
    }
    return catalogue;
  }

  // "Name (unit)" of variable code (1..120); '' for any other code.
  function variableLabel(code) {
    const entry = Number.isInteger(code) ? variables()[code - 1] : undefined;
    return entry ? `${entry.name} (${entry.unit})` : '';
  }

  // { systolic, diastolic } (mm Hg) as the program shows them from the mean pressure V48, the
  // cardiac output V54 and the heart rate V56 (the results CSV's numbers); null when it shows none.
  let pressuresMemory = 0;  // two ints in the module's memory
  function bloodPressures(v48, v54, v56) {
    if (!runtimeReady) return null;
    if (pressuresMemory === 0) pressuresMemory = Module._malloc(8);
    if (Module._hydral_page_blood_pressures(v48, v54, v56, pressuresMemory) === 0) return null;
    const [systolic, diastolic] = Module.HEAP32.subarray(pressuresMemory >> 2, (pressuresMemory >> 2) + 2);
    return { systolic, diastolic };
  }

  // The keys of the session: the running (or last) one's file, or before any, the one kept last.
  function currentSessionText() {
    return sessionsStarted > 0 ? moduleFileText(sessionFile) : (keptSessions()[0]?.text ?? '');
  }

  // An opened file's name, as the program's messages will name it: a plain name of the module's
  // working directory, beside nothing of the program's own.
  function sessionFileName(name) {
    return /^[A-Za-z0-9_][A-Za-z0-9_.-]*\.keys$/.test(name) ? name : SESSION_FILE;
  }

  // The number of keys in the text of a session file called name, as the program reads it: -1
  // when it is no key script, which the program then says in its own words in the Output panel.
  // It leaves a running session as it is, even one waiting for a key.
  function sessionKeyCount(name, text) {
    const nameBytes = new TextEncoder().encode(`${name}\0`);
    const textBytes = new TextEncoder().encode(text);
    const memory = Module._malloc(nameBytes.length + textBytes.length);
    try {
      Module.HEAPU8.set(nameBytes, memory);
      Module.HEAPU8.set(textBytes, memory + nameBytes.length);
      return Module._hydral_page_session_keys(memory, memory + nameBytes.length, textBytes.length);
    } finally {
      Module._free(memory);
    }
  }

  screen.onKeyWait = () => {
    screenReading.keyWait();
    showTapHint(titlePageWaits());
    keepSession(moduleFileText(sessionFile));
    tell('keywait', { rows: rowsOf(screen.text), resultsRows: Module._hydral_page_result_rows() });
  };

  // Reopened with sessions kept: resume one of them, discard any, or begin a new session.
  function offerResume(sessions) {
    const offer = element('resume-offer');
    const list = element('kept-sessions');
    const choose = (session) => {
      offer.hidden = true;
      focusScreen();
      startSession(session);
    };
    list.replaceChildren(...sessions.map((session) => {
      const item = document.createElement('li');
      const summary = document.createElement('span');
      summary.className = 'kept-summary';
      summary.textContent = keptSummary(session);
      const resume = document.createElement('button');
      resume.type = 'button';
      resume.textContent = 'Resume';
      resume.onclick = () => choose({ name: SESSION_FILE, text: session.text, from: session.from,
                                      resumed: session });
      const discard = document.createElement('button');
      discard.type = 'button';
      discard.textContent = 'Discard';
      discard.setAttribute('aria-label', `Discard the session ${keptWhen(session)}`);
      discard.onclick = () => {
        discardKept(session);
        const left = sessions.filter((other) => other !== session);
        if (left.length > 0) {
          offerResume(left);
        } else {
          choose(null);
        }
      };
      const actions = document.createElement('div');
      actions.className = 'kept-actions';
      actions.append(resume, discard);
      item.append(summary, actions);
      return item;
    }));
    if (query.get('keys')) element('new-session').textContent = 'New session with this link\'s keys';
    element('new-session').onclick = () => choose(null);
    offer.hidden = false;
    list.querySelector('button').focus();
  }

  // --- sessions ------------------------------------------------------------------------------

  let sessionsStarted = 0;
  let runningSession = null;  // the promise of the running session

  // Ends the running session (by the interrupt, which it does not keep) and starts session.
  async function replaceSession(session) {
    element('resume-offer').hidden = true;
    if (sessionRunning) {
      screen.interrupt();
      await runningSession;
    }
    startSession(session);
  }

  function setRunning(running) {
    sessionRunning = running;
    // Before any session only a kept one has keys to save or link, and none has results yet.
    buttons.saveSession.disabled = buttons.copyLink.disabled =
      sessionsStarted === 0 && currentSessionText() === '';
    buttons.results.disabled = sessionsStarted === 0;
    buttons.endSession.disabled = !running;
    buttons.startAgain.disabled = running;
    pacing.sessionRunning(running);
    document.body.classList.toggle('ended', !running);
  }

  // session: { name, text, from, resumed } of the keys to replay first (from: what they came
  // from, resumed: the kept session they go on from); null for a new session, which the keys=
  // script starts (a session replayed holds the keys its script typed).
  function startSession(session = null) {
    runningSession = runSession(session);
    return runningSession;
  }

  async function runSession(session) {
    const args = [];
    const replayed = session !== null && session.text !== '';
    if (keyScript !== null && playScript && !replayed) {
      writeKeyScript();
      args.push('--keys', keyScript.name);
    }
    sessionFile = session ? session.name : SESSION_FILE;
    Module.FS.writeFile(sessionFile, session ? session.text : '');
    startKeeping(session, args.includes('--keys'));
    sessionNaming = { lesson: args.includes('--keys') ? keyScript.lesson : null, began: new Date() };
    args.push('--session', sessionFile, '--results', RESULTS_FILE, ...pacing.arguments());
    sessionsStarted += 1;
    const keyWaitsBefore = screen.keyWaits;
    screen.queue = [];
    screen.waiter = null;
    const framesBefore = screen.frames;
    setRunning(true);
    statusLine.textContent = '';
    showMessage('');
    tell('sessionstart', { lesson: sessionNaming.lesson });
    let status;
    try {
      status = await Module.ccall('hydral_page_session', 'number', ['string'], [args.join('\n')],
                                  { async: true });
    } catch (error) {
      panel.note(`The program stopped: ${error}`);
      setRunning(false);
      throw error;
    }
    const started = screen.frames !== framesBefore || screen.keyWaits !== keyWaitsBefore;
    if (started) {
      keepSession(moduleFileText(sessionFile));  // a Stop takes back the line that chose it
    } else if (status === 2 && args.includes('--keys')) {  // the script, not a session, was refused
      playScript = false;
      panel.note('Start again begins without the key script.');
    }
    sessionEnded(status);
  }

  // What this page keeps of the session started.
  function startKeeping(session, scriptPlayed) {
    const script = keyScript?.name === INLINE_SCRIPT_NAME ? 'the link\'s key script' : keyScript?.name;
    keeping = {
      from: session ? session.from ?? null : (scriptPlayed ? script : null),
      resumed: session?.resumed ? { id: session.resumed.id, text: session.resumed.text } : null,
    };
    keepingRefused = false;
  }

  function sessionEnded(status) {
    setRunning(false);
    statusLine.textContent = status === 0 ? 'The session has ended.'
                                          : `The session has ended (exit status ${status}).`;
    showMessage('The session has ended. Press Start again for a new one.');
    tell('sessionend', { status });
  }

  // What the page's other parts use (sessionFileName and programBinary serve the second instance
  // of the module, web/replay.js; loadScript the lesson's documents too), and what the tests (and
  // the curious) can read back.
  window.hydralPage = {
    on: (type, listener) => events.addEventListener(type, (event) => listener(event.detail)),
    showSide: (section, shown) => side.show(section, shown),
    note: (text) => panel.note(text),
    focusScreen: () => focusScreen(),
    download: (blob, name) => download(blob, name),
    downloadStem: () => downloadStem(),
    resultsText: () => resultsText(),
    sessionFileName: (name) => sessionFileName(name),
    loadScript: (source) => loadScript(source),
    programBinary: () => programLoaded.then(() => programBinary),
    parseCsv: (text) => parseCsv(text),
    variables: () => variables(),
    variableLabel: (code) => variableLabel(code),
    bloodPressures: (v48, v54, v56) => bloodPressures(v48, v54, v56),
    // A few words in the toolbar's status line, which a screen reader says politely.
    status: (text) => {
      statusLine.textContent = text;
    },
    query: () => new URLSearchParams(query),
    textRows: () => screen.text,
    frames: () => screen.frames,
    keyWaits: () => screen.keyWaits,
    typedAhead: () => screen.typedAhead,
    firstFrameAt: () => screen.firstFrameAt,
    lastBusyMs: () => screen.lastBusyMs,
    waitingForKey: () => screen.waiter !== null,
    waitsAtPause: () => waitsAtPause(),
    sessionRunning: () => sessionRunning,
    output: () => panel.text(),
    lastLink: () => lastLink,
    keptSessions: () => keptSessions(),
    keptText: () => keptSessions().find((session) => session.id === pageSessionId)?.text ?? null,
  };

  window.Module = {
    noInitialRun: true,
    hydralScreen: screen,
    stdout: (byte) => panel.put('out', byte),
    stderr: (byte) => panel.put('err', byte),
    preRun: [() => Object.assign(Module.ENV, environmentFromQuery())],
    onRuntimeInitialized: async () => {
      runtimeReady = true;
      placement = Module._malloc(16);
      keyName = Module._malloc(KEY_NAME_BYTES);
      layout();
      keyScript = await fetchKeyScript();
      pacing.fromLink();
      focusScreen();
      const linked = linkedSession();
      const sessions = keptSessions();
      // A link starts what it links to; the sessions kept stay kept.
      if (linked !== null || (query.get('keys') && !reloaded()) || sessions.length === 0) {
        startSession(linked === null ? null : { ...linked, from: 'a session link' });
      } else {
        // This tab's own session first.
        offerResume(sessions.sort((a, b) => (b.id === tabSessionBefore) - (a.id === tabSessionBefore)));
      }
    },
  };

  // A script beside the page, run once however often it is asked for.
  const scriptsLoaded = new Map();
  function loadScript(source) {
    if (!scriptsLoaded.has(source)) {
      scriptsLoaded.set(source, new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = source;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${source} could not be loaded`));
        document.body.appendChild(script);
      }));
    }
    return scriptsLoaded.get(source);
  }

  // A page opened from a file may run its neighbouring scripts but not read its neighbouring
  // files: the module then comes as a script too, and its binary is kept for a second instance
  // (programBinary; null when served, where each instance fetches it).
  let programBinary = null;

  async function loadProgram() {
    if (window.location.protocol === 'file:') {
      await loadScript('hydral_wasm.js');
      const bytes = atob(window.hydralWasmBase64);
      programBinary = new Uint8Array(bytes.length);
      for (let i = 0; i < bytes.length; i += 1) programBinary[i] = bytes.charCodeAt(i);
      window.Module.wasmBinary = programBinary;
      delete window.hydralWasmBase64;
    }
    await loadScript('hydral.js');
  }

  // --- exports for a handout: the picture at a scale, the screen's text, the files' names ----

  // The whole-number scale the screen is shown at on this display (1 to 3), or the one chosen.
  function pictureScale() {
    const chosen = element('picture-scale').value;
    if (chosen !== 'shown') return Number(chosen);
    const shown = (canvas.getBoundingClientRect().width * window.devicePixelRatio) / canvas.width;
    return Math.min(3, Math.max(1, Math.round(shown)));
  }

  // The screen with each pixel a square of scale x scale pixels of its colour, never blended.
  function pictureAtScale(scale) {
    if (scale === 1) return canvas;
    const picture = document.createElement('canvas');
    picture.width = canvas.width * scale;
    picture.height = canvas.height * scale;
    const drawing = picture.getContext('2d', { alpha: false });
    drawing.imageSmoothingEnabled = false;
    drawing.drawImage(canvas, 0, 0, picture.width, picture.height);
    return picture;
  }

  // What the session's downloads are called: hydral-LESSON-YYYY-MM-DD-HHMM, the lesson whose
  // script began the session (else "session") and the local time the session began.
  const pageOpenedAt = new Date();
  const LESSON_SCRIPTS = 'docs/documents.js';  // and the documents, as window.hydralDocuments
  let sessionNaming = { lesson: null, began: pageOpenedAt };

  function lessonOfScript(name) {
    return /^lessons\/([A-Za-z0-9_-]+)\.keys$/.exec(name ?? '')?.[1] ?? null;
  }

  // A page opened from a file cannot fetch a lesson's script, so a lesson's link carries the
  // script itself: the lesson is the one whose script it is, as the documents' script holds them.
  async function lessonOfText(text) {
    if (window.location.protocol !== 'file:') return null;
    try {
      await loadScript(LESSON_SCRIPTS);
    } catch (error) {
      return null;
    }
    const found = Object.entries(window.hydralLessonScripts ?? {}).find(([, script]) => script === text);
    return found === undefined ? null : lessonOfScript(`lessons/${found[0]}`);
  }

  function downloadStem() {
    const when = sessionNaming.began;
    const two = (number) => String(number).padStart(2, '0');
    const date = `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())}`;
    return `hydral-${sessionNaming.lesson ?? 'session'}-${date}-${two(when.getHours())}${two(when.getMinutes())}`;
  }

  element('copy-text').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(screen.text);
      statusLine.textContent = 'The screen\'s text is copied.';
    } catch (error) {
      panel.note('The screen\'s text could not be copied (the clipboard refused it).');
    }
  });

  // --- pace, pause and step -----------------------------------------------------------------

  // Pace: how fast a run draws its chart, in real seconds per simulated day, as --pace takes it
  // (instant: as fast as it can). A choice holds from that moment, in the run going on too (a
  // point waiting for its time is then due at the new pace), and each session starts at it. A
  // link may carry one (?pace=20), read as --pace reads it. Where the system asks for reduced
  // motion, runs draw at once whatever was chosen, and the control says so. The paces offered:
  // 5 and 10 s a day show a day's run in seconds; 20 s a day, an hour's point every 0.8 s, lets a
  // class follow it; 60 s a day, a point every 2.5 s, leaves time to talk over each.
  //
  // Pause holds the run at its next point (the screen still, the page free: the program waits on
  // the browser's timers); Step goes on one point and holds there again (unpaused, it holds at the
  // next point, as Pause does); Resume goes on at the pace. Keys typed meanwhile wait their turn.
  const paceControl = element('pace');
  const pauseButton = element('pause');
  const stepButton = element('step');
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const INSTANT = paceControl.options[0];
  const INSTANT_TEXT = INSTANT.textContent;
  const PACE_TITLE = paceControl.closest('label').title;

  const pacing = {
    chosen: INSTANT.value,  // the control's value chosen, the text --pace is given
    paused: false,

    secondsPerDay() {
      return reducedMotion.matches ? 0 : Number(this.chosen);
    },
    // What the program is given at its start: no pace for instant.
    arguments() {
      return this.secondsPerDay() > 0 ? ['--pace', this.chosen] : [];
    },
    // The control as it stands, and the running session's pace made so.
    show() {
      const reduced = reducedMotion.matches;
      INSTANT.textContent = reduced ? `${INSTANT_TEXT} (reduced motion)` : INSTANT_TEXT;
      paceControl.value = reduced ? INSTANT.value : this.chosen;
      paceControl.disabled = reduced;
      paceControl.closest('label').title = reduced
        ? 'Your system asks for reduced motion: runs draw at once' : PACE_TITLE;
      if (runtimeReady) Module._hydral_page_set_pace(this.secondsPerDay());
    },
    choose(value) {
      this.chosen = value;
      this.show();
    },
    // ?pace=SECONDS, when --pace takes it: the program says in the Output panel why it does not,
    // and the page notes that nothing changed.
    fromLink() {
      const value = query.get('pace');
      if (value === null || value === '') return;
      if (paceOfText(value) < 0) {
        panel.note(`The link's pace '${shownValue(value)}' is refused: runs draw at the pace chosen in the toolbar.`);
        return;
      }
      let option = [...paceControl.options].find((offered) => Number(offered.value) === Number(value));
      if (!option) {
        option = new Option(`${value} s a day`, value);
        paceControl.add(option);
      }
      this.choose(option.value);
    },
    // A link to the session carries the pace chosen, if any.
    intoLink(parameters) {
      if (Number(this.chosen) > 0) {
        parameters.set('pace', this.chosen);
      } else {
        parameters.delete('pace');
      }
    },
    setPaused(paused) {
      this.paused = paused;
      pauseButton.textContent = paused ? 'Resume' : 'Pause';
      pauseButton.title = paused ? 'Go on with the run at its pace' : 'Hold the run at its next point';
      if (runtimeReady) Module._hydral_page_hold(paused ? 1 : 0);
    },
    step() {
      if (this.paused) {
        Module._hydral_page_step();
      } else {
        this.setPaused(true);
      }
    },
    // A session's end lets go of its pause.
    sessionRunning(running) {
      pauseButton.disabled = stepButton.disabled = !running;
      if (!running && this.paused) this.setPaused(false);
    },
  };

  // text as --pace reads it: its seconds per simulated day, or -1 (the program then says why).
  function paceOfText(text) {
    const bytes = new TextEncoder().encode(text);
    const memory = Module._malloc(bytes.length + 1);
    try {
      Module.HEAPU8.set(bytes, memory);
      return Module._hydral_page_pace_of(memory, bytes.length);
    } finally {
      Module._free(memory);
    }
  }

  paceControl.addEventListener('change', () => {
    pacing.choose(paceControl.value);
    if (!focusMovedByKeys) focusScreen();  // chosen with the pointer: the keys go back to the screen
  });
  reducedMotion.addEventListener('change', () => pacing.show());
  pauseButton.addEventListener('click', () => {
    if (sessionRunning) pacing.setPaused(!pacing.paused);
  });
  stepButton.addEventListener('click', () => {
    if (sessionRunning) pacing.step();
  });
  Object.assign(window.hydralPage, {
    heldPoint: () => (runtimeReady ? Module._hydral_page_held() : 0),
    paused: () => pacing.paused,
    results: () => resultsText(),
  });
  pacing.show();

  // --- offline: a service worker keeps the site for visits without a network ---------------

  // Served over http(s) only: a page opened from a file has everything beside it already. When a
  // new build's worker takes over from the one that kept this page, the page says so (the first
  // worker of a first visit taking over is no news).
  function keepSiteForOffline() {
    if (window.location.protocol === 'file:' || !('serviceWorker' in navigator)) return;
    let kept = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (kept) panel.note('A new version of the page is ready: reload the page to use it.');
      kept = true;
    });
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
      panel.note(`The page could not be kept for use without a network: ${error.message}`);
    });
  }

  keepSiteForOffline();
  takeInSingleSlot();
  setRunning(false);
  buttons.startAgain.disabled = true;
  const programLoaded = loadProgram();
  programLoaded.catch((error) => showMessage(`The program could not be loaded: ${error.message}.`));
})();
