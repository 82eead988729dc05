// The engine's own thread: runs a deck when asked and answers with every
// output's bytes, so that typing never waits for a run.
import TakeoffEngine from 'takeoff-engine';

let engine = null;
const ready = TakeoffEngine().then((m) => { engine = m; });

self.onmessage = async (event) => {
  const { id, deck, name, clock, hover, schedule } = event.data;
  try {
    await ready;
    if (hover) {
      self.postMessage({ id, text: engine.hover(hover[0], hover[1]) });
      return;
    }
    const t0 = performance.now();
    const bytes = engine.run(deck, name, ...clock, !!schedule).slice();
    self.postMessage({ id, bytes, ms: performance.now() - t0 }, [bytes.buffer]);
  } catch (e) {
    self.postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
