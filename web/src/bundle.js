// The sections of one engine run (driver/page_engine.h): "NAME LENGTH\n",
// the bytes, "\n", one after the other.
export function parseBundle(bytes) {
  const out = {};
  let at = 0;
  const text = new TextDecoder('latin1');
  while (at < bytes.length) {
    let nl = at;
    while (bytes[nl] !== 10) nl++;
    const [name, length] = text.decode(bytes.subarray(at, nl)).split(' ');
    const start = nl + 1;
    const end = start + Number(length);
    out[name] = bytes.slice(start, end);
    at = end + 1;
  }
  return out;
}

const latin1 = new TextDecoder('latin1');
const utf8 = new TextDecoder('utf-8');

// The sections as the page uses them: the reports and CSV files as bytes,
// the rest read.
export function readRun(sections) {
  const check = latin1.decode(sections.check);
  return {
    status: Number(latin1.decode(sections.status)),
    message: latin1.decode(sections.message),
    console: latin1.decode(sections.console),
    quantities: sections.quantities,
    listing: sections.listing,
    barsCsv: sections['bars.csv'],
    unitsCsv: sections['units.csv'],
    sizesCsv: sections['sizes.csv'],
    rejectedCsv: sections['rejected.csv'],
    cardsCsv: sections['cards.csv'],
    diagnostics: check.split('\n').filter((l) => l !== '').map((l) => JSON.parse(l)),
    model: JSON.parse(latin1.decode(sections.model)),
    // The schedule: how many pages it has, and those the run was asked
    // for as SVG, from the page numbered `sheetsFrom` (0 the first).
    ...scheduleOf(sections),
  };
}

export function sheetsOf(bytes) {
  return bytes.length ? utf8.decode(bytes).split('\f') : [];
}

function scheduleOf(sections) {
  const [count, first] = latin1.decode(sections.sheets || new Uint8Array(0)).split(' ').map(Number);
  const schedule = sheetsOf(sections.schedule);
  return { schedule, sheetCount: count || schedule.length, sheetsFrom: first || 0 };
}

// The date and time of a clock reading, as the engine takes them.
export function clockOf(date) {
  return [date.getDate(), date.getMonth() + 1, date.getFullYear(),
    date.getHours(), date.getMinutes(), date.getSeconds()];
}
