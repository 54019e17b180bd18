// The second, unseen run: a module instance of its own in a Web Worker, which replays a session's
// keys with the headless display (as `hydral --display headless --session FILE --results CSV`
// does) or runs the normal subject in the batch mode (`hydral --batch ... --csv FILE`), and
// answers with the CSV the run wrote. The visible session's module, screen and keys are the
// page's, in another thread: nothing here reaches them.
//
// The page (web/replay.js) first sends { load }: the module's script, { url } where the worker
// can fetch it, else { text, wasmBinary }, the script itself and the binary (a page opened from a
// file, whose worker may fetch nothing, not even a Blob of the page's). Then
// each request { id, args, input, output }: input { name, text } a file to write first (or null),
// args the command line, output the file to read back. The answer is { id, csv } when the run
// ended with status 0, { id, error } otherwise, with the program's own words; { failed } says that
// the module cannot run at all (it did not load, or it stopped), and the page then lets this
// worker go.
'use strict';

// In a scope of its own: the module's script, loaded into this worker's global scope, has names
// of its own (a run() among them).
(function () {
  let errorBytes = [];
  let runtime = null;  // the promise of the module's runtime, from the load message on

  function loadModule({ url, text, wasmBinary }) {
    return new Promise((resolve, reject) => {
      self.Module = {
        noInitialRun: true,
        stdout: () => {},  // the two lines an interrupt writes there are no part of a result
        stderr: (byte) => {
          if (byte !== null && byte !== undefined) errorBytes.push(byte);
        },
        onRuntimeInitialized: () => resolve(self.Module),
        onAbort: (what) => reject(new Error(`the program stopped (${what})`)),
      };
      if (wasmBinary) self.Module.wasmBinary = wasmBinary;
      try {
        // The text is the build's own hydral.js, run in the global scope as importScripts runs it.
        if (url) {
          importScripts(url);
        } else {
          (0, eval)(text);
        }
      } catch (error) {
        reject(new Error(`the program could not be loaded (${error.message})`));
      }
    });
  }

  // What the program said on its error output during the run, without the last line end.
  function takeErrorText() {
    const text = new TextDecoder().decode(new Uint8Array(errorBytes));
    errorBytes = [];
    return text.replace(/\n$/, '');
  }

  function removeFile(module, name) {
    try {
      module.FS.unlink(name);
    } catch (error) {
      // Never made: the run stopped before it.
    }
  }

  // One run, to its end: the module runs the whole of it before the worker hears the next request.
  // An exception out of the module is an abort inside it, which leaves its instance unusable: it is
  // thrown on.
  function run(module, { args, input, output }) {
    if (input !== null) module.FS.writeFile(input.name, input.text);
    try {
      errorBytes = [];
      const status = module.ccall('hydral_page_session', 'number', ['string'], [args.join('\n')]);
      const said = takeErrorText();
      if (status !== 0) return { error: said || `The run ended with exit status ${status}.` };
      return readResult(module, output);
    } finally {
      if (input !== null) removeFile(module, input.name);
      removeFile(module, output);
    }
  }

  function readResult(module, output) {
    try {
      return { csv: module.FS.readFile(output, { encoding: 'utf8' }) };
    } catch (error) {
      // Too long for one string of this browser's, say.
      return { error: `The run's CSV could not be read back (${error.message ?? error}).` };
    }
  }

  // The module's script stops on a failure of its own (a binary that is no module) by a rejection
  // nobody awaits: it is this worker's end, said to the page as any other.
  self.onunhandledrejection = (event) => {
    event.preventDefault();
    self.postMessage({ failed: `the program stopped (${event.reason?.message ?? event.reason})` });
  };

  self.onmessage = (event) => {
    const request = event.data;
    if ('load' in request) {
      runtime = loadModule(request.load);
      runtime.catch((error) => self.postMessage({ failed: error.message }));
      return;
    }
    runtime.then((module) => {
      let answer;
      try {
        answer = run(module, request);
      } catch (error) {
        self.postMessage({ failed: `the program stopped (${error.message ?? error})` });
        return;
      }
      self.postMessage({ id: request.id, ...answer });
    }, () => {});  // said once, when it failed
  };
})();
