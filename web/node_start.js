// Under Node (the batch mode) the module reads its .wasm from beside this script: the glue would
// otherwise fetch() it by path, which Node's fetch cannot do.
if (typeof process === 'object' && process.versions && process.versions.node && !Module['wasmBinary']) {
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'hydral.wasm'));
}
