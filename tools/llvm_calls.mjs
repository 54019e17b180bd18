// What each C++ function of the program can call, read off the compiler's own view of it: every
// translation unit of a build is compiled once more to LLVM assembly, without optimisation (so no
// call is inlined away) and with the type facts that whole-program devirtualisation uses:
//
//   -flto -fwhole-program-vtables -fvirtual-function-elimination -fvisibility=hidden
//
// With these, each virtual call loads its target through llvm.type.checked.load(vtable, offset,
// class), and each vtable names, by !type, every class it may stand for and where that class's
// part of it begins. So a virtual call can reach, in every vtable that may stand for the call's
// class, the function at that offset: the methods of the classes derived from the call's static
// type, not every function of its signature. The library's class templates (std::function and
// the like) are made hidden too for this reading only (_LIBCPP_TYPE_VIS and _LIBCPP_TEMPLATE_VIS
// empty), so that their virtual calls are typed as well; visibility changes no call.
//
// A call through any other pointer is kept as a call through a pointer of its signature, as the
// machine sees it ("i32 i32 -> none"). A function named in another function's body (called, or
// its address taken) counts as called: a function whose address is taken may be called later.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';

export const analysisFlags = ['-S', '-emit-llvm', '-O0', '-flto', '-fwhole-program-vtables',
                              '-fvirtual-function-elimination', '-fvisibility=hidden',
                              '-D_LIBCPP_TYPE_VIS=', '-D_LIBCPP_TEMPLATE_VIS='];

// The words of a compile command, split as a POSIX shell splits the ones CMake writes.
export function commandWords(command) {
  const words = [];
  let word = null;
  for (let i = 0; i < command.length; i++) {
    const c = command[i];
    if (c === ' ' || c === '\t') {
      if (word !== null) words.push(word);
      word = null;
      continue;
    }
    word ??= '';
    if (c === '\\' && i + 1 < command.length) {
      word += command[++i];
    } else if (c === "'") {
      const end = command.indexOf("'", i + 1);
      if (end < 0) throw new Error(`an unclosed quote in: ${command}`);
      word += command.slice(i + 1, end);
      i = end;
    } else if (c === '"') {
      for (i++; i < command.length && command[i] !== '"'; i++) {
        if (command[i] === '\\' && '"\\$`'.includes(command[i + 1])) i++;
        word += command[i];
      }
      if (i >= command.length) throw new Error(`an unclosed quote in: ${command}`);
    } else {
      word += c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

// The entry's command, writing LLVM assembly to output instead of its object.
export function analysisCommand(entry, output) {
  const words = entry.arguments ?? commandWords(entry.command);
  const out = words.indexOf('-o');
  const compile = words.indexOf('-c');
  if (out < 0 || compile < 0) throw new Error(`not a compile command: ${words.join(' ')}`);
  const result = [...words];
  result[out + 1] = output;
  result.splice(compile, 0, ...analysisFlags);
  return result;
}

function run(words, cwd) {
  return new Promise((resolve, reject) => {
    const child = spawn(words[0], words.slice(1), { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', reject);
    child.on('close', (code) => code === 0 ? resolve()
      : reject(new Error(`${words[0]} failed (${code}) on ${words.at(-1)}:\n${errors}`)));
  });
}

// Compiles every entry of compile_commands.json (those whose file passes keep) and reads them.
export async function readProgram(compileCommandsPath, keep = () => true, jobs = 4) {
  const entries = JSON.parse(readFileSync(compileCommandsPath, 'utf8')).filter((e) => keep(e.file));
  const directory = mkdtempSync(join(tmpdir(), 'llvm-calls-'));
  try {
    const outputs = entries.map((_, i) => join(directory, `${i}.ll`));
    let next = 0;
    const worker = async () => {
      while (next < entries.length) {
        const i = next++;
        await run(analysisCommand(entries[i], outputs[i]), entries[i].directory);
      }
    };
    await Promise.all(Array.from({ length: Math.min(jobs, cpus().length) }, worker));
    const program = newProgram();
    outputs.forEach((output, i) => readModule(readFileSync(output, 'utf8'), `${i}`, program));
    return demangled(program);
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

function newProgram() {
  return {
    functions: new Map(),  // name: { refs: Set of names, virtualCalls: [{ type, offset }],
                           //         pointerCalls: Set of signatures }
    vtables: [],           // { entries: [name or null, one per 4 bytes], types: [{ type, offset }] }
    addressTaken: new Set(),  // functions named other than as a call's callee, or in a constant
  };                          // other than a vtable
}

const symbol = String.raw`@(?:"(?:[^"\\]|\\.)*"|[-\w$.]+)`;
const register = String.raw`%(?:"(?:[^"\\]|\\.)*"|[-\w$.]+)`;
const unquote = (name) => name.startsWith('@"') ? name.slice(2, -1) : name.slice(1);

// A metadata type name: the string of a class or function type; a class with internal linkage
// has a distinct node instead, which only its own module can name.
function typeName(text, moduleId) {
  const string = text.match(/^!"(.*)"$/);
  return string ? string[1] : `${moduleId}:${text}`;
}

// An LLVM type as a WebAssembly value type (pointers and small integers are i32 on wasm32).
function valueType(type) {
  if (type === 'void') return 'none';
  if (type.endsWith('*') || /^i(1|8|16|32)$/.test(type)) return 'i32';
  return { i64: 'i64', float: 'f32', double: 'f64' }[type] ?? null;
}

// The signature of an indirect call as the machine's call_indirect checks it, or null when its
// types cannot be read (it then may reach any function through a pointer).
function callSignature(resultType, argumentText) {
  const params = [];
  let depth = 0;
  let start = 0;
  const pieces = [];
  for (let i = 0; i < argumentText.length; i++) {
    const c = argumentText[i];
    if ('([{<'.includes(c)) depth++;
    else if (')]}>'.includes(c)) depth--;
    else if (c === ',' && depth === 0) {
      pieces.push(argumentText.slice(start, i));
      start = i + 1;
    }
  }
  if (argumentText.trim() !== '') pieces.push(argumentText.slice(start));
  for (const piece of pieces) {
    const type = piece.trim().match(/^(%"[^"]*"\**|%[-\w.$]+\**|[a-z0-9]+\**|\{[^}]*\}\**)/);
    const value = type && valueType(type[1]);
    if (!value) return null;
    params.push(value);
  }
  const result = valueType(resultType);
  return result ? `${params.join(' ')} -> ${result}` : null;
}

// The elements of a constant's initializer (vtable arrays of i8*), flattened, each as text.
function initializerElements(initializer) {
  const text = initializer.replace(/\[[0-9]+ x i8\*\]/g, '');
  const elements = [];
  const stack = [];
  let start = -1;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if ('([{'.includes(c)) {
      stack.push(c);
      if (c === '[' && stack.length === 2) start = i + 1;
    } else if (')]}'.includes(c)) {
      if (c === ']' && stack.length === 2) elements.push(text.slice(start, i));
      stack.pop();
    } else if (c === ',' && stack.length === 2 && stack[1] === '[') {
      elements.push(text.slice(start, i));
      start = i + 1;
    }
  }
  return elements;
}

// The part of a global's line after its type: "{ [3 x i8*] } { [3 x i8*] [...] }, align 4".
function skipType(text) {
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    if ('([{'.includes(text[i])) depth++;
    else if (')]}'.includes(text[i])) {
      if (--depth === 0) return text.slice(i + 1);
    } else if (depth === 0 && text[i] === ' ' && i > 0) {
      return text.slice(i);
    }
  }
  return '';
}

function readModule(text, moduleId, program) {
  const lines = text.split('\n');
  const metadata = new Map();
  const definedHere = new Set();
  const namedHere = new Set();
  for (const line of lines) {
    let match;
    if ((match = line.match(/^(![0-9]+) = (?:distinct )?!\{i64 (-?[0-9]+), (![^}]*)\}$/))) {
      metadata.set(match[1], { offset: Number(match[2]), type: typeName(match[3], moduleId) });
    } else if ((match = line.match(/^(![0-9]+) = (?:distinct )?!\{i64 ([0-9]+)\}$/))) {
      metadata.set(match[1], { visibility: Number(match[2]) });
    } else if ((match = line.match(new RegExp(`^define [^@]*(${symbol})\\(`)))) {
      definedHere.add(unquote(match[1]));
    } else if ((match = line.match(new RegExp(`^declare [^@]*(${symbol})\\(`)))) {
      namedHere.add(unquote(match[1]));
    } else if ((match = line.match(new RegExp(`^(${symbol}) = .*\\balias `)))) {
      definedHere.add(unquote(match[1]));
    }
  }
  const isFunction = (name) => definedHere.has(name) || namedHere.has(name);
  let current = null;
  let definitions = null;  // the current function's registers: name to the text defining it
  const pendingCalls = [];
  const finishFunction = () => {
    for (const { callee, resultType, argumentText } of pendingCalls) {
      const virtualCall = virtualCallOf(callee, definitions, moduleId);
      if (virtualCall) current.virtualCalls.push(virtualCall);
      else current.pointerCalls.add(callSignature(resultType, argumentText) ?? 'any');
    }
    pendingCalls.length = 0;
    current = null;
  };
  for (const line of lines) {
    let match;
    if (current) {
      if (line === '}') {
        finishFunction();
        continue;
      }
      const definition = line.match(new RegExp(`^\\s*(${register}) = (.*)$`));
      // (less the metadata attached: ", !nosanitize !9")
      if (definition) {
        definitions.set(definition[1], definition[2].replace(/(?:, ![-\w.]+ ![0-9]+)+$/, ''));
      }
      const callee = line.match(new RegExp(`\\b(?:call|invoke)\\b.*? (${symbol})\\(`));
      for (const ref of line.matchAll(new RegExp(symbol, 'g'))) {
        const name = unquote(ref[0]);
        if (!isFunction(name) || name.startsWith('llvm.')) continue;
        current.refs.add(name);
        if (!callee || ref.index !== callee.index + callee[0].length - callee[1].length - 1) {
          program.addressTaken.add(name);
        }
      }
      const call = line.match(new RegExp(
        `\\b(?:call|invoke)\\b(?: [a-z_]+(?:\\([^)]*\\))?)* (.+?) (${register})\\((.*)\\)`));
      if (call && !/ asm /.test(line)) {
        pendingCalls.push({ callee: call[2],
                            resultType: call[1].replace(/^(?:noundef |zeroext |signext )+/, ''),
                            argumentText: call[3] });
      }
    } else if ((match = line.match(new RegExp(`^define [^@]*(${symbol})\\(`)))) {
      const name = unquote(match[1]);
      if (!program.functions.has(name)) {
        program.functions.set(name, { refs: new Set(), virtualCalls: [], pointerCalls: new Set() });
      }
      current = program.functions.get(name);
      definitions = new Map();
    } else if ((match = line.match(new RegExp(`^(${symbol}) = .*? constant (.*)$`))) &&
               / !type !/.test(line)) {
      const entries = initializerElements(skipType(match[2])).map((element) => {
        const ref = element.match(new RegExp(symbol));
        return ref && isFunction(unquote(ref[0])) ? unquote(ref[0]) : null;
      });
      const types = [...line.matchAll(/!type (![0-9]+)/g)].map((m) => {
        if (!metadata.has(m[1])) throw new Error(`unreadable type metadata ${m[1]}`);
        return metadata.get(m[1]);
      });
      // Only a vtable seen by this program alone (1, its linkage unit; 2, its translation unit)
      // is reached by checked loads alone.
      const visibility = line.match(/!vcall_visibility (![0-9]+)/);
      const hidden = visibility !== null && metadata.get(visibility[1])?.visibility > 0;
      program.vtables.push({ entries, types, hidden });
    } else if ((match = line.match(new RegExp(`^(${symbol}) = .*\\balias [^@]*(${symbol})$`)))) {
      // Another name of a function (a complete object's constructor for its base one): a call.
      const name = unquote(match[1]);
      if (!program.functions.has(name)) {
        program.functions.set(name, { refs: new Set(), virtualCalls: [], pointerCalls: new Set() });
      }
      program.functions.get(name).refs.add(unquote(match[2]));
    } else if (/^@/.test(line)) {
      for (const ref of line.matchAll(new RegExp(symbol, 'g'))) {
        if (ref.index > 0 && isFunction(unquote(ref[0]))) program.addressTaken.add(unquote(ref[0]));
      }
    }
  }
}

// A call through a register loaded by llvm.type.checked.load: { type, offset } (offset null when
// it is not a constant, as for a pointer to a virtual member function).
function virtualCallOf(callee, definitions, moduleId) {
  let value = callee;
  for (let step = 0; step < 8; step++) {
    const text = definitions.get(value);
    if (!text) return null;
    let match;
    if ((match = text.match(new RegExp(`^bitcast .*? (${register}) to `)))) {
      value = match[1];
    } else if ((match = text.match(new RegExp(`^extractvalue \\{ i8\\*, i1 \\} (${register}), 0$`)))) {
      value = match[1];
    } else if ((match = text.match(
      /@llvm\.type\.checked\.load\(i8\* \S+, i32 (\S+), metadata (![^)]*)\)/))) {
      return { type: typeName(match[2], moduleId),
               offset: /^-?[0-9]+$/.test(match[1]) ? Number(match[1]) : null };
    } else {
      return null;
    }
  }
  return null;
}

// The program with every name as the linker's name section writes it (demangled).
function demangled(program) {
  const mangled = new Set(program.functions.keys());
  for (const f of program.functions.values()) for (const ref of f.refs) mangled.add(ref);
  for (const v of program.vtables) for (const e of v.entries) if (e) mangled.add(e);
  for (const name of program.addressTaken) mangled.add(name);
  const list = [...mangled];
  const names = execFileSync('llvm-cxxfilt', [], { input: list.join('\n') + '\n', encoding: 'utf8',
                                                   maxBuffer: 1 << 30 }).split('\n');
  const nameOf = new Map(list.map((name, i) => [name, names[i]]));
  const functions = new Map();
  for (const [name, f] of program.functions) {
    const key = nameOf.get(name);
    // Functions of internal linkage in two modules may share a name; they are taken together.
    const into = functions.get(key) ?? { refs: new Set(), virtualCalls: [], pointerCalls: new Set() };
    for (const ref of f.refs) into.refs.add(nameOf.get(ref));
    into.virtualCalls.push(...f.virtualCalls);
    for (const s of f.pointerCalls) into.pointerCalls.add(s);
    functions.set(key, into);
  }
  const vtables = program.vtables.map((v) => ({ ...v,
                                                 entries: v.entries.map((e) => e && nameOf.get(e)) }));
  const addressTaken = new Set([...program.addressTaken].map((n) => nameOf.get(n)));
  return { functions, vtables, addressTaken };
}

// The functions a virtual call can reach: the entry at the call's offset past the start of the
// class's part, in every vtable that may stand for the class.
export function virtualTargets(program, { type, offset }) {
  const targets = new Set();
  for (const vtable of program.vtables) {
    for (const t of vtable.types) {
      if (t.type !== type) continue;
      if (offset === null) {
        for (const e of vtable.entries.slice(t.offset / 4)) if (e) targets.add(e);
      } else {
        const entry = vtable.entries[(t.offset + offset) / 4];
        if (entry) targets.add(entry);
      }
    }
  }
  return targets;
}

// The functions of the program's own that only its own calls through pointers can reach: never
// taken as an address but by a vtable of the program's own classes alone (no class of the
// library's among the types the vtable stands for, and seen by this program alone). No library
// code can then hold a pointer to them. (The exception helpers' pointers to the callees of direct
// calls are the calls' own.)
export function ownOnly(program) {
  const libraryReachable = new Set();
  for (const v of program.vtables) {
    if (v.hidden && !v.types.some((t) => libraryType(t.type))) continue;
    for (const e of v.entries) if (e) libraryReachable.add(e);
  }
  return new Set([...program.functions.keys()].filter(
    (name) => !libraryReachable.has(name) && !program.addressTaken.has(name)));
}

// A class the library's compiled code may make virtual calls on, by its type name: one of the
// library's namespaces, but no instance of its templates for a type of the program's own
// namespace (std::function<hydral::PageOutcome(...)>), which that code was compiled without.
export const ownNamespace = 'hydral';
export function libraryType(type) {
  return /^_ZTS(?:NSt|St|N10__cxxabiv)/.test(type) &&
         !type.includes(`${ownNamespace.length}${ownNamespace}`);
}
