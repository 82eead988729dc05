// The WebAssembly engine against the program: for the example decks and a
// generated corpus, every section the engine gives is the native engine's
// byte for byte, and the reports, the check's JSON and the CSV files are the
// installed program's (its clock masked).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { parseBundle } from '../src/bundle.js';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const build = process.env.TAKEOFF_BUILD || path.join(root, 'build');
const engineJs = process.env.TAKEOFF_ENGINE || path.join(root, 'build-wasm/takeoff-engine.js');
const corpusCount = Number(process.env.TAKEOFF_CORPUS || 1000);
const require = createRequire(import.meta.url);

const clock = [5, 3, 2026, 14, 7, 31];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'takeoff-engine-'));

function corpus() {
  const examples = fs.readdirSync(path.join(root, 'examples'))
    .filter((f) => f.endsWith('.deck')).map((f) => path.join(root, 'examples', f));
  const dir = path.join(work, 'corpus');
  execFileSync(path.join(root, 'tools/gen-corpus'), ['--seed', '21', '--count', String(corpusCount), dir, ...examples]);
  // An empty deck, random bytes and a deck of 10^4 cards besides.
  fs.writeFileSync(path.join(dir, 'empty.deck'), '');
  fs.writeFileSync(path.join(dir, 'random.deck'), Uint8Array.from({ length: 8000 }, (_, i) => (i * 7919 + 13) % 251));
  const big = fs.readFileSync(path.join(root, 'examples/bridge.deck'), 'latin1').split('\n');
  const body = big.slice(2, -3).filter((l) => l.length > 0 && l[0] !== '*' && l[0] !== 'Z').join('\n');
  fs.writeFileSync(path.join(dir, 'large.deck'), [big[0], big[1], ...Array(60).fill(body), 'Z', ''].join('\n'));
  const generated = fs.readdirSync(dir).sort().map((f) => path.join(dir, f));
  return [...examples, ...generated];
}

function nativeSections(deck) {
  const out = execFileSync(path.join(build, 'takeoff-page'),
    [deck, 'deck.deck', '05-03-2026', '14:07:31'], { maxBuffer: 1 << 28 });
  return new Uint8Array(out.buffer, out.byteOffset, out.length);
}

const DATE = /\d\d-[A-Z]{3}-\d\d/g;
const TIME = /\d\d:\d\d:\d\d/g;
const masked = (bytes) => Buffer.from(bytes).toString('latin1').replace(DATE, '<date>').replace(TIME, '<time>');

// The installed program's own files for the deck: both reports and the CSV
// by the dialogue, the check's JSON by --check.
function programFiles(deck) {
  const dir = fs.mkdtempSync(path.join(work, 'run-'));
  fs.copyFileSync(deck, path.join(dir, 'deck.deck'));
  const run = spawnSync(path.join(build, 'takeoff'), ['--csv', 'out.csv'],
    { cwd: dir, input: 'deck.deck\nout.qty\nout.tbl\n' });
  const check = spawnSync(path.join(build, 'takeoff'), ['--check', '--format=json', 'deck.deck'], { cwd: dir });
  const read = (f) => (fs.existsSync(path.join(dir, f)) ? fs.readFileSync(path.join(dir, f)) : Buffer.alloc(0));
  const files = { status: run.status, stderr: run.stderr.toString('latin1'), qty: read('out.qty'),
    tbl: read('out.tbl'), csv: read('out.csv'), units: read('out.units.csv'),
    sizes: read('out.sizes.csv'), rejected: read('out.rejected.csv'), cards: read('out.cards.csv'),
    check: check.stdout };
  fs.rmSync(dir, { recursive: true, force: true });
  return files;
}

test('the engine in WebAssembly writes what the program writes', async () => {
  const engine = await require(engineJs)();
  const decks = corpus();
  assert.ok(decks.length >= corpusCount + 3, `only ${decks.length} decks`);
  let differ = [];
  let statuses = new Map();
  decks.forEach((deck, i) => {
    const bytes = fs.readFileSync(deck);
    const wasm = engine.run(bytes, 'deck.deck', ...clock, true, 0, 1e9, false).slice();
    const native = nativeSections(deck);
    const s = parseBundle(wasm);
    if (Buffer.compare(Buffer.from(wasm), Buffer.from(native)) !== 0) {
      const n = parseBundle(native);
      for (const name of Object.keys(n)) {
        const a = Buffer.from(s[name]).toString('latin1');
        const b = Buffer.from(n[name]).toString('latin1');
        if (a === b) continue;
        differ.push(`${deck}: ${name} of wasm and native differ`);
      }
    }
    const status = Number(Buffer.from(s.status).toString());
    statuses.set(status, (statuses.get(status) || 0) + 1);
    // The installed program on the examples, every run that failed and
    // every tenth deck besides: it is the slow part.
    if (i % 10 !== 0 && status === 0 && !deck.startsWith(path.join(root, 'examples'))) return;
    const p = programFiles(deck);
    const want = (name, a, b) => { if (a !== b) differ.push(`${deck}: ${name} differs`); };
    want('status', status, p.status);
    want('diagnostic', Buffer.from(s.message).toString('latin1'), p.stderr.replace(/\n$/, ''));
    want('quantities report', masked(s.quantities), masked(p.qty));
    want('listing', masked(s.listing), masked(p.tbl));
    want('check', Buffer.from(s.check).toString('latin1'), p.check.toString('latin1'));
    if (p.status === 0) {
      want('bars CSV', masked(s['bars.csv']), masked(p.csv));
      want('units CSV', masked(s['units.csv']), masked(p.units));
      want('sizes CSV', masked(s['sizes.csv']), masked(p.sizes));
      want('rejected CSV', masked(s['rejected.csv']), masked(p.rejected));
      want('card text CSV', masked(s['cards.csv']), masked(p.cards));
    }
  });
  console.log(`engine: ${decks.length} decks, statuses ${JSON.stringify([...statuses])}, ${differ.length} differ`);
  assert.deepEqual(differ.slice(0, 20), []);
  fs.rmSync(work, { recursive: true, force: true });
});

