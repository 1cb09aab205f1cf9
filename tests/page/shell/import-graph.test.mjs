// The shell's import graph, read from the source: no module reaches itself through its imports
// (a cycle makes the order of module start-up decide what is defined), screens reach each other
// only by named navigation, and the pure rules import nothing that draws or calls the bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('../../../ui/src/index/', import.meta.url));
const IMPORT = /^\s*(?:import|export)\s[^;]*?\bfrom\s+['"](\.[^'"]+)['"]|^\s*import\s+['"](\.[^'"]+)['"]/gm;

function jsFiles(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) return jsFiles(full);
    return e.name.endsWith('.js') ? [full] : [];
  });
}

/** Module (path relative to the shell's folder) -> the modules it imports. */
function importGraph(root) {
  const graph = new Map();
  for (const file of jsFiles(root)) {
    const deps = [...fs.readFileSync(file, 'utf8').matchAll(IMPORT)]
      .map((m) => path.relative(root, path.resolve(path.dirname(file), m[1] ?? m[2])));
    graph.set(path.relative(root, file), deps);
  }
  return graph;
}

/** A cycle of the graph as the list of modules on it (the first repeated at the end), or null. */
function findCycle(graph) {
  const state = new Map(); // module -> 'open' while on the path, 'done' after
  const trail = [];
  const visit = (mod) => {
    if (state.get(mod) === 'done' || !graph.has(mod)) return null;
    if (state.get(mod) === 'open') return [...trail.slice(trail.indexOf(mod)), mod];
    state.set(mod, 'open');
    trail.push(mod);
    for (const dep of graph.get(mod)) {
      const cycle = visit(dep);
      if (cycle) return cycle;
    }
    trail.pop();
    state.set(mod, 'done');
    return null;
  };
  for (const mod of graph.keys()) {
    const cycle = visit(mod);
    if (cycle) return cycle;
  }
  return null;
}

const graph = importGraph(ROOT);

test('the cycle finder sees a cycle of three and none in a chain', () => {
  assert.deepEqual(findCycle(new Map([['a', ['b']], ['b', ['c']], ['c', ['a']]])), ['a', 'b', 'c', 'a']);
  assert.equal(findCycle(new Map([['a', ['b']], ['b', ['c']], ['c', []]])), null);
});

test('no module of the shell imports itself through others', () => {
  assert.ok(graph.size > 50, `${graph.size} modules read`);
  assert.equal(findCycle(graph)?.join(' -> ') ?? null, null);
});

const folderOf = (mod) => mod.split(path.sep).slice(0, mod.startsWith(`screens${path.sep}`) ? 2 : 1).join('/');

test('a screen imports no other screen', () => {
  const wrong = [];
  for (const [mod, deps] of graph) {
    if (!mod.startsWith(`screens${path.sep}`)) continue;
    for (const dep of deps) {
      if (dep.startsWith(`screens${path.sep}`) && folderOf(dep) !== folderOf(mod) && mod !== path.join('screens', 'index.js')) wrong.push(`${mod} -> ${dep}`);
    }
  }
  assert.deepEqual(wrong, []);
});

test('the pure rules import only rules, the other bundles and the state', () => {
  const allowed = (dep) => dep.startsWith(`rules${path.sep}`) || dep === 'modules.js' || dep === 'state.js';
  const wrong = [...graph].filter(([mod]) => mod.startsWith(`rules${path.sep}`))
    .flatMap(([mod, deps]) => deps.filter((d) => !allowed(d)).map((d) => `${mod} -> ${d}`));
  assert.deepEqual(wrong, []);
});
