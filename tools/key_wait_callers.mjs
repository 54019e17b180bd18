// What Asyncify must instrument in the web build: the functions that can be on the stack when the
// program waits for the page (a key wait or a yield to the browser), in the names the link's
// lists take. The build's list (web/asyncify_only.txt, the link's ASYNCIFY_ONLY) is this tool's
// output, and the web build's test web_asyncify_list runs it with --check, which fails, naming
// them, when a function that can be on the stack at a wait is not in the list or was not
// instrumented in the module built: an unwind through a function Asyncify left alone corrupts
// the program's state without a word. --write LIST writes the list afresh.
//
//   node tools/key_wait_callers.mjs LINK_STAGES --classes COMPILE_COMMANDS \
//       --never-waits NAME,... [--check LIST | --write LIST] WAITING_IMPORT...
//
// LINK_STAGES is where the link, run with EMCC_DEBUG, kept its module at each stage
// (web/link_keeping_stages.sh): the one before binaryen ran ("post_finalize") and the one
// binaryen made ("wasm-opt"). tools/optimiser_merges.mjs takes the first through binaryen's -O3
// again, to the module Asyncify saw. COMPILE_COMMANDS is the web build's compile_commands.json.
//
// A function can be on the stack at a wait when it calls a waiting import, or calls a function
// that can, directly or through a pointer. A call through a pointer of the library's code can
// reach every function of the table with exactly the pointer's signature (the machine traps on
// any other). The JavaScript helpers for exceptions, invoke_SIGNATURE(pointer, ...), call through
// a pointer too (back in the module, through dynCall_SIGNATURE), and so does the signal handler's.
//
// That alone finds most of the program, since every wait is reached through virtual calls (the
// display's, the kit's) of the commonest signatures. So the calls through pointers of the
// program's own functions are narrowed with what the compiler knows of their classes
// (tools/llvm_calls.mjs): such a function W may reach through a pointer only what its source may
// reach, directly or not: the functions it names, the methods its virtual calls can reach by
// class, and anything of the signature of a call through a plain pointer. Everything W's source
// may reach is taken together, not W's own calls alone, because the optimiser inlines callees into
// W; what a library function W names may have been inlined too, so the signatures of its calls
// through pointers (and its callees') count as W's. A function of the program's own that no
// library code can hold a pointer to (see ownOnly) is reached only so. A function the optimiser
// kept for identical ones it dropped stands for all of them: what any of them may reach counts.
//
// --never-waits names functions taken on trust never to reach a wait (the build's
// ASYNCIFY_REMOVE list): the search stops at them. Modules are read as text with wasm-dis.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { libraryType, ownOnly, readProgram, virtualTargets } from './llvm_calls.mjs';
import { moduleBeforeAsyncify, moduleText } from './optimiser_merges.mjs';

const options = { '--never-waits': '', '--classes': null, '--check': null, '--write': null };
const positional = [];
for (let i = 2; i < process.argv.length; i++) {
  const arg = process.argv[i];
  if (arg in options && i + 1 < process.argv.length) options[arg] = process.argv[++i];
  else positional.push(arg);
}
const neverWaits = new Set(options['--never-waits'].split(',').filter(Boolean));
const [stagesPath, ...waitingImports] = positional;
if (!stagesPath || waitingImports.length === 0 || !options['--classes']) {
  console.error('usage: node key_wait_callers.mjs LINK_STAGES ' +
                '--classes COMPILE_COMMANDS.json [--never-waits NAME,NAME...] ' +
                '[--check LIST | --write LIST] WAITING_IMPORT...');
  process.exit(2);
}

function fail(message) {
  console.error(`key_wait_callers: ${message}`);
  process.exit(1);
}

// A name as the text format writes it (\2c for a comma), made readable: the lists the link
// reads are written so.
const readable = (name) =>
  name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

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


// The module's functions, by index: name (an import's by its field), signature, callees,
// signatures called through pointers; and its table.
function readModule(text) {
  const typeSignatures = new Map();
  const functions = [];
  const nameIndex = new Map();  // the text's function names to indices
  const table = [];
  let current = null;
  for (const line of text.split('\n')) {
    let match;
    if ((match = line.match(/^ \(type \$(\S+) \(func(.*)\)\)$/))) {
      typeSignatures.set(match[1], signatureOf(match[2]));
    } else if ((match = line.match(/^ \(import "[^"]*" "([^"]*)" \(func \$(\S+)(.*)\)\)$/))) {
      nameIndex.set(match[2], functions.length);
      functions.push({ name: match[1], signature: signatureOf(match[3]), calls: [], pointerCalls: [],
                       imported: true });
    } else if ((match = line.match(/^ \(func \$(\S+)(.*)$/))) {
      nameIndex.set(match[1], functions.length);
      const typeName = match[2].match(/^ \(type \$(\S+)\)/);
      current = { name: readable(match[1]), textName: match[1],
                  signature: typeName ? typeSignatures.get(typeName[1]) : signatureOf(match[2]),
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
  return { functions, table: table.map(resolve) };
}

// What each function of the program's own may reach through pointers, by what its source may
// reach (see the head): names, signatures at which anything of the table may be reached, and
// whether a class of the library's is called. The library functions its source names are read in
// the module from before inlining (unmerged), where each still has its own body.
function sourceReach(program, unmerged) {
  const unmergedIndex = new Map();
  unmerged.forEach((f, index) => { if (!unmergedIndex.has(f.name)) unmergedIndex.set(f.name, index); });
  // The signatures a library function's calls through pointers have, its callees' included.
  const libraryPointerCalls = new Map();
  const libraryCalls = (index) => {
    if (libraryPointerCalls.has(index)) return libraryPointerCalls.get(index);
    const signatures = new Set();
    const seen = new Set([index]);
    const todo = [index];
    while (todo.length > 0) {
      const f = unmerged[todo.pop()];
      for (const s of f.pointerCalls) signatures.add(s);
      for (const callee of f.calls) {
        const through = unmerged[callee].imported ? pointerCallOf(unmerged[callee].name) : null;
        if (through) signatures.add(through);
        if (!seen.has(callee) && !program.functions.has(unmerged[callee].name)) {
          seen.add(callee);
          todo.push(callee);
        }
      }
    }
    libraryPointerCalls.set(index, signatures);
    return signatures;
  };
  const ownReach = new Map();  // an IR function's own: names, signatures, library classes reached
  for (const [name, f] of program.functions) {
    const reach = { names: new Set(f.refs), signatures: new Set(f.pointerCalls), library: new Set() };
    for (const call of f.virtualCalls) {
      for (const target of virtualTargets(program, call)) reach.names.add(target);
      // A class of the library's may have derived classes in the library, whose vtables the
      // program's sources do not hold: their methods are reached by signature.
      if (libraryType(call.type)) reach.library.add(call.type);
    }
    for (const ref of f.refs) {
      if (!program.functions.has(ref) && unmergedIndex.has(ref)) {
        for (const s of libraryCalls(unmergedIndex.get(ref))) reach.signatures.add(s);
      }
    }
    ownReach.set(name, reach);
  }
  // Taken together over everything the source may reach from the function.
  const memo = new Map();
  return (name) => {
    if (memo.has(name)) return memo.get(name);
    const reach = { names: new Set(), signatures: new Set(), library: false };
    const seen = new Set([name]);
    const todo = [name];
    while (todo.length > 0) {
      const own = ownReach.get(todo.pop());
      if (!own) continue;
      for (const n of own.names) {
        reach.names.add(n);
        if (!seen.has(n)) {
          seen.add(n);
          todo.push(n);
        }
      }
      for (const s of own.signatures) reach.signatures.add(s);
      if (own.library.size > 0) reach.library = true;
    }
    memo.set(name, reach);
    return reach;
  };
}

// The exception helpers' JavaScript calls back into the module through dynCall_SIGNATURE(pointer,
// ...), which makes the call through the pointer the compiler gave the helper: any function of
// the table of that signature, the callees of the program's own direct calls among them. Where the
// signature has a 64-bit integer, JavaScript calls legalstub$dynCall_SIGNATURE instead (its halves
// as two 32-bit integers), into which the optimiser has inlined dynCall_SIGNATURE itself.
const isDynCall = (name) => /^(?:legalstub\$)?dynCall_[a-z]+$/.test(name);

// The functions that can be on the stack at a wait, each with the callee through which it waits.
function searchWaits(functions, waiting, table, program, standsFor, unmerged) {
  const names = functions.map((f) => f.name);
  const reachOf = sourceReach(program, unmerged);
  const reachedByOwnAlone = ownOnly(program);
  // The functions of the source each function of the module stands for.
  const sources = functions.map((f) => [f.name, ...(standsFor.get(f.textName) ?? [])].map(readable));
  const own = (index) => !functions[index].imported &&
                         sources[index].every((name) => program.functions.has(name));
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
    const reaches = own(caller) ? sources[caller].map(reachOf) : null;
    for (const signature of new Set(pointerCalls)) {
      for (const callee of bySignature.get(signature) ?? []) {
        // A function no library code can hold a pointer to is reached by name or class alone.
        const byClass = sources[callee].every((name) => reachedByOwnAlone.has(name));
        const reachedFrom = (r) => sources[callee].some((name) => r.names.has(name)) ||
          (!byClass && (r.signatures.has(signature) || r.signatures.has('any') ||
                        (r.library && !own(callee))));
        if (reaches ? reaches.some(reachedFrom) : !byClass || isDynCall(names[caller])) {
          callers[callee].add(caller);
        }
      }
    }
  });
  const reached = new Set(waiting);
  const towardsWait = new Map();  // a function reached to the callee through which it was
  const todo = [...waiting];
  while (todo.length > 0) {
    const callee = todo.shift();
    for (const caller of callers[callee]) {
      if (!reached.has(caller) && !neverWaits.has(names[caller])) {
        reached.add(caller);
        towardsWait.set(caller, callee);
        todo.push(caller);
      }
    }
  }
  const why = (index) => {
    const chain = [];
    for (let at = index; at !== undefined; at = towardsWait.get(at)) chain.push(names[at]);
    return chain.join('\n    which calls ');
  };
  return { reached, why };
}

// The functions binaryen instrumented: those that read Asyncify's state (the global that its
// export asyncify_get_state returns). The instrumented module has the same functions in the same
// order as the one Asyncify saw, and Asyncify's own functions after them.
function instrumentedIndices(text, count) {
  const getter = text.match(/^ \(export "asyncify_get_state" \(func \$(\S+)\)\)$/m);
  if (!getter) fail('the instrumented module has no asyncify_get_state');
  const functionTexts = text.split(/^(?= \(func )/m).slice(1);
  const getterText = functionTexts.find((t) => t.startsWith(` (func $${getter[1]} `));
  const state = getterText?.match(/\(global\.get \$(\S+?)\)/);
  if (!state) fail('cannot tell which global holds Asyncify\'s state');
  const reads = new RegExp(`\\(global\\.get \\$${state[1].replace(/[$]/g, '\\$&')}\\)`);
  const instrumented = new Set();
  functionTexts.slice(0, count).forEach((t, i) => { if (reads.test(t)) instrumented.add(i); });
  return instrumented;
}

// The first module of the link's stages whose stage is named so (emcc numbers them in order).
function linkStage(stage) {
  const found = readdirSync(stagesPath)
    .map((file) => file.match(new RegExp(`^emcc-([0-9]+)-${stage}\\.wasm$`)))
    .filter(Boolean).sort((a, b) => Number(a[1]) - Number(b[1]));
  if (found.length === 0) fail(`no stage "${stage}" of the link in ${stagesPath}`);
  return join(stagesPath, found[0][0]);
}

async function main() {
  const directory = mkdtempSync(join(tmpdir(), 'key-wait-callers-'));
  try {
    const seen = moduleBeforeAsyncify(linkStage('post_finalize'), directory);
    const { functions, table } = readModule(seen.text);
    const program = await readProgram(options['--classes']);
    const importCount = functions.filter((f) => f.imported).length;
    const waiting = waitingImports.map((name) => {
      const index = functions.findIndex((f) => f.imported && f.name === name);
      if (index < 0) fail(`the module does not import "${name}"`);
      return index;
    });
    const { reached, why } = searchWaits(functions, waiting, table, program, seen.standsFor,
                                         readModule(seen.unmerged).functions);
    const defined = [...reached].filter((index) => !functions[index].imported).sort((a, b) => a - b);
    const callers = [...new Set(defined.map((index) => functions[index].name))].sort();
    console.error(`key_wait_callers: ${callers.length} of the module's ` +
                  `${functions.length - importCount} functions can be on the stack at a wait`);
    if (options['--write']) {
      writeFileSync(options['--write'], callers.map((name) => `${name}\n`).join(''));
      return;
    }
    if (!options['--check']) {
      process.stdout.write(callers.map((name) => `${name}\n`).join(''));
      return;
    }
    const listed = new Set(readFileSync(options['--check'], 'utf8').split('\n').filter(Boolean));
    const instrumented = instrumentedIndices(moduleText(linkStage('wasm-opt')),
                                             functions.length - importCount);
    const definedIndex = (index) => index - importCount;
    const missing = defined.filter((index) => !listed.has(functions[index].name) ||
                                              !instrumented.has(definedIndex(index)));
    if (missing.length > 0) {
      fail(`${missing.length} functions can be on the stack at a wait but are not instrumented ` +
           `(${options['--check']} is made with --write):\n` +
           missing.map((index) => `  ${why(index)}\n`).join(''));
    }
    const extra = [...listed].filter((name) => !callers.includes(name));
    if (extra.length > 0) {
      console.error(`key_wait_callers: ${extra.length} listed functions need no instrumenting:\n` +
                    extra.map((name) => `  ${name}\n`).join(''));
    }
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

await main();
