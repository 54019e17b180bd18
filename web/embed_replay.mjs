// Writes the second run's worker and the module's script as texts, for a page opened from a file:
// such a page may not start a worker from a file nor read one, so web/replay.js makes its worker
// from these texts instead (each as a Blob), with the binary the page loaded.
//
//   node web/embed_replay.mjs replay_sources.js replay_worker.js hydral.js
//
// The texts are JSON strings, read back exactly as written; the file is written whole or not
// at all.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

const [output, worker, module] = process.argv.slice(2);
const sources = { worker: readFileSync(worker, 'utf8'), module: readFileSync(module, 'utf8') };
const partial = `${output}.partial`;
writeFileSync(partial, '// The second run\'s worker and the module\'s script, for a page opened from a file. ' +
                       `Made by web/embed_replay.mjs.\nwindow.hydralReplaySources = ${JSON.stringify(sources)};\n`);
renameSync(partial, output);
