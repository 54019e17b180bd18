// Under Node (the batch mode) the module reads its .wasm from beside this script: the glue would
// otherwise fetch() it by path, which Node's fetch cannot do. And the program sees the machine's
// own files, each top-level folder mounted where it is, in the working directory it was started
// in, so that --csv FILE writes where the native program would.
// An uncaught exception (a missing .wasm, an abort inside the module) is said in one line: Node
// would otherwise print the line of the script it came from, and this script is one long line.
// The module's own exit (an ExitStatus) is left to the module.
if (typeof process === 'object' && process.versions && process.versions.node) {
  var sayFailureInOneLine = function (failure) {
    if (failure && failure.name === 'ExitStatus') return;
    var text = failure && failure.message ? failure.message : String(failure);
    process.stderr.write('hydral: ' + text.split('\n')[0] + '\n');
    process.exit(1);
  };
  process.on('uncaughtException', sayFailureInOneLine);
  process.on('unhandledRejection', sayFailureInOneLine);
  // Standard output is written at once, bytes as they come, as natively: through the module's
  // terminal device the rows would be queued in memory until the run ends (the whole table of a
  // long run, gigabytes), since a write to a full pipe waits for the event loop.
  var pause = new Int32Array(new SharedArrayBuffer(4));
  var writeStandardOutput = function (stream, buffer, offset, length) {
    var fs = require('fs');
    for (var done = 0; done < length;) {
      try {
        done += fs.writeSync(1, buffer, offset + done, length - done);
      } catch (e) {
        if (e.code !== 'EAGAIN') throw new FS.ErrnoError(NODEFS.convertNodeCode(e));
        Atomics.wait(pause, 0, 0, 1);  // a millisecond for a full pipe to drain
      }
    }
    return length;
  };
  var initialisedBefore = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    var standardOutput = FS.getStream(1);
    standardOutput.stream_ops = Object.assign({}, standardOutput.stream_ops, { write: writeStandardOutput });
    if (initialisedBefore) initialisedBefore();
  };
  if (!Module['wasmBinary']) {
    Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'hydral.wasm'));
  }
  Module['preRun'] = [].concat(Module['preRun'] || [], function mountTheMachinesFiles() {
    var fs = require('fs');
    fs.readdirSync('/', { withFileTypes: true }).forEach(function (entry) {
      var folder = '/' + entry.name;
      if (!entry.isDirectory() || folder === '/dev' || folder === '/proc' || folder === '/sys') return;
      try { FS.mkdir(folder); } catch (e) { /* the module's own /tmp, /home */ }
      FS.mount(NODEFS, { root: folder }, folder);
    });
    FS.chdir(process.cwd());
  });
}
