// The page: the deck editor beside the reports, the schedule and the bars
// table, all made by the program itself (WebAssembly, in a worker) as the
// deck is typed.
import { EditorView } from '@codemirror/view';
import workerSource from 'takeoff-worker-source';
import examples from 'takeoff-examples';
import guideLayouts from 'takeoff-guide-layouts';
import { parseBundle, readRun, clockOf } from './bundle.js';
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
      else {
        const t0 = performance.now();
        const run = readRun(parseBundle(new Uint8Array(e.data.bytes)));
        w.resolve({ ...run, withSchedule: w.schedule, times: { engine: e.data.ms, read: performance.now() - t0 } });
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
  run(text, name = 'deck.deck', { now = new Date(), schedule = true } = {}) {
    const id = this.nextId++;
    const deck = deckBytes(text);
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, schedule });
      this.worker.postMessage({ id, deck, name, clock: clockOf(now), schedule }, [deck.buffer]);
    });
  }
}

const state = {
  name: 'deck.deck',
  run: null,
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
  // The schedule is laid out only while its pane is shown.
  engine.run(text, state.name, { schedule: !$('schedule').hidden }).then((run) => {
    show(run, number, started);
  }, (err) => {
    showFailure(`takeoff: the engine failed: ${err.message}`, number);
  }).finally(() => {
    state.inFlight = false;
    if (state.again) schedule();
  });
}

function show(run, number, started) {
  state.run = run;
  const times = run.times || {};
  let mark = performance.now();
  const lap = (name) => { const t = performance.now(); times[name] = (times[name] || 0) + t - mark; mark = t; };
  view.dispatch({ effects: setModel.of(modelOf(run)) });
  applyDiagnostics(view, run.diagnostics);
  lap('editor');
  const failed = run.message !== '' || run.quantities.length === 0;
  const note = run.message || (run.quantities.length === 0 ? 'The deck is empty: no card, no report.' : '');
  if (failed) {
    renderFailure($('quantities'), note, run);
    if (run.listing.length) renderListing($('listing'), run.listing); else renderFailure($('listing'), note, run);
    renderFailure($('schedule'), note, run);
    renderFailure($('bars'), note, run);
  } else {
    renderPrinted($('quantities'), run.quantities);
    lap('quantities');
    if (run.listing.length) renderListing($('listing'), run.listing);
    else renderFailure($('listing'), 'No problem came through clean, so the bar table listing is empty.', run);
    lap('listing');
    if (run.withSchedule) renderSchedule($('schedule'), run.schedule, downloadBytes);
    lap('schedule');
    renderBars($('bars'), run);
    lap('bars');
  }
  const { mends } = view.state.field(modelField);
  renderDiagnostics($('diagnostics'), run, goTo, (d) => mendsOf(mends, d), (m) => { applyMend(view, m); view.focus(); });
  renderTotals($('totals'), run);
  lap('diagnostics');
  for (const id of ['quantities', 'listing', 'bars', 'diagnostics', 'totals']) $(id).dataset.run = String(number);
  if (run.withSchedule || failed) $('schedule').dataset.run = String(number);
  state.scheduleStale = !run.withSchedule && !failed;
  document.body.dataset.run = String(number);
  const took = performance.now() - started;
  $('status-run').textContent = `run ${number}: ${took.toFixed(0)} ms, status ${run.status}`;
  window.dispatchEvent(new CustomEvent('takeoff-run', { detail: { number, started, took, sinceEdit: performance.now() - state.editedAt, times } }));
}

function showFailure(message, number) {
  for (const id of ['quantities', 'listing', 'schedule', 'bars']) renderFailure($(id), message, null);
  $('diagnostics').textContent = message;
  $('totals').textContent = message;
  for (const id of ['quantities', 'listing', 'schedule', 'bars', 'diagnostics', 'totals']) $(id).dataset.run = String(number);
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

let storeTimer = null;
function keep(text) {
  clearTimeout(storeTimer);
  storeTimer = setTimeout(() => {
    try {
      localStorage.setItem(kStorage, JSON.stringify({ name: state.name, text }));
      $('status-kept').textContent = 'kept in this browser';
    } catch {
      $('status-kept').textContent = 'too large to keep in this browser: save it';
    }
  }, 300);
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

const tabs = ['quantities', 'listing', 'schedule', 'bars'];
function showTab(k) {
  const wasHidden = $('schedule').hidden;
  tabs.forEach((id, i) => {
    $(id).hidden = i !== k;
    const b = $(`tab-${id}`);
    b.setAttribute('aria-selected', String(i === k));
    b.tabIndex = i === k ? 0 : -1;
  });
  // The schedule made now for the deck as it stands.
  if (tabs[k] === 'schedule' && wasHidden && state.scheduleStale && view) schedule();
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

function start() {
  engine = new Engine();
  let saved = null;
  try { saved = JSON.parse(localStorage.getItem(kStorage) || 'null'); } catch { saved = null; }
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
