// The built page in headless Chromium, opened from the file system: a deck
// typed as a person types it, its slip found and mended, the panes and the
// downloads held to the program's own bytes, a large deck and random bytes
// that leave the page responsive, and not one request off the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, openPage, chromiumPath } from '../support/browser.mjs';
import { benchDeck, timeEdits, median } from '../support/edits.mjs';

const root = process.env.TAKEOFF_ROOT || path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const pageFile = process.env.TAKEOFF_PAGE || path.join(root, 'build-wasm/takeoff.html');
const build = process.env.TAKEOFF_BUILD || path.join(root, 'build');
const why = !chromiumPath() ? 'Chromium not found (tools/setup installs it)'
  : !fs.existsSync(pageFile) ? `${pageFile} not built (tools/web)` : false;

let browser;
let page;
let network;
let errors;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'takeoff-page-'));

before(async () => {
  if (why) return;
  browser = await launch();
  ({ page, network, errors } = await openPage(browser, pageFile));
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

const DATE = /\d\d-[A-Z]{3}-\d\d/g;
const TIME = /\d\d:\d\d:\d\d/g;
const mask = (s) => s.replace(DATE, '<date>').replace(TIME, '<time>');
const example = (f) => fs.readFileSync(path.join(root, 'examples', f));

// The page's newest run, once it is at least `after`.
async function settled(after) {
  await page.waitForFunction((n) => Number(document.body.dataset.run) > n, { timeout: 60000 }, after);
  return page.evaluate(() => Number(document.body.dataset.run));
}
const runNumber = () => page.evaluate(() => Number(document.body.dataset.run));

// The lines of a quantities report as printed: a line feed or a form feed
// after a carriage return ends a line, a form feed opening the file none.
function printedLines(bytes) {
  const lines = bytes.toString('latin1').replace(/^\f/, '').split(/\r?[\n\f]/);
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// The program's own files for a deck: both reports by the dialogue, and the
// check's JSON.
function programFiles(bytes) {
  const dir = fs.mkdtempSync(path.join(work, 'run-'));
  fs.writeFileSync(path.join(dir, 'deck.deck'), bytes);
  const run = spawnSync(path.join(build, 'takeoff'), [], { cwd: dir, input: 'deck.deck\nout.qty\nout.tbl\n' });
  const check = spawnSync(path.join(build, 'takeoff'), ['--check', '--format=json', 'deck.deck'], { cwd: dir });
  const read = (f) => (fs.existsSync(path.join(dir, f)) ? fs.readFileSync(path.join(dir, f)) : Buffer.alloc(0));
  const out = { status: run.status, qty: read('out.qty'), tbl: read('out.tbl'),
    diagnostics: check.stdout.toString('latin1').split('\n').filter(Boolean).map((l) => JSON.parse(l)) };
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

// window.takeoff.run on a deck, its bytes brought out as Latin-1 text.
async function pageRun(bytes) {
  return page.evaluate(async (text) => {
    const r = await window.takeoff.run(text);
    const str = (u8) => { let s = ''; for (let i = 0; i < u8.length; i += 8192) s += String.fromCharCode(...u8.subarray(i, i + 8192)); return s; };
    return { status: r.status, quantities: str(r.quantities), listing: str(r.listing), diagnostics: r.diagnostics,
      isBytes: r.quantities instanceof Uint8Array && r.listing instanceof Uint8Array };
  }, bytes.toString('latin1'));
}

// The keys that punch a card field by field: each field that is not blank
// typed where it starts, Tab across the blank ones before it (Tab goes to
// the next field that starts right of the cursor).
function keysFor(line, fields) {
  const keys = [];
  let at = 1;
  for (const [first, last] of fields) {
    if (first > line.length) break;
    const text = line.slice(first - 1, last);
    if (text.trim() === '') continue;
    for (const [f] of fields) if (f > at && f <= first) keys.push('Tab');
    keys.push({ text });
    at = last + 1;
  }
  return keys;
}

test('a deck typed with Tab between fields, its slip found and mended, gives the worked example', { skip: why }, async () => {
  const deck = example('first.deck').toString('latin1');
  const lines = deck.replace(/\n$/, '').split('\n');
  await page.evaluate(() => window.takeoff.setDeck(''));
  await page.click('#deck .cm-content');
  // The fields of each card kind, as the engine gives them.
  const kinds = await page.evaluate(async () => (await window.takeoff.run('')).model.kinds);
  const kindOf = { '*': 'identification', U: 'unit', ' ': 'bar', Z: 'end' };
  // The slip: the third card's number of bars punched at the left of its
  // field, "10  " where "  10" belongs.
  const slipped = lines.slice();
  slipped[2] = `${lines[2].slice(0, 11)}10  `;
  for (let i = 0; i < slipped.length; i++) {
    const fields = kinds[kindOf[slipped[i][0]]].fields.filter((f) => f[3] !== 'unread').map(([a, b]) => [a, b]);
    for (const k of keysFor(slipped[i], fields)) {
      if (k === 'Tab') await page.keyboard.press('Tab');
      else await page.keyboard.type(k.text);
    }
    if (i + 1 < slipped.length) await page.keyboard.press('Enter');
  }
  const typed = await page.evaluate(() => window.takeoff.getDeck());
  assert.equal(typed.replace(/ +$/gm, ''), slipped.join('\n').replace(/ +$/gm, ''));

  // Overtype: text typed over a card keeps its length; Insert makes room.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Home');
  const before = (await page.evaluate(() => window.takeoff.getDeck())).split('\n')[2];
  await page.keyboard.type('U');
  let now = (await page.evaluate(() => window.takeoff.getDeck())).split('\n')[2];
  assert.equal(now, `U${before.slice(1)}`);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.type('C');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Insert');
  await page.keyboard.type('X');
  now = (await page.evaluate(() => window.takeoff.getDeck())).split('\n')[2];
  assert.equal(now, `XC${before.slice(1)}`);
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Insert');
  await page.keyboard.type(' ');
  now = (await page.evaluate(() => window.takeoff.getDeck())).split('\n')[2];
  assert.equal(now, before);

  // The check's warning stands at line 3, columns 12-15, in the list and as
  // a mark on the line.
  await page.waitForSelector('#diagnostics li[data-line="3"][data-column="12"]', { timeout: 20000 });
  const item = await page.$eval('#diagnostics li[data-line="3"][data-column="12"]', (li) => li.textContent);
  assert.match(item, /number of bars '10  ' in columns 12-15 is not right-justified/);
  assert.match(item, /note: right-justify the number/);
  const marked = await page.evaluate(() => {
    const line = document.querySelectorAll('#deck .cm-line')[2];
    return [...line.querySelectorAll('.cm-lintRange-warning')].map((e) => e.textContent);
  });
  assert.equal(marked.join(''), '10  ');
  // The inlay at the line's end says what the pass made of the card: ten
  // bars of 12'-6" (125 ft of #5 at 1.043 lb/ft).
  const inlay = await page.evaluate(() => document.querySelectorAll('#deck .cm-line')[2].querySelector('.cm-inlay').textContent);
  assert.equal(inlay, '12\'-6"  130.38 lb');

  // Clicking the entry puts the cursor there; the quick fix mends it.
  await page.click('#diagnostics li[data-line="3"][data-column="12"] .diag-go');
  const cursor = await page.evaluate(() => {
    const v = window.takeoff.view;
    const head = v.state.selection.main.head;
    const line = v.state.doc.lineAt(head);
    return [line.number, head - line.from + 1];
  });
  assert.deepEqual(cursor, [3, 12]);
  const n = await runNumber();
  await page.click('#diagnostics li[data-line="3"][data-column="12"] .diag-fix');
  await settled(n);
  assert.equal(await page.evaluate(() => window.takeoff.getDeck()), deck.replace(/\n$/, ''));
  await page.waitForFunction(() => document.querySelector('#diagnostics').textContent.includes('nothing to say'));

  // The panes: the quantities report as printed, line for line the worked
  // example's, and the listing's bytes.
  const shown = await page.$$eval('#quantities .pl', (ls) => ls.map((l) => l.textContent));
  const printed = printedLines(example('first.qty.expected'));
  assert.deepEqual(shown.map((l) => mask(l.replace(/^ $/, ''))), printed.map(mask));
  const listing = await page.$eval('#listing pre', (p) => p.textContent);
  assert.equal(listing, example('first.tbl.expected').toString('latin1').replace(/\r\n/g, '\n'));
  const totals = await page.$eval('#totals', (t) => t.textContent);
  assert.equal(totals, 'problems 1 · units 1 · bars 2 · weight 322 lb · cost $161.00 · errors 0');
});

test('hover names the field, Shift-Tab goes back, column 1 offers the card codes', { skip: why }, async () => {
  await page.evaluate(() => {
    const v = window.takeoff.view;
    const line = v.state.doc.line(3);
    v.dispatch({ selection: { anchor: line.from + 13 } });
    v.focus();
  });
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const col = await page.evaluate(() => {
    const v = window.takeoff.view;
    const h = v.state.selection.main.head;
    return h - v.state.doc.lineAt(h).from + 1;
  });
  assert.equal(col, 12, 'Shift-Tab from the number of bars goes to its first column');
  assert.match(await page.$eval('#ruler', (r) => r.querySelector('.rf-here').title), /number of bars, columns 12-15/);
  // The pointer over the given feet of the third card.
  const box = await page.evaluate(() => {
    const v = window.takeoff.view;
    const r = v.coordsAtPos(v.state.doc.line(3).from + 7);
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  });
  await page.mouse.move(box.x, box.y);
  await page.waitForSelector('.cm-card-hover', { timeout: 5000 });
  const hover = await page.$eval('.cm-card-hover', (h) => h.textContent);
  // The deck model's hover: the field and its value, then the bar: ten
  // bars of 12 ft 6 in of size 5 at 1.043 lb/ft, 125 ft, 130.375 lb.
  assert.match(hover, /given feet, columns 7-9: 12 ft\npunched: ' 12'/);
  assert.match(hover, /size 5: 1\.043 lb per foot/);
  assert.match(hover, /\(150 in\)/);
  assert.match(hover, /weight: 130\.375 lb/);
  await page.mouse.move(0, 0);
  // Column 1 of a new line: the codes, and one chosen punches it.
  await page.evaluate(() => {
    const v = window.takeoff.view;
    v.dispatch({ changes: { from: v.state.doc.line(4).to, insert: '\n' }, selection: { anchor: v.state.doc.line(4).to + 1 } });
    v.focus();
  });
  await page.keyboard.down('Control');
  await page.keyboard.press('Space');
  await page.keyboard.up('Control');
  await page.waitForSelector('.cm-tooltip-autocomplete li', { timeout: 5000 });
  const codes = await page.$$eval('.cm-tooltip-autocomplete li', (li) => li.map((l) => l.textContent));
  assert.equal(codes.length, 12);
  assert.ok(codes.some((c) => c.startsWith('V')), codes.join('|'));
  await page.keyboard.press('Escape');
  await page.evaluate(() => {
    const v = window.takeoff.view;
    v.dispatch({ changes: { from: v.state.doc.line(4).to, to: v.state.doc.line(5).from } });
  });
});

test('reports shown and downloaded are the program\'s bytes', { skip: why }, async () => {
  const dir = path.join(work, 'downloads');
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  for (const name of fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.deck'))) {
    const n = await runNumber();
    await page.select('#examples', name);
    await settled(n);
    const base = name.replace(/\.deck$/, '');
    for (const [button, file, expected] of [['#get-qty', `${base}.qty`, `${base}.qty.expected`], ['#get-tbl', `${base}.tbl`, `${base}.tbl.expected`]]) {
      await page.click(button);
      const target = path.join(dir, file);
      for (let k = 0; k < 100 && !fs.existsSync(target); k++) await new Promise((r) => setTimeout(r, 50));
      await new Promise((r) => setTimeout(r, 100));
      assert.equal(mask(fs.readFileSync(target).toString('latin1')), mask(example(expected).toString('latin1')), file);
    }
    const shown = await page.$$eval('#quantities .pl', (ls) => ls.map((l) => l.textContent));
    const printed = printedLines(example(`${base}.qty.expected`));
    assert.deepEqual(shown.map((l) => mask(l.replace(/^ $/, ''))), printed.map(mask), `${name} as shown`);
  }
  // Generated and mutated decks through window.takeoff.run.
  const corpus = path.join(work, 'corpus');
  const examples = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.deck')).map((f) => path.join(root, 'examples', f));
  const count = Number(process.env.TAKEOFF_PAGE_CORPUS || 300);
  execFileSync(path.join(root, 'tools/gen-corpus'), ['--seed', '2112', '--count', String(count), corpus, ...examples]);
  let compared = 0;
  for (const f of fs.readdirSync(corpus).sort()) {
    const bytes = fs.readFileSync(path.join(corpus, f));
    const want = programFiles(bytes);
    const got = await pageRun(bytes);
    assert.ok(got.isBytes);
    assert.equal(got.status, want.status, `${f}: status`);
    assert.equal(mask(got.quantities), mask(want.qty.toString('latin1')), `${f}: quantities report`);
    assert.equal(got.listing, want.tbl.toString('latin1'), `${f}: listing`);
    assert.deepEqual(got.diagnostics.map((d) => ({ ...d, file: null })), want.diagnostics.map((d) => ({ ...d, file: null })), `${f}: check`);
    compared++;
  }
  assert.ok(compared >= count);
});

test('a failed run shows its diagnostic in the panes', { skip: why }, async () => {
  for (const [deck, said] of [['', /end-of-file during read/], ['*B06F0010500X\nUFOOTING A       X2\n  5A01 12 6  10\nZ\n', /input conversion error, unit 4/]]) {
    const n = await runNumber();
    await page.evaluate((t) => window.takeoff.setDeck(t), deck);
    await settled(n);
    for (const id of ['quantities', 'schedule', 'bars']) {
      const text = await page.$eval(`#${id}`, (p) => p.textContent);
      assert.match(text, said, `${id} pane`);
    }
  }
});

test('a deck of 10^5 cards and one of random bytes leave the page responsive', { skip: why }, async () => {
  const cards = ['*B06F0010500LARGE DECK', 'UFOOTING A        2'];
  for (let i = 0; i < 100000 - 3; i++) cards.push(`  5A${String(i % 100).padStart(2, '0')} 12 6  10`);
  cards.push('Z');
  const random = Array.from({ length: 20000 }, (_, i) => String.fromCharCode((i * 7919 + 17) % 256)).join('');
  for (const deck of [cards.join('\n'), random]) {
    const n = await runNumber();
    await page.evaluate((t) => window.takeoff.setDeck(t), deck);
    // While the engine runs, keys typed reach the deck at once.
    await page.evaluate(() => { const v = window.takeoff.view; v.dispatch({ selection: { anchor: 0 } }); v.focus(); });
    const started = Date.now();
    await page.keyboard.press('Insert');
    await page.keyboard.type('C');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Insert');
    const typedIn = Date.now() - started;
    assert.ok(typedIn < 2000, `keys took ${typedIn} ms`);
    await settled(n);
    for (const id of ['quantities', 'listing', 'schedule', 'bars', 'diagnostics', 'totals']) {
      const text = await page.$eval(`#${id}`, (p) => p.textContent.trim().length);
      assert.ok(text > 0, `${id} is not blank`);
    }
  }
  // The deck of 10^5 cards (2.7 MB) kept in the browser over a reload.
  await page.evaluate((t) => window.takeoff.setDeck(t), cards.join('\n'));
  await page.waitForFunction(() => document.getElementById('status-kept').textContent === 'kept in this browser', { timeout: 20000 });
  await page.reload();
  await page.waitForFunction(() => window.takeoff && window.takeoff.getDeck);
  const kept = await page.evaluate(() => { const d = window.takeoff.getDeck(); return { length: d.length, head: d.slice(0, 60), tail: d.slice(-60), lines: d.split('\n').length }; });
  const want = cards.join('\n');
  assert.deepEqual(kept, { length: want.length, head: want.slice(0, 60), tail: want.slice(-60), lines: 100000 });
  assert.equal(await page.evaluate(() => window.takeoff.getDeck()) === want ? 'same' : 'differs', 'same');
  await page.waitForFunction(() => document.body.dataset.run, { timeout: 60000 });
  const m = await runNumber();
  await page.evaluate(() => window.takeoff.setDeck(''));
  await settled(m);
});

// A file dropped on the editor, as from a file manager.
async function dropFile(name, bytes) {
  const box = await page.$eval('#deck .cm-content', (e) => { const r = e.getBoundingClientRect(); return { x: r.left + 40, y: r.top + 20 }; });
  await page.evaluate((name, data, x, y) => {
    const dt = new DataTransfer();
    dt.items.add(new File([Uint8Array.from(data)], name, { type: 'text/plain' }));
    const target = document.elementFromPoint(x, y);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true, clientX: x, clientY: y }));
    }
  }, name, [...bytes], box.x, box.y);
}

test('a deck dropped on the editor is opened whole, its bytes as they are, and kept over a reload', { skip: why }, async () => {
  // A comment card with a byte past ASCII (e9, Latin-1), which must come
  // back as the same byte.
  const dropped = Buffer.concat([example('first.deck'), Buffer.from('C  BAR MARKS CHECKED \xe9\n', 'latin1')]);
  const n = await runNumber();
  await dropFile('dropped.deck', dropped);
  await settled(n);
  await page.waitForFunction(() => document.getElementById('deck-name').textContent === 'dropped.deck');
  const text = await page.evaluate(() => window.takeoff.getDeck());
  // Opened, not inserted into the deck that was there.
  assert.equal(text, dropped.toString('latin1'));
  assert.equal(await page.$eval('body', (b) => b.classList.contains('dropping')), false);
  const got = await pageRun(dropped);
  const want = programFiles(dropped);
  assert.equal(mask(got.listing), mask(want.tbl.toString('latin1')));

  // Kept in the browser: a reload brings the deck and its name back, and
  // the panes show its run.
  const edited = text.replace('FIRST DECK', 'KEPT DECK ');
  await page.evaluate((t) => window.takeoff.setDeck(t), edited);
  await page.waitForFunction(() => document.getElementById('status-kept').textContent === 'kept in this browser');
  await new Promise((r) => setTimeout(r, 400));
  await page.reload();
  await page.waitForFunction(() => window.takeoff && document.body.dataset.run);
  await page.evaluate(() => window.takeoff.ready);
  assert.equal(await page.evaluate(() => window.takeoff.getDeck()), edited);
  assert.equal(await page.$eval('#deck-name', (e) => e.textContent), 'dropped.deck');
  await page.waitForFunction(() => document.querySelector('#quantities').textContent.includes('KEPT DECK'), { timeout: 20000 });

  // A tab closed at once after an edit, before the store's moment has
  // passed: the next tab opens the deck as it was last edited.
  const closing = await openPage(browser, pageFile);
  await closing.page.waitForFunction(() => window.takeoff && document.body.dataset.run);
  const last = edited.replace('KEPT DECK ', 'LAST EDIT ');
  await closing.page.evaluate((t) => window.takeoff.setDeck(t), last);
  await closing.page.close({ runBeforeUnload: true });
  const next = await openPage(browser, pageFile);
  await next.page.waitForFunction(() => window.takeoff && window.takeoff.getDeck);
  await next.page.evaluate(() => window.takeoff.ready);
  assert.equal(await next.page.evaluate(() => window.takeoff.getDeck()), last);
  await next.page.close();
});

test('the CSV files and the schedule\'s SVG downloaded are the program\'s bytes', { skip: why }, async () => {
  const dir = path.join(work, 'downloads-csv');
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const n = await runNumber();
  await page.select('#examples', 'bridge.deck');
  await settled(n);
  const deck = path.join(root, 'examples/bridge.deck');
  // The program's export of the same deck.
  const out = fs.mkdtempSync(path.join(work, 'csv-'));
  fs.copyFileSync(deck, path.join(out, 'deck.deck'));
  spawnSync(path.join(build, 'takeoff'), ['--csv', 'out.csv'], { cwd: out, input: 'deck.deck\nout.qty\nout.tbl\n' });
  const waitFor = async (file) => {
    const target = path.join(dir, file);
    for (let k = 0; k < 100 && !fs.existsSync(target); k++) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 100));
    return fs.readFileSync(target);
  };
  for (const [button, file, native] of [['#get-csv', 'bridge.csv', 'out.csv'], ['#get-units', 'bridge.units.csv', 'out.units.csv'],
    ['#get-sizes', 'bridge.sizes.csv', 'out.sizes.csv'], ['#get-rejected', 'bridge.rejected.csv', 'out.rejected.csv'],
    ['#get-cards', 'bridge.cards.csv', 'out.cards.csv']]) {
    await page.click(button);
    const got = await waitFor(file);
    assert.ok(got.length > 0, file);
    assert.equal(mask(got.toString('latin1')), mask(fs.readFileSync(path.join(out, native)).toString('latin1')), file);
  }
  // The schedule: a page as SVG is the native engine's page, byte for byte;
  // a sketch alone is a whole SVG document holding that sketch's drawing.
  const nativePages = execFileSync(path.join(build, 'takeoff-page'), [deck, 'bridge.deck', '05-03-2026', '14:07:31'], { maxBuffer: 1 << 28 });
  const schedule = (() => {
    const s = nativePages.toString('latin1');
    const at = s.indexOf('\nschedule ') + 1;
    const nl = s.indexOf('\n', at);
    const length = Number(s.slice(at + 'schedule '.length, nl));
    return nativePages.subarray(nl + 1, nl + 1 + length).toString('utf8').split('\f');
  })();
  await page.click('#tab-schedule');
  await page.waitForSelector('#schedule [data-svg-page="0"]');
  await page.click('#schedule [data-svg-page="0"]');
  const first = await waitFor('schedule-page-1.svg');
  assert.equal(mask(first.toString('utf8')), mask(schedule[0]));
  await page.waitForSelector('#schedule .sheet[data-page="0"] .sheet-tools button:nth-child(2)');
  const texts = await page.$$eval('#schedule .sheet[data-page="0"] g.sketch', (gs) => gs[0].textContent);
  await page.click('#schedule .sheet[data-page="0"] .sheet-tools button:nth-child(2)');
  const sketch = (await waitFor('page-1-sketch-1.svg')).toString('utf8');
  const parsed = await page.evaluate((svg) => {
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    return { error: !!doc.querySelector('parsererror'), root: doc.documentElement.nodeName, text: doc.documentElement.textContent, paths: doc.querySelectorAll('path').length };
  }, sketch);
  assert.equal(parsed.error, false);
  assert.equal(parsed.root, 'svg');
  assert.ok(parsed.paths > 0);
  assert.equal(parsed.text.trim(), texts.trim());
  await page.click('#tab-quantities');
});

test('on a large screen the editor and the panes share the width and fill the height', { skip: why }, async () => {
  await page.setViewport({ width: 2560, height: 1440 });
  try {
    const n = await runNumber();
    await page.select('#examples', 'bridge.deck');
    await settled(n);
    await page.click('#tab-schedule');
    await page.waitForSelector('#schedule .sheet-body svg');
    const box = await page.evaluate(() => {
      const plain = (e) => { const b = e.getBoundingClientRect(); return { left: b.left, right: b.right, width: b.width, height: b.height }; };
      const r = (id) => plain(document.getElementById(id));
      return { deck: r('deck'), pane: r('schedule'), sheet: plain(document.querySelector('#schedule .sheet-body svg')) };
    });
    // Side by side, together the whole width; each most of the height.
    assert.ok(box.deck.right <= box.pane.left + 2, `the panes are right of the editor: ${JSON.stringify(box)}`);
    assert.ok(box.deck.width + box.pane.width > 2560 * 0.95, `widths ${box.deck.width} + ${box.pane.width}`);
    assert.ok(box.deck.height > 1440 * 0.6 && box.pane.height > 1440 * 0.75, `heights ${box.deck.height}, ${box.pane.height}`);
    assert.ok(box.sheet.width > 600, `the schedule's sheet is ${box.sheet.width} wide`);
    const shot = path.join(path.dirname(pageFile), 'page-2560x1440.png');
    await page.screenshot({ path: shot });
    assert.ok(fs.statSync(shot).size > 20000);
  } finally {
    await page.setViewport({ width: 1280, height: 800 });
    await page.click('#tab-quantities');
  }
});

test('after an edit on a 2,000-bar deck the panes are current within the bound, each tab shown', { skip: why }, async () => {
  // A tenth of a second on a quiet machine; the bound leaves room for CI's
  // two loaded cores, and fails a page that lays out and sends the whole
  // schedule or rebuilds the hidden panes each run (about 125 ms and more
  // with the schedule shown, before).
  const bound = Number(process.env.TAKEOFF_EDIT_BOUND_MS || 150);
  const deck = benchDeck(root);
  for (const tab of ['quantities', 'listing', 'schedule', 'bars']) {
    await page.click(`#tab-${tab}`);
    const times = await timeEdits(page, deck, 9);
    const total = median(times.map((t) => t.total));
    assert.ok(total < bound, `${tab} shown: median ${total.toFixed(0)} ms from the key to the panes current (bound ${bound} ms)`);
  }
  // Once the page is idle every pane shows the newest run: the listing is
  // the engine's for the deck as edited, the grid's first rows its CSV's.
  await page.waitForFunction(() => document.body.dataset.run === document.getElementById('totals').dataset.run);
  const run = await page.evaluate(() => Number(document.body.dataset.run));
  for (const id of ['quantities', 'listing', 'bars', 'diagnostics', 'totals']) {
    assert.equal(await page.$eval(`#${id}`, (p) => Number(p.dataset.run)), run, `${id} is of the newest run`);
  }
  const [shown, want, grid, csv] = await page.evaluate(async () => {
    const r = await window.takeoff.run(window.takeoff.getDeck());
    const rows = window.takeoff.parseCsv(r.barsCsv).slice(1, 401).map((row) => row.join('|'));
    const cells = [...document.querySelectorAll('#bars tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent).join('|'));
    return [document.querySelector('#listing pre').textContent, new TextDecoder('latin1').decode(r.listing).replace(/\r\n/g, '\n'), cells, rows];
  });
  assert.equal(mask(shown), mask(want));
  assert.deepEqual(grid, csv);
  await page.click('#tab-quantities');
});

test('the schedule\'s pages come in as they are scrolled to, each the engine\'s for the deck as it stands', { skip: why }, async () => {
  await page.click('#tab-schedule');
  const n = await runNumber();
  const deck = benchDeck(root);
  await page.evaluate((t) => window.takeoff.setDeck(t), deck.replace('BENCHMARK DECK', 'SCROLLED DECK '));
  await settled(n);
  const whole = await page.evaluate(async () => (await window.takeoff.run(window.takeoff.getDeck())).schedule);
  const count = await page.$$eval('#schedule .sheet', (s) => s.length);
  assert.equal(count, whole.length);
  assert.ok(count > 20, `${count} pages`);
  // The run wrote the pages in view; those far from it are not drawn yet.
  const drawn = await page.$$eval('#schedule .sheet', (s) => s.map((x) => x.querySelector('svg') !== null));
  assert.ok(drawn[0] && !drawn[count - 1], `drawn: ${drawn.map(Number).join('')}`);
  // Scrolled to the middle and to the end: the pages there come, the
  // engine's own, and the download of one not drawn is its page too.
  for (const at of [Math.floor(count / 2), count - 1]) {
    await page.$eval(`#schedule .sheet[data-page="${at}"]`, (s) => s.scrollIntoView());
    await page.waitForFunction((i) => { const s = document.querySelector(`#schedule .sheet[data-page="${i}"]`); return s.querySelector('svg') && !s.classList.contains('stale'); }, { timeout: 10000 }, at);
    // The drawing put in the sheet is the engine's page as it wrote it.
    const svg = await page.$eval(`#schedule .sheet[data-page="${at}"]`, (s) => s.svg);
    assert.equal(svg, whole[at], `page ${at + 1}`);
  }
  // An edit on the first page while the last is in view: the page in view
  // is the engine's for the edited deck without a scroll.
  const m = await runNumber();
  await page.evaluate(() => { const v = window.takeoff.view; const l = v.state.doc.line(3); v.dispatch({ changes: { from: l.from + 14, to: l.from + 15, insert: '7' } }); });
  await settled(m);
  const last = await page.evaluate(async () => (await window.takeoff.run(window.takeoff.getDeck())).schedule.at(-1));
  const shownLast = await page.$eval(`#schedule .sheet[data-page="${count - 1}"]`, (s) => [s.classList.contains('stale'), s.svg]);
  assert.deepEqual(shownLast, [false, last]);
  await page.$eval('#schedule', (p) => { p.scrollTop = 0; });
  await page.click('#tab-quantities');
});

test('the page with a deck and its schedule, as a person sees it at 1280x800', { skip: why }, async () => {
  const n = await runNumber();
  await page.select('#examples', 'bridge.deck');
  await settled(n);
  await page.click('#tab-schedule');
  await page.waitForSelector('#schedule .sheet-body svg');
  await page.evaluate(() => { const v = window.takeoff.view; v.dispatch({ selection: { anchor: v.state.doc.line(10).from + 13 } }); v.focus(); });
  const shot = path.join(path.dirname(pageFile), 'page-schedule.png');
  await page.screenshot({ path: shot });
  assert.ok(fs.statSync(shot).size > 20000);
  assert.deepEqual(errors, []);
  assert.deepEqual(network, [], 'no request left the page');
  // The content policy allows no eval, and the page never asked for one.
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  assert.doesNotMatch(policy, /'unsafe-eval'/);
  assert.deepEqual(await page.evaluate(() => window.refused || []), []);
});
