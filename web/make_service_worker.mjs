// Writes the site's service worker: the template with this build's id (a hash of the names and
// bytes of the files it keeps) and the list of those files, relative to the site.
//   node make_service_worker.mjs TEMPLATE OUTPUT SITE_DIR FILE...
import { createHash } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [template, output, siteDir, ...files] = process.argv.slice(2);
if (!template || !output || !siteDir || files.length === 0) {
  console.error('usage: node make_service_worker.mjs TEMPLATE OUTPUT SITE_DIR FILE...');
  process.exit(2);
}

const hash = createHash('sha256');
const siteFiles = [];
for (const file of [...files].sort()) {
  const name = path.relative(siteDir, file).split(path.sep).join('/');
  if (name.startsWith('..') || path.isAbsolute(name)) {
    console.error(`make_service_worker: ${file} is not inside ${siteDir}`);
    process.exit(1);
  }
  const bytes = readFileSync(file);
  hash.update(`${name}\0${bytes.length}\0`);
  hash.update(bytes);
  // The page itself is asked for as the site's folder too.
  if (name === 'index.html') siteFiles.push('./');
  siteFiles.push(name);
}
const text = readFileSync(template, 'utf8');
const worker = text
  .replace("'@BUILD_ID@'", JSON.stringify(hash.digest('hex').slice(0, 16)))
  .replace("['@SITE_FILES@']", JSON.stringify(siteFiles));
if (worker === text) {
  console.error(`make_service_worker: ${template} has no place for the build's id and files`);
  process.exit(1);
}
// Never a half-written worker on the site.
writeFileSync(`${output}.part`, worker);
renameSync(`${output}.part`, output);
