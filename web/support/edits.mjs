// The page after an edit, as the benchmark and the tests time it: a deck of
// 2,000 bars in 20 units (the bar cards of the bridge deck's first problem,
// each mark made its own), then one column of one card typed over, again and
// again; each time, how long from the key until every pane shows the run of
// the edited deck.
import fs from 'node:fs';
import path from 'node:path';

export function benchDeck(root) {
  const bridge = fs.readFileSync(path.join(root, 'examples/bridge.deck'), 'latin1').split('\n');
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

// Loads the deck into the page, then makes `rounds` edits; per edit the
// time from the key to the run's every pane, the engine's share and the
// parts the page reports.
export async function timeEdits(page, deck, rounds) {
  const first = await page.evaluate(() => Number(document.body.dataset.run));
  await page.evaluate((t) => window.takeoff.setDeck(t), deck);
  await page.waitForFunction((n) => Number(document.body.dataset.run) > n, { timeout: 60000 }, first);
  await new Promise((r) => setTimeout(r, 500));
  return page.evaluate(async (rounds) => {
    const v = window.takeoff.view;
    const out = [];
    for (let k = 0; k < rounds; k++) {
      const line = v.state.doc.line(3 + (k % 50));
      const t0 = performance.now();
      // The first run that started after the key: one already running
      // when it came shows the deck without it.
      const done = new Promise((resolve) => {
        const seen = (e) => {
          if (e.detail.started < t0) return;
          window.removeEventListener('takeoff-run', seen);
          resolve(e.detail);
        };
        window.addEventListener('takeoff-run', seen);
      });
      // The count's last digit typed over, as a key would.
      const at = line.from + 14;
      const ch = line.text[14] === '8' ? '9' : '8';
      v.dispatch({ changes: { from: at, to: at + 1, insert: ch }, userEvent: 'input.type' });
      const d = await done;
      const total = performance.now() - t0;
      // And until the frame that shows it has been drawn.
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      out.push({ total, painted: performance.now() - t0, engine: d.took, times: d.times });
      await new Promise((r) => setTimeout(r, 30));
    }
    return out;
  }, rounds);
}

export const median = (xs) => { const s = xs.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
