// The page: the deck editor beside the reports, the schedule and the bars
// table, all made by the program itself (WebAssembly, in a worker) as the
// deck is typed.
import { EditorView } from '@codemirror/view';
import workerSource from 'takeoff-worker-source';
import examples from 'takeoff-examples';
import guideLayouts from 'takeoff-guide-layouts';
import { parseBundle, readRun, clockOf, sheetsOf } from './bundle.js';
import {
  makeEditor, setModel, modelOf, applyDiagnostics, fieldsOfLine, kindOfLine, overtypeField,
  kCardColumns, mendsOf, applyMend, setHoverSource, modelField,
} from './editor.js';
import { renderPrinted, renderListing, renderSchedule, renderBars, renderDiagnostics, renderTotals, renderFailure, parseCsv } from './panes.js';

const kStorage = 'takeoff.deck';
const $ = (id) => document.getElementById(id);

// Deck text to the bytes the program reads: one character a column, a
// character past Latin-1 as its UTF-8 bytes.
export function deckBytes(text) {
  const out = [];
  for (const ch of text) {
    const c = ch.codePointAt(0);
    if (c < 256) out.push(c);
    else out.push(...new TextEncoder().encode(ch));
  }
  return Uint8Array.from(out);
}
const latin1 = new TextDecoder('latin1');

// The engine's worker: one run at a time; while one runs only the newest
// deck waits.
class Engine {
  constructor() {
    this.nextId = 1;
    this.waiting = new Map();
    this.start();
  }
  start() {
    const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    this.worker = new Worker(url);
    this.worker.onmessage = (e) => {
      const w = this.waiting.get(e.data.id);
      this.waiting.delete(e.data.id);
      if (!w) return;
      if (e.data.error) w.reject(new Error(e.data.error));
      else if (w.raw) w.resolve(e.data.text);
      else if (w.sheets) w.resolve(e.data.run === w.run ? sheetsOf(new Uint8Array(e.data.bytes)) : null);
      else {
        const t0 = performance.now();
        const run = readRun(parseBundle(new Uint8Array(e.data.bytes)));
        w.resolve({ ...run, withSchedule: !!w.schedule, engineRun: e.data.id, times: { engine: e.data.ms, read: performance.now() - t0 } });
      }
    };
    this.worker.onerror = (e) => {
      // The engine died (out of memory, an abort): every waiting run fails
      // with the reason, and a fresh worker takes the next.
      e.preventDefault();
      const reason = e.message || 'the engine stopped';
      for (const w of this.waiting.values()) w.reject(new Error(reason));
      this.waiting.clear();
      this.worker.terminate();
      this.start();
    };
  }
  hover(line, column) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, raw: true });
      this.worker.postMessage({ id, hover: [line, column] });
    });
  }
  // `schedule`: the whole schedule (true), none (false), or the pages
  // [first, count] of it as SVG, the rest asked for by sheets(); `keep`:
  // the run the page shows, whose model hovers and whose schedule sheets()
  // read.
  run(text, name = 'deck.deck', { now = new Date(), schedule = true, keep = false } = {}) {
    const id = this.nextId++;
    const deck = deckBytes(text);
    const window = schedule === true ? [0, 1e9] : schedule || null;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, schedule: window });
      this.worker.postMessage({ id, deck, name, clock: clockOf(now), schedule: window, keep }, [deck.buffer]);
    });
  }
  // The pages [first, first + count) of the schedule of the run `run` (its
  // engineRun), or null when the engine holds a later run's.
  sheets(run, first, count) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, sheets: true, run });
      this.worker.postMessage({ id, sheets: [first, count], run });
    });
  }
}

const state = {
  name: 'deck.deck',
  run: null,
  shown: 0,
  failed: false,
  note: '',
  runNumber: 0,
  inFlight: false,
  again: false,
  editedAt: 0,
};
let engine;
let view;

// The panes show the newest deck: a run starts when none is running, and
// the edits made meanwhile start one more when it ends.
function schedule() {
  state.editedAt = performance.now();
  if (state.inFlight) { state.again = true; return; }
  state.inFlight = true;
  state.again = false;
  const text = view.state.doc.toString();
  const started = performance.now();
  const number = ++state.runNumber;
  // The schedule is laid out only while its pane is shown, and only the
  // pages in view are written; the others come as they are scrolled to.
  const sheets = $('schedule').hidden ? false : sheetsInView($('schedule'));
  engine.run(text, state.name, { schedule: sheets, keep: true }).then((run) => {
    show(run, number, started);
  }, (err) => {
    showFailure(`takeoff: the engine failed: ${err.message}`, number);
  }).finally(() => {
    state.inFlight = false;
    if (state.again) schedule();
    else catchUp();
  });
}

// What a pane shows of the run the page holds: its bytes, or the failure.
function renderPane(id) {
  const run = state.run;
  if (!run) return;
  const pane = $(id);
  const { failed, note } = state;
  if (id === 'quantities') {
    if (failed) renderFailure(pane, note, run); else renderPrinted(pane, run.quantities);
  } else if (id === 'listing') {
    if (run.listing.length) renderListing(pane, run.listing);
    else renderFailure(pane, failed ? note : 'No problem came through clean, so the bar table listing is empty.', run);
  } else if (id === 'bars') {
    if (failed) renderFailure(pane, note, run); else renderBars(pane, run);
  } else if (id === 'schedule') {
    if (failed) renderFailure(pane, note, run);
    else if (run.withSchedule) renderSchedule(pane, run, state.shown, sheetSource);
    else return;  // laid out by the run that showing the pane starts
  }
  pane.dataset.run = String(state.shown);
}

const paneIds = ['quantities', 'listing', 'schedule', 'bars'];
const isCurrent = (id) => $(id).dataset.run === String(state.shown);

function show(run, number, started) {
  state.run = run;
  state.shown = number;
  const times = run.times || {};
  let mark = performance.now();
  const lap = (name) => { const t = performance.now(); times[name] = (times[name] || 0) + t - mark; mark = t; };
  view.dispatch({ effects: setModel.of(modelOf(run)) });
  applyDiagnostics(view, run.diagnostics);
  lap('editor');
  state.failed = run.message !== '' || run.quantities.length === 0;
  state.note = run.message || (run.quantities.length === 0 ? 'The deck is empty: no card, no report.' : '');
  // The pane in view now; those hidden once the page is idle, or when
  // shown, whichever comes first.
  const shownPane = paneIds.find((id) => !$(id).hidden);
  renderPane(shownPane);
  lap(shownPane);
  const { mends } = view.state.field(modelField);
  renderDiagnostics($('diagnostics'), run, goTo, (d) => mendsOf(mends, d), (m) => { applyMend(view, m); view.focus(); });
  renderTotals($('totals'), run);
  lap('diagnostics');
  for (const id of ['diagnostics', 'totals']) $(id).dataset.run = String(number);
  state.scheduleStale = !run.withSchedule && !state.failed;
  const took = performance.now() - started;
  $('status-run').textContent = `run ${number}: ${took.toFixed(0)} ms, status ${run.status}`;
  window.dispatchEvent(new CustomEvent('takeoff-run', { detail: { number, started, took, sinceEdit: performance.now() - state.editedAt, times } }));
}

// The hidden panes brought up to the run shown, one a task, while no newer
// run is waiting; then the page is current (body's data-run).
function catchUp() {
  const number = state.shown;
  const stale = ['quantities', 'listing', 'bars'].filter((id) => !isCurrent(id));
  const next = () => {
    if (state.inFlight || state.shown !== number) return;
    const id = stale.shift();
    if (id) {
      if (!isCurrent(id)) renderPane(id);
      setTimeout(next, 0);
      return;
    }
    if (state.failed && !isCurrent('schedule')) renderPane('schedule');
    document.body.dataset.run = String(number);
  };
  setTimeout(next, 0);
}

// The schedule's pages in view in its pane and one either side, as
// [first, count]; the first three before any is shown.
function sheetsInView(pane) {
  const sheets = pane.querySelectorAll('.sheet');
  if (!sheets.length) return [0, 3];
  const box = pane.getBoundingClientRect();
  let first = -1;
  let last = -1;
  sheets.forEach((s, i) => {
    const r = s.getBoundingClientRect();
    if (r.bottom >= box.top && r.top <= box.bottom) {
      if (first < 0) first = i;
      last = i;
    }
  });
  if (first < 0) return [0, 3];
  first = Math.max(0, first - 1);
  return [first, last + 2 - first];
}

// Pages of the schedule the run did not write, as they are scrolled to.
const sheetSource = {
  // The engine holds a later run's (or none, after a failure): the run
  // the page waits for, or one more, brings them.
  fetch: (first, count) => engine.sheets(state.run.engineRun, first, count).then((svgs) => {
    if (svgs === null && !state.inFlight) schedule();
    return svgs;
  }),
  download: downloadBytes,
};

function showFailure(message, number) {
  state.run = null;
  state.shown = number;
  for (const id of paneIds) renderFailure($(id), message, null);
  $('diagnostics').textContent = message;
  $('totals').textContent = message;
  for (const id of [...paneIds, 'diagnostics', 'totals']) $(id).dataset.run = String(number);
  document.body.dataset.run = String(number);
}

function goTo(line, column) {
  const doc = view.state.doc;
  if (line > doc.lines) return;
  const l = doc.line(line);
  view.dispatch({ selection: { anchor: Math.min(l.from + column - 1, l.to) }, scrollIntoView: true });
  view.focus();
}

// The ruler: the fields of the card under the cursor, at their columns.
function showRuler(v) {
  const head = v.state.selection.main.head;
  const line = v.state.doc.lineAt(head);
  const column = head - line.from + 1;
  const fields = fieldsOfLine(v.state, line.text);
  const ruler = $('ruler');
  const gutter = v.dom.querySelector('.cm-gutters');
  const content = v.contentDOM;
  ruler.style.paddingLeft = `${(gutter ? gutter.offsetWidth : 0) + parseFloat(getComputedStyle(content.querySelector('.cm-line') || content).paddingLeft || 0)}px`;
  const cells = [];
  let at = 1;
  let current = null;
  for (const [first, last, name, token] of fields) {
    if (token === 'unread') continue;
    if (first > at) cells.push(`<span class="rf rf-gap" style="width:${first - at}ch"></span>`);
    const here = column >= first && column <= last;
    if (here) current = [first, last, name];
    const short = name.replace(/^(the )/, '');
    cells.push(`<span class="rf tok-${token}${here ? ' rf-here' : ''}" style="width:${last - first + 1}ch" title="${short}, columns ${first}-${last}">${escapeHtml(short.slice(0, last - first + 1))}</span>`);
    at = last + 1;
  }
  const digits = Array.from({ length: kCardColumns }, (_, i) => ((i + 1) % 10 === 0 ? String(((i + 1) / 10) % 10) : '·')).join('');
  ruler.innerHTML = `<div class="ruler-fields">${cells.join('')}</div><div class="ruler-digits">${digits}</div>`;
  const where = current ? `${current[2]}, columns ${current[0]}-${current[1]}` : (column > kCardColumns ? 'past column 80: cut off' : 'not read');
  $('status-field').textContent = `line ${line.number}, column ${column} — ${kindOfLine(line.text)} card — ${where}`;
  $('status-mode').textContent = v.state.field(overtypeField) ? 'OVERTYPE (Insert toggles)' : 'INSERT (Insert toggles)';
}

export function escapeHtml(s) {
  return s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
}

function downloadBytes(name, bytes, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function stem() { return state.name.replace(/\.[^.]*$/, '') || 'deck'; }

// The deck being edited is kept in the browser's IndexedDB, which takes a
// deck of 10^5 cards and more (localStorage holds a few megabytes at most;
// an earlier page kept the deck there, and that is read once when IndexedDB
// has none).
const kStore = 'decks';
const kKey = 'current';
let storeDb = null;
function deckStore() {
  if (!storeDb) {
    storeDb = new Promise((resolve, reject) => {
      const open = indexedDB.open('takeoff', 1);
      open.onupgradeneeded = () => open.result.createObjectStore(kStore);
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
  }
  return storeDb;
}

async function keptDeck() {
  try {
    const db = await deckStore();
    const kept = await new Promise((resolve, reject) => {
      const get = db.transaction(kStore).objectStore(kStore).get(kKey);
      get.onsuccess = () => resolve(get.result);
      get.onerror = () => reject(get.error);
    });
    if (kept && typeof kept.text === 'string') return kept;
  } catch { /* no IndexedDB here: the older store, or nothing */ }
  try {
    const old = JSON.parse(localStorage.getItem(kStorage) || 'null');
    if (old && typeof old.text === 'string') return old;
  } catch { /* nothing kept */ }
  return null;
}

async function putDeck(kept) {
  const db = await deckStore();
  await new Promise((resolve, reject) => {
    const t = db.transaction(kStore, 'readwrite');
    t.objectStore(kStore).put(kept, kKey);
    t.oncomplete = resolve;
    t.onerror = () => reject(t.error);
    t.onabort = () => reject(t.error || new Error('aborted'));
  });
  try { localStorage.removeItem(kStorage); } catch { /* nothing there */ }
}

let storeTimer = null;
let storeWaiting = null;
function storeNow() {
  clearTimeout(storeTimer);
  storeTimer = null;
  const kept = storeWaiting;
  storeWaiting = null;
  if (!kept) return;
  putDeck(kept).then(() => {
    if (!storeWaiting) $('status-kept').textContent = 'kept in this browser';
  }, () => {
    $('status-kept').textContent = 'could not be kept in this browser: save it';
  });
}
function keep(text) {
  storeWaiting = { name: state.name, text };
  $('status-kept').textContent = 'keeping…';
  clearTimeout(storeTimer);
  storeTimer = setTimeout(storeNow, 300);
}

function setDeck(text, name) {
  if (name) state.name = name;
  $('deck-name').textContent = state.name;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  setDeck(latin1.decode(bytes), file.name);
  view.focus();
}

function setUpFiles() {
  const picker = $('open-file');
  $('open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => { if (picker.files[0]) openFile(picker.files[0]); picker.value = ''; });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const f = e.dataTransfer.files[0];
    if (f) openFile(f);
  });
  $('save').addEventListener('click', () => downloadBytes(state.name, deckBytes(view.state.doc.toString())));
  $('get-qty').addEventListener('click', () => state.run && downloadBytes(`${stem()}.qty`, state.run.quantities));
  $('get-tbl').addEventListener('click', () => state.run && downloadBytes(`${stem()}.tbl`, state.run.listing));
  $('get-csv').addEventListener('click', () => state.run && downloadBytes(`${stem()}.csv`, state.run.barsCsv, 'text/csv'));
  $('get-units').addEventListener('click', () => state.run && downloadBytes(`${stem()}.units.csv`, state.run.unitsCsv, 'text/csv'));
  $('get-sizes').addEventListener('click', () => state.run && downloadBytes(`${stem()}.sizes.csv`, state.run.sizesCsv, 'text/csv'));
  $('get-rejected').addEventListener('click', () => state.run && downloadBytes(`${stem()}.rejected.csv`, state.run.rejectedCsv, 'text/csv'));
  $('get-cards').addEventListener('click', () => state.run && downloadBytes(`${stem()}.cards.csv`, state.run.cardsCsv, 'text/csv'));
  const menu = $('examples');
  for (const name of Object.keys(examples).sort()) {
    const o = document.createElement('option');
    o.value = name;
    o.textContent = name;
    menu.append(o);
  }
  menu.addEventListener('change', () => {
    if (menu.value) setDeck(examples[menu.value], menu.value);
    menu.value = '';
    view.focus();
  });
  document.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key === 'o') { e.preventDefault(); picker.click(); }
    if ((e.ctrlKey || e.metaKey) && e.key === 's') { e.preventDefault(); $('save').click(); }
    if (e.key === 'F1') { e.preventDefault(); toggleHelp(); }
    if (e.altKey && /^[1-5]$/.test(e.key)) { e.preventDefault(); showTab(Number(e.key) - 1); }
    if (e.key === 'Escape' && !$('help').hidden) toggleHelp();
  });
}

const tabs = paneIds;
function showTab(k) {
  const wasHidden = $('schedule').hidden;
  tabs.forEach((id, i) => {
    $(id).hidden = i !== k;
    const b = $(`tab-${id}`);
    b.setAttribute('aria-selected', String(i === k));
    b.tabIndex = i === k ? 0 : -1;
  });
  // A pane shown is brought up to the run the page holds; the schedule
  // made now for the deck as it stands.
  if (tabs[k] === 'schedule' && wasHidden && state.scheduleStale && view) schedule();
  else if (state.run && !isCurrent(tabs[k])) renderPane(tabs[k]);
}

function setUpTabs() {
  tabs.forEach((id, i) => {
    const b = $(`tab-${id}`);
    b.addEventListener('click', () => showTab(i));
    b.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
        const k = (i + (e.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length;
        showTab(k);
        $(`tab-${tabs[k]}`).focus();
      }
    });
  });
  showTab(0);
}

function toggleHelp() {
  const help = $('help');
  help.hidden = !help.hidden;
  if (!help.hidden) help.focus(); else view.focus();
}

function setUpHelp() {
  $('help-button').addEventListener('click', toggleHelp);
  $('help-close').addEventListener('click', toggleHelp);
  $('help-layouts').innerHTML = guideLayouts.map(([title, block]) => `<h3>${escapeHtml(title)}</h3><pre>${escapeHtml(block)}</pre>`).join('');
}

async function start() {
  engine = new Engine();
  const saved = await keptDeck();
  // A tab closed or reloaded within the moment the store waits for: the
  // deck is written as the page goes.
  window.addEventListener('pagehide', storeNow);
  document.addEventListener('visibilitychange', () => { if (document.hidden) storeNow(); });
  const first = saved && typeof saved.text === 'string' ? saved : { name: 'first.deck', text: examples['first.deck'] || '' };
  state.name = first.name || 'deck.deck';
  $('deck-name').textContent = state.name;
  view = makeEditor({
    parent: $('deck'),
    doc: first.text,
    onChange: (text) => { keep(text); schedule(); },
    onCursor: showRuler,
  });
  setHoverSource((line, column) => engine.hover(line, column));
  setUpFiles();
  setUpTabs();
  setUpHelp();
  showRuler(view);
  const ready = engine.run('', state.name).then(() => undefined);
  schedule();
  view.focus();

  window.takeoff = {
    ready,
    run: (text) => engine.run(String(text), state.name),
    // The pane of the schedule is current for the newest run.
    scheduleCurrent: () => !state.scheduleStale,
    setDeck: (text) => setDeck(String(text)),
    getDeck: () => view.state.doc.toString(),
    view,
    parseCsv,
  };
}

start();
