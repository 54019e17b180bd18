// Runs to compare with the visible one, made unseen in a second instance of the module
// (web/replay_worker.js), so that the session on the screen is never disturbed: its module, its
// screen, its keys and its timing are the page's alone.
//
//   hydralReplay.replaySession(keysText, { name }) -> Promise of the results CSV that
//       `hydral --display headless --session NAME --results CSV` writes for those keys: the keys
//       replayed, and the session ended where they end, as the headless display ends it (as on an
//       interrupt). name is the session file's name in the program's messages.
//   hydralReplay.normalRun({ hours, intervalMinutes }) -> Promise of the CSV that
//       `hydral --batch --hours H --interval M --csv -` writes: the normal subject. A value left
//       out is the program's default.
//
// One worker, started on first use and kept; the runs are made one after another in the order
// asked. A run the program refuses (keys that are no key script, a session that does not replay,
// values out of their bounds) rejects with the program's own message; so does a module that
// cannot run, and the next request then starts a new worker.
'use strict';

(function () {
  const RESULTS_FILE = 'replay.csv';
  const NORMAL_FILE = 'normal.csv';

  let worker = null;  // the promise of { thread, pending, lost }, pending: id -> { resolve, reject }
  let lastId = 0;

  // Where the worker's script and the module come from. A page opened from a file may not start a
  // worker from a file, and such a worker may fetch nothing: the scripts then come as texts
  // (replay_sources.js), the worker's as a Blob, the module's with the binary the page loaded.
  async function workerSources() {
    if (window.location.protocol !== 'file:') return { script: 'replay_worker.js', module: { url: 'hydral.js' } };
    if (!window.hydralReplaySources) await window.hydralPage.loadScript('replay_sources.js');
    const sources = window.hydralReplaySources;
    return {
      script: URL.createObjectURL(new Blob([sources.worker], { type: 'text/javascript' })),
      module: { text: sources.module, wasmBinary: await window.hydralPage.programBinary() },
    };
  }

  async function startWorker() {
    const sources = await workerSources();
    const thread = new Worker(sources.script);
    const started = { thread, pending: new Map(), lost: null };  // lost: why it was let go
    thread.onmessage = (event) => {
      const answer = event.data;
      if ('failed' in answer) {
        letGo(started, `The run could not be made: ${answer.failed}.`);
        return;
      }
      const waiting = started.pending.get(answer.id);
      started.pending.delete(answer.id);
      if ('csv' in answer) {
        waiting.resolve(answer.csv);
      } else {
        waiting.reject(new Error(answer.error));
      }
    };
    thread.onerror = (event) => {
      event.preventDefault();
      letGo(started, `The run could not be made: ${event.message || 'its worker could not start'}.`);
    };
    thread.postMessage({ load: sources.module });
    return started;
  }

  // The worker can run nothing more: every run asked of it fails with message, and the next
  // request starts another.
  function letGo(started, message) {
    if (started.lost !== null) return;
    started.lost = message;
    started.thread.terminate();
    for (const waiting of started.pending.values()) waiting.reject(new Error(message));
    started.pending.clear();
    worker = null;
  }

  function workerStarted() {
    worker ??= startWorker().catch((error) => {
      worker = null;
      throw new Error(`The run could not be made: ${error.message}.`);
    });
    return worker;
  }

  // One run of the program in the worker: the CSV it wrote to output.
  async function runInWorker(args, input, output) {
    const started = await workerStarted();
    if (started.lost !== null) throw new Error(started.lost);
    lastId += 1;
    const id = lastId;
    return new Promise((resolve, reject) => {
      started.pending.set(id, { resolve, reject });
      started.thread.postMessage({ id, args, input, output });
    });
  }

  function replaySession(keysText, { name } = {}) {
    if (typeof keysText !== 'string') return Promise.reject(new TypeError('The keys to replay are no text.'));
    const file = window.hydralPage.sessionFileName(name ?? '');
    return runInWorker(['--display', 'headless', '--session', file, '--results', RESULTS_FILE],
                       { name: file, text: keysText }, RESULTS_FILE);
  }

  // An option's value as one argument of the command line, or nothing for one left out.
  function optionValue(option, value) {
    if (value === undefined || value === null) return [];
    if ((typeof value !== 'number' && typeof value !== 'string') || /[\n\r]/.test(String(value))) {
      throw new TypeError(`The value for ${option} is not a number.`);
    }
    return [option, String(value)];
  }

  function normalRun({ hours, intervalMinutes } = {}) {
    let args;
    try {
      args = ['--batch', ...optionValue('--hours', hours), ...optionValue('--interval', intervalMinutes),
              '--csv', NORMAL_FILE];
    } catch (error) {
      return Promise.reject(error);
    }
    return runInWorker(args, null, NORMAL_FILE);
  }

  window.hydralReplay = { replaySession, normalRun };
})();
