// The deck editor: a card punch's habits (overtype, 80 columns, Tab from
// field to field) on CodeMirror, with the fields of every card in their
// colours, a ruler naming them, the check's findings and each card's bar.
import { EditorState, StateEffect, StateField, RangeSetBuilder, Prec } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, WidgetType, keymap, hoverTooltip, lineNumbers,
  highlightActiveLine, highlightActiveLineGutter, drawSelection,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, insertNewline, cursorLineStart, selectLineStart } from '@codemirror/commands';
import { autocompletion, completionKeymap, startCompletion } from '@codemirror/autocomplete';
import { setDiagnostics, lintGutter, lintKeymap } from '@codemirror/lint';

export const kCardColumns = 80;
export const kReadColumns = 72;

// The kind of a card by its column 1, as the pass takes it inside a problem.
const kKindOfCode = {
  '*': 'identification', U: 'unit', T: 'subtotal', Z: 'end', ' ': 'bar', 0: 'bar', S: 'bar',
  R: 'recall', V: 'vary', W: 'lump', C: 'comment', K: 'skip',
};
export const kCardCodes = [
  ['*', 'identification: opens a problem'],
  ['U', 'unit: closes the open unit and opens the next'],
  [' ', 'bar (blank code): one bar mark of the unit'],
  ['0', 'bar: the same as a blank code'],
  ['S', 'stored bar: a bar kept for recall cards'],
  ['R', 'recall: a bar stored earlier in the problem'],
  ['V', 'vary bar: a bar given by its length in feet'],
  ['W', 'lump weight: steel given in pounds'],
  ['T', 'subtotal: closes the unit, prints a subtotal'],
  ['Z', 'end: closes the problem'],
  ['C', 'comment: a line of text in the listing'],
  ['K', 'skip: blank lines in the listing'],
];

export function kindOfLine(text) {
  if (text.length === 0) return 'bar';
  return kKindOfCode[text[0]] || 'illegal';
}

// What the engine said of the deck: the fields of each card kind, and per
// line what the pass made of it.
export const setModel = StateEffect.define();
const modelField = StateField.define({
  create: () => ({ kinds: {}, cards: new Map(), mends: new Map() }),
  update(value, tr) {
    for (const e of tr.effects) if (e.is(setModel)) return e.value;
    return value;
  },
});

export function modelOf(run) {
  const cards = new Map();
  for (const c of run.model.cards) cards.set(c.line, c);
  const mends = new Map();
  for (const m of run.model.mends) {
    const key = `${m.line}:${m.column}:${m.message}`;
    if (!mends.has(key)) mends.set(key, []);
    mends.get(key).push(m);
  }
  return { kinds: run.model.kinds, cards, mends };
}

// The fields of the card on a line: [first, last, name, token], 1-based.
export function fieldsOfLine(state, text) {
  const { kinds } = state.field(modelField);
  const k = kinds[kindOfLine(text)];
  return k ? k.fields : [];
}

function tokensOfLine(state, text) {
  const { kinds } = state.field(modelField);
  const k = kinds[kindOfLine(text)];
  return k ? k.tokens : [];
}

function fieldAt(fields, column) {
  return fields.find(([first, last]) => column >= first && column <= last);
}

// Overtype, as on a card punch: a typed character replaces the one under
// the cursor; Insert toggles.
export const toggleOvertype = StateEffect.define();
export const overtypeField = StateField.define({
  create: () => true,
  update(value, tr) {
    for (const e of tr.effects) if (e.is(toggleOvertype)) return !value;
    return value;
  },
});

const overtypeInput = EditorView.inputHandler.of((view, from, to, text) => {
  if (!view.state.field(overtypeField) || from !== to || text.includes('\n')) return false;
  const line = view.state.doc.lineAt(from);
  const end = Math.min(from + text.length, line.to);
  view.dispatch({
    changes: { from, to: end, insert: text },
    selection: { anchor: from + text.length },
    userEvent: 'input.type',
    scrollIntoView: true,
  });
  return true;
});

// Typing holds a line to its 80 columns; a pasted or opened line may be
// longer and shows what is cut.
const holdColumns = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !tr.isUserEvent('input.type')) return tr;
  let tooLong = false;
  tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const doc = tr.newDoc;
    for (let pos = fromB; pos <= toB;) {
      const line = doc.lineAt(pos);
      if (line.length > kCardColumns && line.length > tr.startState.doc.lineAt(Math.min(fromA, tr.startState.doc.length)).length) tooLong = true;
      pos = line.to + 1;
    }
  });
  return tooLong ? [] : tr;
});

// Tab and Shift-Tab: the first column of the next or the previous field
// of the card, blanks added where the line is shorter.
function moveField(view, forward) {
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const column = head - line.from + 1;
  const fields = fieldsOfLine(state, line.text).filter((f) => f[3] !== 'unread');
  if (fields.length === 0) return false;
  let target;
  if (forward) {
    const next = fields.find(([first]) => first > column);
    target = next ? next[0] : null;
  } else {
    const here = fieldAt(fields, column);
    const before = fields.filter(([first]) => first < (here && here[0] < column ? here[0] + 1 : column));
    target = before.length ? before[before.length - 1][0] : null;
  }
  if (target === null) return true;  // held at the card's ends
  const changes = [];
  if (line.length < target - 1) changes.push({ from: line.to, insert: ' '.repeat(target - 1 - line.length) });
  view.dispatch({ changes, selection: { anchor: line.from + target - 1 }, scrollIntoView: true, userEvent: 'select' });
  return true;
}

// Each field in its colour, the columns past 72 and past 80 marked.
const fieldMarks = {};
for (const t of ['cardCode', 'size', 'mark', 'count', 'barType', 'feet', 'inches', 'fraction', 'hook', 'angle', 'number', 'text', 'unread']) {
  fieldMarks[t] = Decoration.mark({ class: `tok-${t}` });
}
const past72 = Decoration.mark({ class: 'cm-past72' });
const past80 = Decoration.mark({ class: 'cm-past80' });

class InlayWidget extends WidgetType {
  constructor(text, error) { super(); this.text = text; this.error = error; }
  eq(other) { return other.text === this.text && other.error === this.error; }
  toDOM() {
    const span = document.createElement('span');
    span.className = this.error ? 'cm-inlay cm-inlay-error' : 'cm-inlay';
    span.textContent = this.text;
    return span;
  }
  ignoreEvent() { return true; }
}

export function inlayText(card) {
  if (!card) return null;
  if (card.error) return card.inlay ? `${card.inlay}  ERROR ${card.error}` : `ERROR ${card.error}`;
  return card.inlay || null;
}

function decorate(view) {
  const builder = new RangeSetBuilder();
  const { cards } = view.state.field(modelField);
  for (const { from, to } of view.visibleRanges) {
    for (let pos = from; pos <= to;) {
      const line = view.state.doc.lineAt(pos);
      const marks = [];
      for (const [first, last, token] of tokensOfLine(view.state, line.text)) {
        const a = line.from + first - 1;
        const b = Math.min(line.from + Math.min(last, kReadColumns), line.to);
        if (a < b && fieldMarks[token] && first <= kReadColumns) marks.push([a, b, fieldMarks[token]]);
      }
      if (line.length > kReadColumns) marks.push([line.from + kReadColumns, Math.min(line.to, line.from + kCardColumns), past72]);
      if (line.length > kCardColumns) marks.push([line.from + kCardColumns, line.to, past80]);
      marks.sort((x, y) => x[0] - y[0] || x[1] - y[1]);
      for (const [a, b, d] of marks) builder.add(a, b, d);
      const text = inlayText(cards.get(line.number));
      if (text) {
        const card = cards.get(line.number);
        builder.add(line.to, line.to, Decoration.widget({ widget: new InlayWidget(text, !!card.error), side: 1 }));
      }
      pos = line.to + 1;
    }
  }
  return builder.finish();
}

const cardDecorations = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = decorate(view); }
  update(u) {
    if (u.docChanged || u.viewportChanged || u.transactions.some((t) => t.effects.some((e) => e.is(setModel)))) {
      this.decorations = decorate(u.view);
    }
  }
}, { decorations: (v) => v.decorations });

// Column 1: the card codes.
function cardCodes(context) {
  const line = context.state.doc.lineAt(context.pos);
  const column = context.pos - line.from;
  if (column > 1) return null;
  if (!context.explicit && column === 0 && line.length > 0) return null;
  return {
    from: line.from,
    to: Math.min(line.from + 1, line.to),
    options: kCardCodes.map(([code, info]) => ({
      label: code === ' ' ? '␣' : code, apply: code, detail: info.split(':')[0], info,
    })),
    filter: false,
  };
}

// Hover: what the deck model says of the column under the pointer (asked of
// the engine, which keeps the last run's model); the field alone while the
// engine has not answered.
export function describe(state, pos) {
  const line = state.doc.lineAt(pos);
  const column = pos - line.from + 1;
  const f = fieldAt(fieldsOfLine(state, line.text), column);
  if (column > kCardColumns) return `column ${column}: past column 80, not read`;
  if (f) return `${f[2]}, columns ${f[0]}-${f[1]}`;
  return `column ${column}`;
}

// Markdown as the language server writes it, shown as plain text: bold and
// code marks dropped, rules as a line.
export function hoverText(markdown) {
  return markdown.replace(/\*\*([^*]*)\*\*/g, '$1').replace(/`([^`]*)`/g, "'$1'")
    .replace(/\n\n---\n\n/g, '\n────────\n').replace(/\n\n/g, '\n');
}

let hoverSource = null;
export function setHoverSource(fn) { hoverSource = fn; }

const hover = hoverTooltip(async (view, pos) => {
  const line = view.state.doc.lineAt(pos);
  if (pos >= line.to && pos > line.from + kCardColumns) return null;
  const column = pos - line.from + 1;
  let text = '';
  try { text = hoverSource ? await hoverSource(line.number, column) : ''; } catch { text = ''; }
  if (!text) text = describe(view.state, pos);
  return {
    pos,
    create() {
      const dom = document.createElement('div');
      dom.className = 'cm-card-hover';
      dom.textContent = hoverText(text);
      return { dom };
    },
  };
});

// The diagnostics of the check as marks, with the mends a machine can make.
export function diagnosticsFor(doc, list, mends) {
  const out = [];
  for (const d of list) {
    if (d.line < 1 || d.line > doc.lines) continue;
    const line = doc.line(d.line);
    const from = Math.min(line.from + d.column - 1, line.to);
    const to = Math.max(from, Math.min(line.from + d.endColumn, line.to));
    out.push({
      from, to,
      severity: d.severity === 'error' ? 'error' : 'warning',
      source: d.rule ? `-W${d.rule}` : (d.error ? `ERROR ${d.error}` : 'error'),
      message: d.note ? `${d.message}\nnote: ${d.note}` : d.message,
      actions: mendsOf(mends, d).map((m) => ({
        name: m.title,
        apply(view) { applyMend(view, m); },
      })),
    });
  }
  return out;
}

// The deck model's mends of a diagnostic.
export function mendsOf(mends, d) {
  return (mends && mends.get(`${d.line}:${d.column}:${d.message}`)) || [];
}

// A mend's edits, in 0-based lines and bytes (one byte a character here).
export function applyMend(view, m) {
  const doc = view.state.doc;
  const at = (lineNo, byte) => {
    if (lineNo >= doc.lines) return doc.length;
    const l = doc.line(lineNo + 1);
    return Math.min(l.from + byte, l.to);
  };
  const changes = m.edits.map(([fl, fb, tl, tb, text]) => {
    const from = at(fl, fb);
    // An edit past a short line's end first fills it with blanks.
    const l = fl < doc.lines ? doc.line(fl + 1) : null;
    const pad = l && fl === tl && fb > l.length ? ' '.repeat(fb - l.length) : '';
    return { from, to: Math.max(from, at(tl, tb)), insert: pad + text };
  });
  view.dispatch({ changes, userEvent: 'input.fix' });
}

export function applyDiagnostics(view, list) {
  const { mends } = view.state.field(modelField);
  view.dispatch(setDiagnostics(view.state, diagnosticsFor(view.state.doc, list, mends)));
}

const theme = EditorView.theme({
  '&': { height: '100%', fontSize: '14px' },
  '.cm-scroller': { fontFamily: 'var(--mono)', lineHeight: '1.45' },
  '.cm-content': { caretColor: 'var(--ink)' },
});

// The ruler and the mode follow the cursor.
export function makeEditor({ parent, doc, onChange, onCursor }) {
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc,
      extensions: [
        modelField, overtypeField,
        lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(), history(),
        lintGutter(),
        Prec.highest(keymap.of([
          { key: 'Tab', run: (v) => moveField(v, true), shift: (v) => moveField(v, false) },
          // A new card starts at column 1: no indentation carried over.
          { key: 'Enter', run: insertNewline },
          { key: 'Home', run: cursorLineStart, shift: selectLineStart },
          { key: 'Insert', run: (v) => { v.dispatch({ effects: toggleOvertype.of(null) }); return true; } },
          { key: 'Ctrl-Space', run: startCompletion },
        ])),
        keymap.of([...completionKeymap, ...lintKeymap, ...historyKeymap, ...defaultKeymap]),
        overtypeInput, holdColumns, cardDecorations, hover,
        autocompletion({ override: [cardCodes], activateOnTyping: true, icons: false }),
        theme,
        EditorView.updateListener.of((u) => {
          if (u.docChanged) onChange(u.state.doc.toString());
          if (u.docChanged || u.selectionSet || u.transactions.some((t) => t.effects.length)) onCursor(u.view);
        }),
        EditorView.contentAttributes.of({ 'aria-label': 'deck, 80 columns a card', spellcheck: 'false' }),
      ],
    }),
  });
  return view;
}

export { modelField };
