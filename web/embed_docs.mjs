// Writes the documents and the lessons' key scripts as a script, for the documents opened from
// a file: browsers let such a page run its neighbouring scripts but not read its neighbouring
// files, so the markdown the viewer fetches from a web server comes to it there as documents.js,
// and a lesson's link can carry its script itself to a page that cannot fetch it.
//
//   node web/embed_docs.mjs documents.js handbook.md lessons.md ... haemorrhage.keys ...
//
// The texts are JSON strings, read back exactly as written; the file is written whole or not
// at all.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [output, ...inputs] = process.argv.slice(2);
const texts = (extension) => Object.fromEntries(inputs.filter((file) => path.extname(file) === extension)
  .map((file) => [path.basename(file), readFileSync(file, 'utf8')]));

const script = '// The documents and the lessons\' scripts, for the documents opened from a file. ' +
               'Made by web/embed_docs.mjs.\n' +
               `window.hydralDocuments = ${JSON.stringify(texts('.md'))};\n` +
               `window.hydralLessonScripts = ${JSON.stringify(texts('.keys'))};\n`;
const partial = `${output}.partial`;
writeFileSync(partial, script);
renameSync(partial, output);
