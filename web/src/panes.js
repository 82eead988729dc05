// The panes beside the editor: each shows bytes or values the engine made,
// formatted for the screen and nothing worked out again.
const latin1 = new TextDecoder('latin1');
const esc = (s) => s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));

// A pane holds at most this many lines or rows at once; the downloads
// carry everything.
const kMaxRows = 5000;

// The quantities report as the printer put it on paper: a form feed starts
// a page, a carriage return without a line feed prints the next text over
// the same line.
export function printedPages(bytes) {
  const text = latin1.decode(bytes);
  const pages = [];
  let lines = [];
  let layers = [''];
  const endLine = () => { lines.push(layers); layers = ['']; };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '\n') endLine();
    else if (c === '\r') {
      if (text[i + 1] !== '\n' && text[i + 1] !== '\f' && i + 1 < text.length) layers.push('');
    } else if (c === '\f') {
      if (layers.length > 1 || layers[0] !== '') endLine();
      if (lines.length) pages.push(lines);
      lines = [];
    } else layers[layers.length - 1] += c;
  }
  if (layers.length > 1 || layers[0] !== '') endLine();
  if (lines.length) pages.push(lines);
  return pages;
}

// The pane's blocks (pages) made again only where their text changed: an
// edit rewrites the page it is on, and the browser lays out again only
// that page (a page out of view is not laid out at all: content-visibility).
function keepBlocks(box, blocks, make, fill) {
  const kept = box.children;
  while (kept.length > blocks.length) box.lastChild.remove();
  blocks.forEach((text, i) => {
    let el = kept[i];
    if (!el) { el = make(); box.append(el); }
    if (el.text !== text) { el.text = text; fill(el, text); }
  });
}

function printedPageHtml(page) {
  const html = [];
  for (const layers of page) {
    if (layers.length === 1) html.push(`<div class="pl">${esc(layers[0]) || ' '}</div>`);
    else {
      html.push(`<div class="pl over" title="printed over itself ${layers.length} times">${esc(layers[0]) || ' '}`);
      for (const l of layers.slice(1)) html.push(`<span class="ol">${esc(l)}</span>`);
      html.push('</div>');
    }
  }
  return html.join('');
}

export function renderPrinted(pane, bytes) {
  const pages = printedPages(bytes);
  let rows = 0;
  let shown = 0;
  while (shown < pages.length && rows <= kMaxRows) rows += pages[shown++].length;
  if (!pane.pagesBox || !pane.contains(pane.pagesBox)) {
    pane.innerHTML = '<div class="pages"></div><p class="more" hidden></p>';
    pane.pagesBox = pane.firstChild;
  }
  keepBlocks(pane.pagesBox, pages.slice(0, shown).map(printedPageHtml), () => {
    const d = document.createElement('div');
    d.className = 'page';
    return d;
  }, (el, html) => { el.innerHTML = html; });
  const more = pane.lastChild;
  more.hidden = shown === pages.length;
  if (!more.hidden) more.textContent = `The first ${rows} lines are shown; download the report for all ${pages.length} pages.`;
}

// The listing in one <pre>, in blocks.
export function renderListing(pane, bytes) {
  const text = latin1.decode(bytes).replace(/\r\n/g, '\n');
  const lines = text.split('\n');
  const shown = lines.length > kMaxRows ? lines.slice(0, kMaxRows).join('\n') : text;
  if (!pane.listing || !pane.contains(pane.listing)) {
    pane.innerHTML = '<pre class="listing"></pre><p class="more" hidden></p>';
    pane.listing = pane.firstChild;
  }
  // Blocks of a hundred lines: an edit that keeps the number of lines
  // changes the block it is in.
  const all = shown.split('\n');
  const blocks = [];
  for (let i = 0; i < all.length; i += 100) blocks.push(all.slice(i, i + 100).join('\n') + (i + 100 < all.length ? '\n' : ''));
  keepBlocks(pane.listing, blocks, () => {
    const s = document.createElement('span');
    s.className = 'lpage';
    return s;
  }, (el, t) => { el.textContent = t; });
  const more = pane.lastChild;
  more.hidden = lines.length <= kMaxRows;
  if (!more.hidden) more.textContent = `The first ${kMaxRows} lines are shown; download the listing for all ${lines.length}.`;
}

// The schedule's sheets: a placeholder of a page's size for each page of
// the schedule, kept from run to run; a run brings the SVG of the pages in
// view, a page's drawing is replaced only where it changed, and the other
// pages are asked of the engine as they are scrolled to (a sheet not yet
// brought up to the run shown is marked stale until then).
function sheetState(pane) {
  if (!pane.sheets) {
    pane.sheets = { list: [], number: 0, run: null, source: null, observer: null, head: null, asking: false };
  }
  return pane.sheets;
}

function setSheet(st, sheet, svg) {
  sheet.classList.remove('stale');
  sheet.dataset.run = String(st.number);
  if (sheet.svg === svg) return;
  sheet.svg = svg;
  const i = Number(sheet.dataset.page);
  const body = sheet.querySelector('.sheet-body');
  body.innerHTML = svg;
  // Each sketch of the page taken alone: its group in its cell.
  const tools = sheet.querySelector('.sheet-tools');
  while (tools.childElementCount > 1) tools.lastChild.remove();
  body.querySelectorAll('g.sketch').forEach((g, k) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = `sketch ${k + 1}`;
    b.title = 'download this sketch as SVG';
    b.dataset.sketch = String(k);
    b.dataset.sheet = String(i);
    tools.append(b);
  });
}

function sketchSvg(g) {
  const [x, y, w, h] = g.dataset.cell.split(' ');
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${x} ${y} ${w} ${h}" width="${w}" height="${h}" font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" fill="none" xml:space="preserve" style="white-space:pre">\n<g fill="#000">${g.innerHTML}</g>\n</svg>\n`;
}

// The stale sheets near the view, from the engine, a few at a time.
async function askForSheets(pane, st) {
  if (st.asking) return;
  const wanted = st.list.filter((sh) => sh.near && sh.dataset.run !== String(st.number));
  if (!wanted.length) return;
  st.asking = true;
  const number = st.number;
  const first = Number(wanted[0].dataset.page);
  const last = Number(wanted[wanted.length - 1].dataset.page);
  const count = Math.min(last - first + 1, 6);
  let svgs = null;
  try {
    svgs = await st.source.fetch(first, count);
  } catch {
    svgs = null;  // the engine stopped: the run that follows shows why
  }
  st.asking = false;
  // None: the engine holds another run's schedule, and the run the page
  // waits for brings the pages in view.
  if (!svgs || svgs.length === 0 || number !== st.number) return;
  svgs.forEach((svg, k) => setSheet(st, st.list[first + k], svg));
  askForSheets(pane, st);
}

function setUpSheets(pane, st) {
  pane.innerHTML = '<p class="pane-tools"></p><div class="sheets"></div>';
  st.head = pane.firstChild;
  st.box = pane.lastChild;
  st.list = [];
  pane.addEventListener('click', async (e) => {
    const b = e.target.closest && e.target.closest('button');
    if (!b || !pane.contains(b)) return;
    if (b.dataset.svgPage !== undefined) {
      const i = Number(b.dataset.svgPage);
      const sheet = st.list[i];
      let svg = sheet.dataset.run === String(st.number) ? sheet.svg : null;
      if (svg == null) svg = ((await st.source.fetch(i, 1)) || [])[0];
      if (svg != null) st.source.download(`schedule-page-${i + 1}.svg`, svg, 'image/svg+xml');
    } else if (b.dataset.sketch !== undefined) {
      const sheet = st.list[Number(b.dataset.sheet)];
      const g = sheet.querySelectorAll('g.sketch')[Number(b.dataset.sketch)];
      if (g) st.source.download(`page-${Number(b.dataset.sheet) + 1}-sketch-${Number(b.dataset.sketch) + 1}.svg`, sketchSvg(g), 'image/svg+xml');
    }
  });
  if (typeof IntersectionObserver === 'function') {
    st.observer = new IntersectionObserver((entries) => {
      for (const e of entries) e.target.near = e.isIntersecting;
      askForSheets(pane, st);
    }, { root: pane, rootMargin: '600px 0px' });
  }
}

export function renderSchedule(pane, run, number, source) {
  const st = sheetState(pane);
  if (run.sheetCount === 0) {
    if (st.observer) st.observer.disconnect();
    pane.sheets = null;
    pane.innerHTML = '<p class="failure">No bar to schedule.</p>';
    return;
  }
  if (!st.head || !pane.contains(st.head)) setUpSheets(pane, st);
  st.number = number;
  st.source = source;
  const n = run.sheetCount;
  const head = `${n} page${n > 1 ? 's' : ''}; each page and each sketch can be downloaded as SVG.`;
  if (st.head.textContent !== head) st.head.textContent = head;
  while (st.list.length > n) {
    const sheet = st.list.pop();
    if (st.observer) st.observer.unobserve(sheet);
    sheet.remove();
  }
  const fresh = [];
  for (let i = st.list.length; i < n; i++) {
    const sheet = document.createElement('div');
    sheet.className = 'sheet';
    sheet.dataset.page = String(i);
    sheet.innerHTML = `<div class="sheet-tools"><button type="button" data-svg-page="${i}">Page ${i + 1} as SVG</button></div><div class="sheet-body"></div>`;
    st.list.push(sheet);
    fresh.push(sheet);
  }
  st.box.append(...fresh);
  if (st.observer) fresh.forEach((sh) => st.observer.observe(sh));
  run.schedule.forEach((svg, k) => setSheet(st, st.list[run.sheetsFrom + k], svg));
  for (const sheet of st.list) {
    if (sheet.dataset.run !== String(number) && sheet.svg != null) sheet.classList.add('stale');
  }
  askForSheets(pane, st);
}

// RFC 4180 records. A record with no quote in it is split at its commas
// at once; one with quotes is read character by character (a quoted field
// may hold a comma, a quote or a line break).
export function parseCsv(bytes) {
  const text = typeof bytes === 'string' ? bytes : new TextDecoder('utf-8').decode(bytes);
  const rows = [];
  let at = 0;
  while (at < text.length) {
    let end = text.indexOf('\r\n', at);
    if (end < 0) end = text.length;
    const line = text.slice(at, end);
    if (line.indexOf('"') < 0) {
      rows.push(line.split(','));
      at = end + 2;
      continue;
    }
    const row = [];
    let field = '';
    let quoted = false;
    let i = at;
    for (; i < text.length; i++) {
      const c = text[i];
      if (quoted) {
        if (c === '"') {
          if (text[i + 1] === '"') { field += '"'; i++; } else quoted = false;
        } else field += c;
      } else if (c === '"') quoted = true;
      else if (c === ',') { row.push(field); field = ''; }
      else if (c === '\r' && text[i + 1] === '\n') break;
      else field += c;
    }
    row.push(field);
    rows.push(row);
    at = i + 2;
  }
  return rows;
}

// The bars CSV of a run read once, for the grid and the totals alike.
export function barRows(run) {
  if (!run.barRows) run.barRows = parseCsv(run.barsCsv);
  return run.barRows;
}

const kNumeric = /^-?\d+(\.\d+)?$/;
const kRowsInPart = 50;

// The grid keeps its table from run to run: after an edit only the cells
// whose text changed are written, and rows added or taken away at the end.
function gridState(pane) {
  if (!pane.grid) pane.grid = { sortBy: -1, up: true, limit: 400, head: null, body: [], table: null };
  return pane.grid;
}

export function renderBars(pane, run) {
  const rows = barRows(run);
  const g = gridState(pane);
  if (rows.length < 2) {
    g.table = null;
    g.head = null;
    pane.innerHTML = '<p class="failure">No bar in the deck.</p>';
    return;
  }
  const [head, ...body] = rows;
  g.body = body;
  if (!g.table || !pane.contains(g.table) || String(g.head) !== String(head)) {
    g.head = head;
    if (g.sortBy >= head.length) g.sortBy = -1;
    // The headings in a table of their own, held at the top; the rows in
    // tables of kRowsInPart each, all with the same columns: a part out of
    // view is neither laid out nor painted (content-visibility), and an
    // edit paints again only the part it changed.
    pane.innerHTML = '<p class="pane-tools"></p><table class="grid grid-head"><colgroup></colgroup><thead><tr></tr></thead></table><div class="grid-rows"></div>';
    g.table = pane.querySelector('table');
    g.tools = pane.querySelector('.pane-tools');
    g.headRow = g.table.tHead.rows[0];
    g.rowsBox = pane.querySelector('.grid-rows');
    g.parts = [];
    g.widths = null;
    head.forEach((h, i) => {
      const th = document.createElement('th');
      th.scope = 'col';
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.col = String(i);
      b.addEventListener('click', () => {
        g.up = i === g.sortBy ? !g.up : true;
        g.sortBy = i;
        drawGrid(pane, g);
        b.focus();
      });
      th.append(b);
      g.headRow.append(th);
    });
    g.tools.addEventListener('click', (e) => {
      if (e.target.classList && e.target.classList.contains('show-more')) {
        g.limit = kMaxRows;
        drawGrid(pane, g);
      }
    });
  }
  drawGrid(pane, g);
}

function drawGrid(pane, g) {
  const { head, body, sortBy, up } = g;
  let list = body;
  if (sortBy >= 0) {
    list = body.slice().sort((a, b) => {
      const x = a[sortBy];
      const y = b[sortBy];
      const n = kNumeric.test(x) && kNumeric.test(y) ? Number(x) - Number(y) : x.localeCompare(y);
      return up ? n : -n;
    });
  }
  const shown = Math.min(list.length, g.limit);
  [...g.headRow.cells].forEach((th, i) => {
    const sort = i === sortBy ? (up ? 'ascending' : 'descending') : 'none';
    if (th.getAttribute('aria-sort') !== sort) th.setAttribute('aria-sort', sort);
    const label = `${head[i]}${i === sortBy ? (up ? ' ▲' : ' ▼') : ''}`;
    if (th.firstChild.textContent !== label) th.firstChild.textContent = label;
  });
  // The parts the rows shown need, each a table of kRowsInPart rows.
  const partsNeeded = Math.ceil(shown / kRowsInPart);
  while (g.parts.length > partsNeeded) g.parts.pop().box.remove();
  while (g.parts.length < partsNeeded) {
    const box = document.createElement('div');
    box.className = 'grid-part';
    box.innerHTML = `<table class="grid"><colgroup>${g.table.querySelector('colgroup').innerHTML}</colgroup><tbody></tbody></table>`;
    box.firstChild.style.width = g.table.style.width;
    g.rowsBox.append(box);
    g.parts.push({ box, tbody: box.querySelector('tbody'), colgroup: box.querySelector('colgroup') });
  }
  const cellsOf = (values) => values.map((v) => `<td${kNumeric.test(v) ? ' class="num"' : ''}>${esc(v)}</td>`).join('');
  g.parts.forEach((part, p) => {
    const from = p * kRowsInPart;
    const to = Math.min(shown, from + kRowsInPart);
    const { tbody } = part;
    while (tbody.rows.length > to - from) tbody.deleteRow(-1);
    const kept = tbody.rows.length;
    for (let r = 0; r < kept; r++) {
      const tr = tbody.rows[r];
      const values = list[from + r];
      const cells = tr.cells;
      if (cells.length !== values.length) {
        tr.innerHTML = cellsOf(values);
        continue;
      }
      for (let c = 0; c < values.length; c++) {
        const td = cells[c];
        const v = values[c];
        if (td.textContent !== v) {
          td.textContent = v;
          td.className = kNumeric.test(v) ? 'num' : '';
        }
      }
    }
    const fresh = [];
    for (let r = from + kept; r < to; r++) fresh.push(`<tr>${cellsOf(list[r])}</tr>`);
    if (fresh.length) tbody.insertAdjacentHTML('beforeend', fresh.join(''));
  });
  // Each column as wide as its widest text, the same in every part: each
  // table is laid out from its columns (table-layout: fixed), not from
  // every cell again after each edit.
  const widths = head.map((h, c) => {
    let w = h.length + 2;
    for (let r = 0; r < shown; r++) if (list[r][c].length > w) w = list[r][c].length;
    return w;
  });
  const key = widths.join(' ');
  if (g.widths !== key) {
    g.widths = key;
    const cols = widths.map((w) => `<col style="width:calc(${w}ch + 13px)">`).join('');
    const width = `calc(${widths.reduce((a, b) => a + b, 0)}ch + ${13 * widths.length}px)`;
    for (const t of [g.table, ...g.parts.map((part) => part.box.firstChild)]) {
      t.querySelector('colgroup').innerHTML = cols;
      t.style.width = width;
    }
  }
  const more = body.length > g.limit;
  const tools = `${body.length} rows${more ? `, the first ${g.limit} shown (the CSV holds all)` : ''}; click a heading to sort.${more && g.limit < kMaxRows ? ' <button type="button" class="show-more">Show more rows</button>' : ''}`;
  if (g.toolsText !== tools) {
    g.tools.innerHTML = tools;
    g.toolsText = tools;
  }
}

export function renderDiagnostics(pane, run, goTo, mendsOf, applyMend) {
  const list = run.diagnostics;
  pane.innerHTML = '';
  const head = document.createElement('p');
  head.className = 'diag-head';
  const errors = list.filter((d) => d.severity === 'error').length;
  head.textContent = list.length === 0 ? 'The check finds nothing to say.' : `${errors} error${errors === 1 ? '' : 's'}, ${list.length - errors} warning${list.length - errors === 1 ? '' : 's'}`;
  pane.append(head);
  const ul = document.createElement('ul');
  for (const d of list.slice(0, kMaxRows)) {
    const li = document.createElement('li');
    li.className = `diag diag-${d.severity}`;
    li.dataset.line = d.line;
    li.dataset.column = d.column;
    const go = document.createElement('button');
    go.type = 'button';
    go.className = 'diag-go';
    go.textContent = `${d.line}:${d.column}`;
    go.title = `go to line ${d.line}, column ${d.column}`;
    go.addEventListener('click', () => goTo(d.line, d.column));
    const msg = document.createElement('span');
    msg.className = 'diag-message';
    msg.textContent = ` ${d.severity}: ${d.message}${d.rule ? ` [-W${d.rule}]` : ''}`;
    li.append(go, msg);
    if (d.note) {
      const note = document.createElement('div');
      note.className = 'diag-note';
      note.textContent = `note: ${d.note}`;
      li.append(note);
    }
    mendsOf(d).forEach((m) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'diag-fix';
      b.textContent = m.title;
      b.addEventListener('click', () => applyMend(m));
      li.append(b);
    });
    ul.append(li);
  }
  pane.append(ul);
}

// The records of a CSV file, counted without reading its fields: each CR LF
// outside quotes ends one.
function recordCount(bytes) {
  let n = 0;
  let quoted = false;
  for (let i = 0; i < bytes.length; i++) {
    const c = bytes[i];
    if (c === 34) quoted = !quoted;
    else if (c === 13 && !quoted && bytes[i + 1] === 10) n++;
  }
  return n;
}

export function renderTotals(pane, run) {
  const units = parseCsv(run.unitsCsv).slice(1);
  const bars = Math.max(0, (run.barRows ? run.barRows.length : recordCount(run.barsCsv)) - 1);
  const totals = units.filter((r) => r[0] === 'total');
  const unitRows = units.filter((r) => r[0] === 'unit');
  const sum = (col) => totals.reduce((s, r) => s + Number(r[col] || 0), 0);
  const errors = run.diagnostics.filter((d) => d.severity === 'error').length;
  const problems = totals.length;
  const parts = [
    `problems ${problems}`, `units ${unitRows.length}`, `bars ${bars}`,
    `weight ${sum(8).toLocaleString('en-US', { maximumFractionDigits: 2 })} lb`,
    `cost $${sum(10).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`,
    `errors ${errors}`,
  ];
  if (run.status !== 0) parts.push(`status ${run.status}`);
  pane.textContent = parts.join(' · ');
  pane.classList.toggle('has-errors', errors > 0 || run.status !== 0);
}

export function renderFailure(pane, message, run) {
  pane.innerHTML = `<div class="failure" role="alert"><strong>${esc(message)}</strong>${run && run.console ? `<pre>${esc(run.console)}</pre>` : ''}</div>`;
}
