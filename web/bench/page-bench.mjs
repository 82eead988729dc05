// The page after an edit: a deck of 2,000 bars is loaded, then one column
// of one card is typed over, again and again; each time, how long from the
// key until every pane shows the run of the edited deck. A report of
// medians, not a test.
//
//   TAKEOFF_PAGE=build-wasm/takeoff.html node bench/page-bench.mjs [ROUNDS]
import fs from 'node:fs';
import path from 'node:path';
import { launch, openPage } from '../support/browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const pageFile = process.env.TAKEOFF_PAGE || path.resolve('../build-wasm/takeoff.html');
const rounds = Number(process.argv[2] || 30);

// 2,000 bar cards in 20 units: the bar cards of the bridge deck's first
// problem, each mark made its own.
function deck() {
  const bridge = fs.readFileSync(path.resolve(here, '../../examples/bridge.deck'), 'latin1').split('\n');
  const end = bridge.findIndex((l) => l[0] === 'Z');
  const shapes = bridge.slice(0, end).filter((l) => /^[ 0S]/.test(l) && l.trim() !== '').map((l) => ` ${l.slice(1)}`);
  const cards = ['*B06P1010520BENCHMARK DECK'];
  for (let u = 0, n = 0; u < 20; u++) {
    cards.push(`UUNIT ${String(u).padStart(2, '0')}          2`);
    for (let b = 0; b < 100; b++, n++) {
      const card = shapes[n % shapes.length];
      cards.push(`${card.slice(0, 3)}${String(n % 1000).padStart(3, '0')}${card.slice(6)}`);
    }
  }
  cards.push('Z');
  return cards.join('\n');
}

const browser = await launch();
try {
  const { page } = await openPage(browser, pageFile);
  const text = deck();
  const first = await page.evaluate(() => Number(document.body.dataset.run));
  await page.evaluate((t) => window.takeoff.setDeck(t), text);
  await page.waitForFunction((n) => Number(document.body.dataset.run) > n, {}, first);
  const bars = await page.evaluate(async () => (await window.takeoff.run(window.takeoff.getDeck())).model.cards.filter((c) => c.kind === 'bar').length);
  // Only the quantities tab is shown, as a person would have it; the other
  // panes are rebuilt all the same.
  const times = await page.evaluate(async (rounds) => {
    const v = window.takeoff.view;
    const out = [];
    for (let k = 0; k < rounds; k++) {
      const line = v.state.doc.line(3 + (k % 50));
      const done = new Promise((resolve) => {
        const seen = (e) => { window.removeEventListener('takeoff-run', seen); resolve(e.detail); };
        window.addEventListener('takeoff-run', seen);
      });
      const t0 = performance.now();
      // The count's last digit typed over, as a key would.
      const at = line.from + 14;
      const ch = line.text[14] === '8' ? '9' : '8';
      v.dispatch({ changes: { from: at, to: at + 1, insert: ch }, userEvent: 'input.type' });
      const d = await done;
      out.push({ total: performance.now() - t0, engine: d.took });
      await new Promise((r) => setTimeout(r, 30));
    }
    return out;
  }, rounds);
  const median = (xs) => { const s = xs.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
  const total = times.map((t) => t.total);
  const diagnostics = await page.evaluate(async () => (await window.takeoff.run(window.takeoff.getDeck())).diagnostics.length);
  console.log(`page bench: ${bars} bar cards, ${diagnostics} diagnostics, ${rounds} edits`);
  console.log(`  edit to every pane current: median ${median(total).toFixed(1)} ms, max ${Math.max(...total).toFixed(1)} ms`);
  console.log(`  of it the engine's run (worker, round trip): median ${median(times.map((t) => t.engine)).toFixed(1)} ms`);
} finally {
  await browser.close();
}
