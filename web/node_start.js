// Under Node (the batch mode) the module reads its .wasm from beside this script: the glue would
// otherwise fetch() it by path, which Node's fetch cannot do. And the program sees the machine's
// own files, each top-level folder mounted where it is, in the working directory it was started
// in, so that --csv FILE writes where the native program would.
if (typeof process === 'object' && process.versions && process.versions.node) {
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
