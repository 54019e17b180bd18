// The module as Asyncify sees it, and which functions the optimiser merged on the way.
//
// The link runs binaryen once: its -O3 (after --post-emscripten), then --asyncify, which takes
// its lists by the names of that moment. -O3 inlines, which changes no name that stays, and runs
// duplicate-function-elimination twice (first, and after inlining), which keeps one function of
// each set of identical ones and drops the others' names: the one kept then stands for all of
// them, and a call through a pointer inside it may be any of theirs. So the link's module from
// before binaryen (the link's stage "post_finalize", kept when the link runs with EMCC_DEBUG) is
// taken through the same passes here, split at each elimination so that what it merged can be
// seen, and the split run is checked to give the module the single run gives, function by
// function (the passes are binaryen 108's -O3, as emcc 3.1.6 runs it).
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const options = ['--mvp-features', '--zero-filled-memory', '--low-memory-unused',
                 '--optimize-level=3', '--shrink-level=0', '-g'];
const before = ['--strip-dwarf', '--post-emscripten'];
const functionPasses = [
  'memory-packing', 'once-reduction', 'ssa-nomerge', 'dce', 'remove-unused-names',
  'remove-unused-brs', 'remove-unused-names', 'optimize-instructions', 'pick-load-signs',
  'precompute-propagate', 'optimize-added-constants-propagate', 'code-pushing',
  'simplify-locals-nostructure', 'vacuum', 'reorder-locals', 'remove-unused-brs', 'merge-locals',
  'coalesce-locals', 'local-cse', 'simplify-locals', 'vacuum', 'reorder-locals', 'coalesce-locals',
  'reorder-locals', 'vacuum', 'code-folding', 'merge-blocks', 'remove-unused-brs',
  'remove-unused-names', 'merge-blocks', 'precompute-propagate', 'optimize-instructions', 'rse',
  'vacuum', 'dae-optimizing', 'inlining-optimizing'].map((p) => `--${p}`);
const after = ['duplicate-import-elimination', 'simplify-globals-optimizing',
               'remove-unused-module-elements', 'directize'].map((p) => `--${p}`);
const merging = ['--duplicate-function-elimination'];

function optimise(input, output, passes) {
  execFileSync('wasm-opt', [input, ...options, ...passes, '-o', output],
               { stdio: ['ignore', 'ignore', 'inherit'] });
}

export function moduleText(path) {
  return execFileSync('wasm-dis', [path], { maxBuffer: 1 << 30, encoding: 'utf8' });
}

// The functions of a module's text, by name (as the text writes it), with what makes two of
// them identical for the elimination: their type and body, with the callees' names.
function functionBodies(text) {
  const bodies = new Map();
  let name = null;
  let lines = [];
  const finish = () => {
    if (name !== null) bodies.set(name, lines.join('\n'));
    name = null;
  };
  for (const line of text.split('\n')) {
    const header = line.match(/^ \(func \$(\S+)(.*)$/);
    if (header) {
      finish();
      name = header[1];
      lines = [header[2]];
    } else if (/^ \(/.test(line)) {
      finish();
    } else if (name !== null) {
      lines.push(line);
    }
  }
  finish();
  return bodies;
}

const callee = /\((?:return_)?call \$(\S+?)(?=[\s)]|$)/g;

// Which function of `after` each function of `before` that the elimination dropped is now:
// identical functions are grouped, their callees taken as already merged, until no group grows.
function mergesOf(beforeText, afterNames) {
  const bodies = functionBodies(beforeText);
  const kept = new Set(afterNames);
  const representative = new Map([...bodies.keys()].map((n) => [n, n]));
  const find = (n) => {
    while (representative.get(n) !== n) n = representative.get(n);
    return n;
  };
  for (let changed = true; changed;) {
    changed = false;
    const groups = new Map();
    for (const [name, body] of bodies) {
      const key = body.replace(callee, (call, target) =>
        call.replace(target, representative.has(target) ? find(target) : target));
      if (!groups.has(key)) groups.set(key, []);
      groups.get(key).push(name);
    }
    for (const group of groups.values()) {
      const roots = [...new Set(group.map(find))];
      if (roots.length < 2) continue;
      const root = roots.find((r) => kept.has(r)) ?? roots[0];
      for (const r of roots) if (r !== root) representative.set(r, root);
      changed = true;
    }
  }
  const merged = new Map();  // a dropped function to the kept one it became
  for (const name of bodies.keys()) {
    if (kept.has(name)) continue;
    const root = find(name);
    if (!kept.has(root)) {
      throw new Error(`the elimination dropped ${name}, and no function left is identical to it`);
    }
    merged.set(name, root);
  }
  return merged;
}

const namesOf = (text) => [...text.matchAll(/^ \(func \$(\S+)/gm)].map((m) => m[1]);

// The module as Asyncify sees it (its path, its text), the text of the module before anything
// was merged or inlined (every function linked still there), and, for each function of the
// first, the functions merged into it (names as the text writes them).
export function moduleBeforeAsyncify(linkedModule, directory) {
  const paths = ['0', '1', '2', '3', '4', 'single'].map((s) => join(directory, `stage-${s}.wasm`));
  optimise(linkedModule, paths[0], before);
  optimise(paths[0], paths[1], merging);
  optimise(paths[1], paths[2], functionPasses);
  optimise(paths[2], paths[3], merging);
  optimise(paths[3], paths[4], after);
  optimise(linkedModule, paths[5], [...before, '-O3']);
  const text = moduleText(paths[4]);
  if (namesOf(text).join('\n') !== namesOf(moduleText(paths[5])).join('\n')) {
    throw new Error('the passes run here no longer give the functions the link\'s -O3 gives: ' +
                    'see tools/optimiser_merges.mjs');
  }
  const unmerged = moduleText(paths[0]);
  const first = mergesOf(unmerged, namesOf(moduleText(paths[1])));
  const second = mergesOf(moduleText(paths[2]), namesOf(moduleText(paths[3])));
  const standsFor = new Map();
  const add = (into, name) => {
    if (!standsFor.has(into)) standsFor.set(into, new Set());
    standsFor.get(into).add(name);
  };
  for (const [name, into] of first) add(second.get(into) ?? into, name);
  for (const [name, into] of second) {
    add(into, name);
    for (const earlier of standsFor.get(name) ?? []) add(into, earlier);
  }
  return { path: paths[4], text, unmerged, standsFor };
}
