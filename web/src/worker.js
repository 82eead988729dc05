// The engine's own thread: runs a deck when asked and answers with every
// output's bytes, so that typing never waits for a run; gives more of the
// last run's schedule pages as they are scrolled to.
import TakeoffEngine from 'takeoff-engine';

let engine = null;
const ready = TakeoffEngine().then((m) => { engine = m; });
// The run whose schedule the engine holds, for the pages asked for later.
let laidOut = 0;

self.onmessage = async (event) => {
  const { id, deck, name, clock, hover, schedule, sheets, run, keep } = event.data;
  try {
    await ready;
    if (hover) {
      self.postMessage({ id, text: engine.hover(hover[0], hover[1]) });
      return;
    }
    if (sheets) {
      // Pages of another run than the one asked about would be stale.
      const bytes = run === laidOut ? engine.sheets(sheets[0], sheets[1]).slice() : new Uint8Array(0);
      self.postMessage({ id, bytes, run: laidOut }, [bytes.buffer]);
      return;
    }
    const t0 = performance.now();
    const window = schedule || [0, 0];
    const bytes = engine.run(deck, name, ...clock, !!schedule, window[0], window[1], !!keep).slice();
    if (keep) laidOut = schedule ? id : 0;
    self.postMessage({ id, bytes, ms: performance.now() - t0 }, [bytes.buffer]);
  } catch (e) {
    self.postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
