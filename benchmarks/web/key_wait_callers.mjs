// What Asyncify must instrument in the web build, at the least, read off the built module: the
// functions that can be on the stack when the program waits for the page (a key wait or a yield
// to the browser). They are printed, one a line, in the names the link's lists take; a summary
// goes to standard error. A list of them (ASYNCIFY_ONLY) is only as small as this analysis is
// fine, so this is the figure to look at before trying one.
//
// The module must come with its link's symbol map, so it is linked apart (the map is no file of
// the site), with web/CMakeLists.txt's ASYNCIFY_IMPORTS and ASYNCIFY_REMOVE lists:
//
//   cmake --preset web -B build/web-symbols -DHYDRAL_WEB_DIR=$PWD/build/web-symbols/site \
//       -DCMAKE_EXE_LINKER_FLAGS=--emit-symbol-map
//   NODE_PATH=/usr/share/nodejs cmake --build build/web-symbols --target hydral -j4
//   node benchmarks/web/key_wait_callers.mjs build/web-symbols/site/hydral.wasm \
//       build/web-symbols/site/hydral.js.symbols hydral_page_wait_key hydral_page_yield \
//       --never-waits printf_core,fmt_fp,... > callers.txt
//
// A function can be on the stack at a wait when it calls a waiting import, or calls a function
// that can, directly or through a function pointer. A call through a pointer can reach every
// function of the table with exactly the pointer's signature (the machine traps on any other),
// so such a call is followed to all of them. The JavaScript helpers for exceptions,
// invoke_SIGNATURE(pointer, ...), call through a pointer too, and so does the signal handler's.
// --never-waits names functions taken on trust never to reach a wait (the build's
// ASYNCIFY_REMOVE list): the search stops at them. The module is read as text with wasm-dis.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const args = process.argv.slice(2);
const neverWaitsAt = args.indexOf('--never-waits');
const neverWaits = new Set(neverWaitsAt >= 0 ? args[neverWaitsAt + 1].split(',') : []);
const [modulePath, symbolMapPath, ...waitingImports] = args.filter(
  (a, i) => neverWaitsAt < 0 || (i !== neverWaitsAt && i !== neverWaitsAt + 1));
if (!modulePath || !symbolMapPath || waitingImports.length === 0) {
  console.error('usage: node key_wait_callers.mjs MODULE.wasm SYMBOL_MAP WAITING_IMPORT... ' +
                '[--never-waits NAME,NAME...]');
  process.exit(2);
}

function fail(message) {
  console.error(`key_wait_callers: ${message}`);
  process.exit(1);
}

// A signature as the text format writes it: "i32 i32 -> i32", "-> none".
function signatureOf(text) {
  const params = [];
  for (const match of text.matchAll(/\(param((?: [a-z0-9]+)+)\)|\(param \$\S+ ([a-z0-9]+)\)/g)) {
    params.push(...(match[1] ? match[1].trim().split(' ') : [match[2]]));
  }
  const result = text.match(/\(result ([a-z0-9 ]+)\)/);
  return `${params.join(' ')} -> ${result ? result[1] : 'none'}`;
}

// What invoke_SIGNATURE calls: the letters are the result, then the parameters after the pointer.
const letterTypes = { v: 'none', i: 'i32', j: 'i64', f: 'f32', d: 'f64' };
function invokedSignature(letters) {
  const types = [...letters].map((letter) => letterTypes[letter]);
  if (types.includes(undefined)) fail(`an invoke of unknown signature "${letters}"`);
  return `${types.slice(1).join(' ')} -> ${types[0]}`;
}

function pointerCallOf(importName) {
  const invoke = importName.match(/^(?:legalimport\$)?invoke_([a-z]+)$/);
  if (invoke) return invokedSignature(invoke[1]);
  if (importName === '__call_sighandler') return 'i32 -> none';
  return null;
}

function readModule() {
  const text = execFileSync('wasm-dis', [modulePath], { maxBuffer: 1 << 30, encoding: 'utf8' });
  const typeSignatures = new Map();
  const functions = [];  // by index: signature, callees, signatures called through pointers
  const nameIndex = new Map();  // the text's function names to indices
  const table = [];
  let current = null;
  let importCount = 0;
  for (const line of text.split('\n')) {
    let match;
    if ((match = line.match(/^ \(type \$(\S+) \(func(.*)\)\)$/))) {
      typeSignatures.set(match[1], signatureOf(match[2]));
    } else if ((match = line.match(/^ \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)\)\)$/))) {
      nameIndex.set(match[1], functions.length);
      functions.push({ signature: signatureOf(match[2]), calls: [], pointerCalls: [],
                       imported: true });
      importCount += 1;
    } else if ((match = line.match(/^ \(func \$(\S+)(.*)$/))) {
      nameIndex.set(match[1], functions.length);
      const typeName = match[2].match(/^ \(type \$(\S+)\)/);
      current = { signature: typeName ? typeSignatures.get(typeName[1]) : signatureOf(match[2]),
                  calls: [], pointerCalls: [], imported: false };
      functions.push(current);
    } else if (/^ \(elem /.test(line)) {
      const entries = line.replace(/\(table \$\S+\)/, '').replace(/\([a-z0-9.]+ [^()]*\)/, '');
      for (const entry of entries.matchAll(/\$(\S+?)(?=[ )]|$)/g)) table.push(entry[1]);
    } else if (/^ \(/.test(line)) {
      current = null;
    } else if (current) {
      for (const call of line.matchAll(/\((?:return_)?call \$(\S+?)(?=[ )]|$)/g)) {
        current.calls.push(call[1]);
      }
      const pointerCall = /\((?:return_)?call_indirect (?:\$\S+ )?\(type \$(\S+?)\)/g;
      for (const call of line.matchAll(pointerCall)) {
        if (!typeSignatures.has(call[1])) fail(`a pointer call of unknown type "${call[1]}"`);
        current.pointerCalls.push(typeSignatures.get(call[1]));
      }
    }
  }
  if (table.length === 0) fail('no function table found in the module');
  const resolve = (name) => {
    if (!nameIndex.has(name)) fail(`a call to "${name}", which is not a function of the module`);
    return nameIndex.get(name);
  };
  for (const f of functions) f.calls = f.calls.map(resolve);
  return { functions, importCount, table: table.map(resolve) };
}

// The symbol map's names, in the text format's escapes (\2c for a comma), made readable: the
// lists the link reads are written so.
function readSymbolMap(count) {
  const names = new Array(count);
  for (const line of readFileSync(symbolMapPath, 'utf8').split('\n')) {
    const match = line.match(/^(\d+):(.*)$/);
    if (match) names[Number(match[1])] = match[2].replace(/\\([0-9a-f]{2})/g, (_, hex) =>
      String.fromCharCode(parseInt(hex, 16)));
  }
  if (names.length !== count || names.includes(undefined)) {
    fail('the symbol map is not the module\'s: it does not name its functions one for one');
  }
  return names;
}

function keyWaitCallers() {
  const { functions, importCount, table } = readModule();
  const names = readSymbolMap(functions.length);
  const bySignature = new Map();
  for (const index of table) {
    const signature = functions[index].signature;
    if (!bySignature.has(signature)) bySignature.set(signature, []);
    bySignature.get(signature).push(index);
  }
  // Who calls each function, directly or through a pointer.
  const callers = functions.map(() => new Set());
  functions.forEach((f, caller) => {
    const pointerCalls = [...f.pointerCalls];
    for (const callee of f.calls) {
      callers[callee].add(caller);
      const through = functions[callee].imported ? pointerCallOf(names[callee]) : null;
      if (through) pointerCalls.push(through);
    }
    for (const signature of pointerCalls) {
      for (const callee of bySignature.get(signature) ?? []) callers[callee].add(caller);
    }
  });
  const waiting = waitingImports.map((name) => {
    const index = names.slice(0, importCount).indexOf(name);
    if (index < 0) fail(`the module does not import "${name}"`);
    return index;
  });
  const reached = new Set(waiting);
  const todo = [...waiting];
  while (todo.length > 0) {
    for (const caller of callers[todo.pop()]) {
      if (!reached.has(caller) && !neverWaits.has(names[caller])) {
        reached.add(caller);
        todo.push(caller);
      }
    }
  }
  const defined = [...reached].filter((index) => !functions[index].imported);
  return { callers: [...new Set(defined.map((index) => names[index]))].sort(),
           definedCount: functions.length - importCount };
}

const { callers, definedCount } = keyWaitCallers();
process.stdout.write(callers.map((name) => `${name}\n`).join(''));
console.error(`key_wait_callers: ${callers.length} of the module's ${definedCount} functions ` +
              'can be on the stack at a wait');
