// The page after an edit on a deck of 2,000 bars: how long from the key
// until the pane shown, the diagnostics and the totals show the run of the
// edited deck (and until that frame is drawn), with each tab shown in
// turn. A report of medians, not a test.
//
//   TAKEOFF_PAGE=build-wasm/takeoff.html node bench/page-bench.mjs [ROUNDS]
import path from 'node:path';
import { launch, openPage } from '../support/browser.mjs';
import { benchDeck, timeEdits, median } from '../support/edits.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const pageFile = process.env.TAKEOFF_PAGE || path.resolve('../build-wasm/takeoff.html');
const rounds = Number(process.argv[2] || 30);

const browser = await launch();
try {
  const { page } = await openPage(browser, pageFile);
  const deck = benchDeck(path.resolve(here, '../..'));
  for (const tab of ['quantities', 'listing', 'schedule', 'bars']) {
    await page.click(`#tab-${tab}`);
    const times = await timeEdits(page, deck, rounds);
    const total = times.map((t) => t.total);
    console.log(`page bench: 2,000 bars, ${rounds} edits, the ${tab} tab shown`);
    const painted = times.map((t) => t.painted);
    console.log(`  edit to the panes current: median ${median(total).toFixed(1)} ms, max ${Math.max(...total).toFixed(1)} ms; drawn: median ${median(painted).toFixed(1)} ms`);
    const parts = Object.keys(times[0].times || {});
    console.log(`  parts (median ms): ${parts.map((k) => `${k} ${median(times.map((t) => t.times[k] || 0)).toFixed(1)}`).join(', ')}`);
  }
} finally {
  await browser.close();
}
