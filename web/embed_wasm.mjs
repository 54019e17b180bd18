// Writes the WebAssembly module as a script, for a page opened from a file: browsers let such a
// page run its neighbouring scripts but not read its neighbouring files, so the module the page
// loads from a web server as hydral.wasm comes to it there as hydral_wasm.js.
//
//   node web/embed_wasm.mjs hydral.wasm hydral_wasm.js
import { readFileSync, writeFileSync } from 'node:fs';

const [input, output] = process.argv.slice(2);
const base64 = readFileSync(input).toString('base64');
writeFileSync(output, `// ${input.split('/').pop()}, for a page opened from a file. Made by web/embed_wasm.mjs.\n` +
                      `window.hydralWasmBase64 = '${base64}';\n`);
