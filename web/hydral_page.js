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
// browser's local storage at every key wait, and keeps its results (--results) beside it.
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
      }
      this.entries = [];
    },
    text() {
      this.flush();
      return output.textContent;
    },
  };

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
    resumeAfterYield: null,
    onKeyWait: null,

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
    waitKey(wakeUp) {
      this.keyWaits += 1;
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
    close() {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      this.text = '';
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
    if (event.key === 'Tab') {
      focusMovedByKeys = true;
      return;
    }
    const control = event.target.closest('button, a, #panel');
    if (control === null) {
      if (pressKey(event.key, modifiersOf(event))) event.preventDefault();
    } else {
      onControlKey(event, control);
    }
  }

  // A key pressed on one of the page's controls or in the Output panel. Escape goes back to the
  // screen; on a toolbar control, a key the control has no use for (Enter and Space press it,
  // Ctrl, Alt and Meta are the browser's) is typed on the screen, which then has the keys. The
  // resume offer waits for its answer.
  function onControlKey(event, control) {
    if (control.closest('#resume-offer')) return;
    if (event.key === 'Escape') {
      focusMovedByKeys = true;
      focusScreen();
      event.preventDefault();
      return;
    }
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
  screenArea.addEventListener('click', focusScreen);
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
    button.addEventListener('click', () => pressKey(button.dataset.key, 0));
  }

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
    canvas.toBlob((blob) => download(blob, 'hydral-screen.png'), 'image/png');
  }

  buttons.picture.addEventListener('click', savePicture);
  buttons.endSession.addEventListener('click', () => {
    if (sessionRunning) screen.interrupt();
  });
  buttons.startAgain.addEventListener('click', () => {
    if (!sessionRunning) startSession();
  });
  buttons.saveSession.addEventListener('click', () => {
    const name = sessionFile === SESSION_FILE ? 'hydral-session.keys' : sessionFile;
    download(new Blob([currentSessionText()], { type: 'text/plain' }), name);
  });
  buttons.openSession.addEventListener('click', () => element('session-file').click());
  element('session-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    const text = await file.text();
    await replaceSession({ name: sessionFileName(file.name), text });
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
    download(new Blob([moduleFileText(RESULTS_FILE)], { type: 'text/csv' }), 'hydral-results.csv');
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
      if (name !== 'keys' && /^[A-Za-z_][A-Za-z0-9_]*$/.test(name)) environment[name] = value;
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

  // { name, text } of the keys= script, or null for none; text null when the file could not be
  // fetched, so the program reports the missing script itself. The script at an address of
  // another site is never fetched: the session starts without it.
  async function fetchKeyScript() {
    const value = query.get('keys');
    if (value === null || value === '') return null;
    if (!looksLikeAddress(value)) return { name: INLINE_SCRIPT_NAME, text: value };
    const script = ownSiteScript(value);
    if (script === null) {
      panel.note(refusedScriptNote(value));
      return null;
    }
    try {
      // A redirect to another site fails as well.
      const response = await fetch(script.url, { mode: 'same-origin' });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return { name: script.name, text: await response.text() };
    } catch (error) {
      panel.note(`The key script '${shownValue(value)}' could not be fetched (${error.message}).`);
      return { name: script.name, text: null };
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

  // --- the kept session ----------------------------------------------------------------------

  const STORAGE_KEY = 'hydral.session';
  const SESSION_FILE = 'session.keys';
  const RESULTS_FILE = 'results.csv';
  const SESSION_FRAGMENT = '#session=';
  let sessionFile = SESSION_FILE;  // the running session's file in the module's file system
  let lastLink = '';
  let storageRefused = false;

  function keptText() {
    try {
      return window.localStorage.getItem(STORAGE_KEY) ?? '';
    } catch (error) {
      return '';
    }
  }

  function keep(text) {
    try {
      window.localStorage.setItem(STORAGE_KEY, text);
    } catch (error) {
      if (!storageRefused) {
        panel.note('The browser does not keep this session (its storage refused it); ' +
                   'Save session still downloads it.');
      }
      storageRefused = true;
    }
  }

  function moduleFileText(name) {
    try {
      return Module.FS.readFile(name, { encoding: 'utf8' });
    } catch (error) {
      return '';
    }
  }

  // The keys of the session: the running (or last) one's file, or before any, the kept one.
  function currentSessionText() {
    return sessionsStarted > 0 ? moduleFileText(sessionFile) : keptText();
  }

  // An opened file's name, as the program's messages will name it: a plain name of the module's
  // working directory, beside nothing of the program's own.
  function sessionFileName(name) {
    return /^[A-Za-z0-9_][A-Za-z0-9_.-]*\.keys$/.test(name) ? name : SESSION_FILE;
  }

  screen.onKeyWait = () => keep(moduleFileText(sessionFile));

  // Reopened with a session kept: resume it, or begin a new one (with the link's key script).
  function offerResume() {
    const offer = element('resume-offer');
    if (keyScript !== null) element('new-session').textContent = 'New session with this link\'s keys';
    offer.hidden = false;
    element('resume').focus();
    const choose = (session) => {
      offer.hidden = true;
      focusScreen();
      startSession(session);
    };
    element('resume').onclick = () => choose({ name: SESSION_FILE, text: keptText() });
    element('new-session').onclick = () => choose(null);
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
    buttons.saveSession.disabled = buttons.copyLink.disabled = sessionsStarted === 0 && keptText() === '';
    buttons.results.disabled = sessionsStarted === 0;
    buttons.endSession.disabled = !running;
    buttons.startAgain.disabled = running;
    document.body.classList.toggle('ended', !running);
  }

  // session: { name, text } of the keys to replay first; null for a new session, which the
  // keys= script starts (a session replayed holds the keys its script typed).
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
    args.push('--session', sessionFile, '--results', RESULTS_FILE);
    sessionsStarted += 1;
    const keyWaitsBefore = screen.keyWaits;
    screen.queue = [];
    screen.waiter = null;
    const framesBefore = screen.frames;
    setRunning(true);
    statusLine.textContent = '';
    showMessage('');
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
      keep(moduleFileText(sessionFile));  // a Stop takes back the line that chose it
    } else if (status === 2 && args.includes('--keys')) {  // the script, not a session, was refused
      playScript = false;
      panel.note('Start again begins without the key script.');
    }
    sessionEnded(status);
  }

  function sessionEnded(status) {
    setRunning(false);
    statusLine.textContent = status === 0 ? 'The session has ended.'
                                          : `The session has ended (exit status ${status}).`;
    showMessage('The session has ended. Press Start again for a new one.');
  }

  // What the tests (and the curious) can read back.
  window.hydralPage = {
    textRows: () => screen.text,
    frames: () => screen.frames,
    keyWaits: () => screen.keyWaits,
    typedAhead: () => screen.typedAhead,
    firstFrameAt: () => screen.firstFrameAt,
    lastBusyMs: () => screen.lastBusyMs,
    waitingForKey: () => screen.waiter !== null,
    sessionRunning: () => sessionRunning,
    output: () => panel.text(),
    lastLink: () => lastLink,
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
      focusScreen();
      const linked = linkedSession();
      if (linked !== null || keptText() === '') {
        startSession(linked);
      } else {
        offerResume();
      }
    },
  };

  function loadScript(source) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = source;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${source} could not be loaded`));
      document.body.appendChild(script);
    });
  }

  // A page opened from a file may run its neighbouring scripts but not read its neighbouring
  // files: the module then comes as a script too.
  async function loadProgram() {
    if (window.location.protocol === 'file:') {
      await loadScript('hydral_wasm.js');
      const bytes = atob(window.hydralWasmBase64);
      const binary = new Uint8Array(bytes.length);
      for (let i = 0; i < bytes.length; i += 1) binary[i] = bytes.charCodeAt(i);
      window.Module.wasmBinary = binary;
      delete window.hydralWasmBase64;
    }
    await loadScript('hydral.js');
  }

  setRunning(false);
  buttons.startAgain.disabled = true;
  loadProgram().catch((error) => showMessage(`The program could not be loaded: ${error.message}.`));
})();
