/*
 * Answers protocol messages about open decks and pushes their diagnostics to the client. `feed`
 * drains the reader, passes each body to `handle`, and then publishes the documents whose
 * diagnostics are out of date. `handle` checks the message and the server's state before it calls
 * into `Impl`, which holds the documents, the agreed encoding and the rules that they share. An
 * edit only changes the text and marks the document; `modelOf` brings the model up to date when a
 * request needs it. `initialize` has to come before other requests, and after `shutdown` only
 * `exit` has an effect.
 */
#include "lsp/server.h"

#include <algorithm>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "driver/deck_model_run.h"

namespace takeoff::lsp {

namespace {

using json = nlohmann::json;

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// A deeper message is refused before it is parsed.
constexpr std::size_t kMaxDepth = 256;

constexpr std::string_view kSource = "takeoff";

// Symbol kinds of the protocol.
constexpr int kNamespace = 3;
constexpr int kClass = 5;
constexpr int kField = 8;
// Completion item kinds.
constexpr int kKeyword = 14;
constexpr int kValue = 12;
constexpr int kEnumMember = 20;

}  // namespace

// An open document. `lines` has to match `text` before any position is converted, so whatever
// changes one must update the other. `stale` and `published` are separate because diagnostics can
// be sent while the model is still out of date.
struct Server::Document {
  std::string uri;
  std::string text;
  std::int64_t version = 0;
  Lines lines;
  std::unique_ptr<model::DeckModel> model;  // made again when stale
  bool stale = true;                        // `model` is not that of `text`
  // The check's diagnostics of `text` when its model is stale: a change
  // publishes them from the check's pass alone, and the per-card model is
  // made only when a request asks for it.
  std::vector<check::Diagnostic> checked;
  bool published = false;  // its diagnostics are those of `text`
};

// The state behind the server and the handlers for its messages. Handlers report bad input by
// throwing, and `Server::handle` turns that into an error reply.
struct Server::Impl {
  Server& server;
  // UTF-16 is the protocol's default and holds unless `initialize` finds that the client offers
  // UTF-8.
  Encoding encoding = Encoding::Utf16;
  check::RuleSet rules;
  std::map<std::string, Document> docs;

  explicit Impl(Server& s) : server(s) {}

  bool send(const json& message) {
    // Without the replace handler `dump` throws on a string that is not valid UTF-8; with it the
    // bad bytes become replacement characters and the message still goes out.
    return server.send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  void respond(const json& id, json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }
  void fail(const json& id, int code, std::string message) {
    send({{"jsonrpc", "2.0"},
          {"id", id},
          {"error", {{"code", code}, {"message", std::move(message)}}}});
  }
  void notify(std::string_view method, json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // ---- the no-warn rules: a list of rule names, or "all"

  void setRules(const json& v) {
    // Starts from a fresh set, so a new setting replaces the former one instead of adding to it.
    // Names that match no rule, and values that are not strings, are passed over.
    check::RuleSet r;
    auto one = [&](const json& name) {
      if (!name.is_string()) return;
      const std::string n = name.get<std::string>();
      if (n == check::kAllRules)
        r.turnAllOff();
      else if (const auto rule = check::ruleNamed(n))
        r.turnOff(*rule);
    };
    if (v.is_array())
      for (const json& n : v) one(n);
    else
      one(v);
    rules = r;
    // The rules shape both the model and the diagnostics, so both are out of date for each open
    // document. The new lists go out at the end of the current `feed`.
    for (auto& [uri, d] : docs) {
      d.stale = true;
      d.published = false;
    }
  }
  void configure(const json& settings) {
    if (!settings.is_object()) return;
    // Takes the settings bare or wrapped, so {"takeoff": {"noWarn": "all"}} and {"noWarn": "all"}
    // do the same. Without a "noWarn" the rules stay as they were.
    if (settings.contains("takeoff")) return configure(settings["takeoff"]);
    if (settings.contains("noWarn")) setRules(settings["noWarn"]);
  }

  // ---- documents and their models

  Document* doc(const json& params) {
    // `at` throws when the URI is missing, whereas a document that is not open gives null. The
    // pointer returned is good until that document is closed.
    const auto it = docs.find(params.at("textDocument").at("uri").get<std::string>());
    return it == docs.end() ? nullptr : &it->second;
  }
  // The first call makes a model; later ones update it in place from the deck's line starts in
  // `lines`, or return it untouched when it is current.
  const model::DeckModel& modelOf(Document& d) {
    if (!d.model)
      d.model = std::make_unique<model::DeckModel>(driver::modelDeck(d.text, rules));
    else if (d.stale)
      driver::modelDeck(*d.model, d.text, rules, &d.lines.cards());
    // Cleared only after the model was made, so a failure on the way leaves the document stale and
    // the next request tries again.
    d.stale = false;
    return *d.model;
  }

  // Protocol positions of a deck line (1-based) and card column (1-based).
  // A column past the line's end stays past it, a byte a unit, as the
  // check counts it: a client takes it as the line's end. A lone CR inside
  // a card ends a line for the client: the positions after it are on the
  // client's next line.
  static json pos(const ProtocolPosition& p) {
    return {{"line", p.line}, {"character", p.character}};
  }
  json at(Document& d, std::int64_t line, int column) {
    // A column of 0 or less is taken as the card's start; without the `max` it would wrap to a
    // huge unsigned byte.
    return pos(d.lines.atCard(d.text, line - 1, static_cast<std::size_t>(std::max(column - 1, 0)),
                              encoding));
  }
  json columns(Document& d, std::int64_t line, int first, int last) {
    // `last` is inclusive but a protocol range ends before its end position, hence the 1 added:
    // columns 4 to 6 of an ASCII card become characters 3 to 6.
    return {{"start", at(d, line, first)}, {"end", at(d, line, last + 1)}};
  }
  ProtocolPosition cardEnd(Document& d, std::int64_t line) {
    // In a card with a lone CR this is on a later client line than the card's start.
    return d.lines.atCard(d.text, line - 1, d.lines.card(d.text, line - 1).size(), encoding);
  }
  json wholeLine(Document& d, std::int64_t line) {
    return {{"start", pos(d.lines.atCard(d.text, line - 1, 0, encoding))},
            {"end", pos(cardEnd(d, line))}};
  }
  json position(Document& d, const model::Position& p) {
    // A `model::Position` counts lines from 0, unlike the line numbers of diagnostics and symbols,
    // so nothing is subtracted here.
    return pos(d.lines.atCard(d.text, p.line, p.byte, encoding));
  }
  json edit(Document& d, const model::TextEdit& e) {
    return {{"range", {{"start", position(d, e.from)}, {"end", position(d, e.to)}}},
            {"newText", e.text}};
  }
  std::size_t offsetOf(Document& d, const json& p) {
    // A missing or non-numeric member throws, which a request reports as invalid params.
    return d.lines.offset(d.text, p.at("line").get<std::int64_t>(),
                          p.at("character").get<std::int64_t>(), encoding);
  }
  // The deck line and card column under a protocol position.
  std::pair<std::int64_t, int> cardPosition(Document& d, const json& p) {
    const auto [line, byte] = d.lines.cardOf(offsetOf(d, p));
    // An offset between the CR and LF of a line end is brought back to the card's end, so the
    // column is at most one past the last byte.
    const std::size_t inCard = std::min(byte, d.lines.card(d.text, line).size());
    // The limit keeps the column within an int however long the card is.
    return {line + 1, static_cast<int>(std::min<std::size_t>(inCard, 1 << 20)) + 1};
  }
  // The deck lines (1-based) a protocol range touches.
  std::pair<std::int64_t, std::int64_t> lineRange(Document& d, const json& range) {
    const json& a = range.at("start");
    const json& b = range.at("end");
    // The client's line numbers serve as they are, even past the end of the deck, so callers must
    // bound them before looping.
    if (d.lines.same())
      return {a.at("line").get<std::int64_t>() + 1, b.at("line").get<std::int64_t>() + 1};
    return {d.lines.cardOf(d.lines.offset(d.text, a.at("line").get<std::int64_t>(), 0, encoding))
                    .first +
                1,
            d.lines.cardOf(offsetOf(d, b)).first + 1};
  }

  json diagnostic(Document& d, const check::Diagnostic& c) {
    json out = {{"range", columns(d, c.line, c.column, c.endColumn)},
                {"severity", c.severity == check::Severity::Error ? 1 : 2},
                {"source", kSource},
                {"message", c.message}};
    // A warning carries its rule's name, the same kind of name the no-warn list takes; an error
    // carries its number, or no code when that is 0.
    if (c.severity == check::Severity::Warning)
      out["code"] = std::string(check::ruleName(c.rule));
    else if (c.error != 0)
      out["code"] = c.error;
    // The note has no place of its own, so it is attached at the diagnostic's range.
    if (!c.note.empty())
      out["relatedInformation"] = json::array(
          {{{"location", {{"uri", d.uri}, {"range", columns(d, c.line, c.column, c.endColumn)}}},
            {"message", std::string(c.note)}}});
    return out;
  }

  void publish(Document& d) {
    const std::vector<check::Diagnostic>* shown = &d.checked;
    // A current model already holds the diagnostics. Otherwise the check runs alone into
    // `checked`, and `stale` stays set because the model was not touched.
    if (d.model && !d.stale)
      shown = &d.model->diagnostics;
    else
      driver::checkDiagnostics(d.checked, d.text, rules);
    json list = json::array();
    for (const check::Diagnostic& c : *shown) list.push_back(diagnostic(d, c));
    // A failure that ended the pass and that no diagnostic shows.
    notify("textDocument/publishDiagnostics",
           {{"uri", d.uri}, {"version", d.version}, {"diagnostics", std::move(list)}});
    d.published = true;
  }

  // ---- document sync

  void didOpen(const json& p) {
    const json& td = p.at("textDocument");
    // Filled completely before it enters the map, so a missing member throws without leaving half
    // a document behind. Opening a URI again replaces what was held for it.
    Document d;
    d.uri = td.at("uri").get<std::string>();
    d.text = td.at("text").get<std::string>();
    d.version = td.value("version", 0);
    d.lines.reset(d.text);
    const std::string uri = d.uri;
    docs[uri] = std::move(d);
  }

  void didChange(const json& p) {
    Document* d = doc(p);
    if (d == nullptr) return;
    // The changes apply in order and the range of each counts in the text the one before it left,
    // so `lines` must be right again before the next round.
    for (const json& c : p.at("contentChanges")) {
      const std::string text = c.at("text").get<std::string>();
      if (!c.contains("range")) {
        d->text = text;
      } else {
        // Positions past a line's end or past the last line stand for the
        // end, as the protocol says.
        const json& r = c.at("range");
        std::size_t from = offsetOf(*d, r.at("start"));
        std::size_t to = offsetOf(*d, r.at("end"));
        // `replaced` and the string's `replace` both need `from` not to be after `to`.
        if (to < from) std::swap(from, to);
        // A change within a line (as typing makes it) moves the lines
        // after it; one of line ends splits the text again.
        const bool kept = d->lines.replaced(d->text, from, to, text);
        // Must follow `replaced`, which looks at the bytes that are taken out here.
        d->text.replace(from, to - from, text);
        if (kept) continue;
      }
      d->lines.reset(d->text);
    }
    if (p.at("textDocument").contains("version"))
      d->version = p.at("textDocument").at("version").get<std::int64_t>();
    // The model is not remade here; a later request or the publishing after this batch does the
    // work once for all changes.
    d->stale = true;
    d->published = false;
  }

  void didClose(const json& p) {
    const std::string uri = p.at("textDocument").at("uri").get<std::string>();
    // The empty list makes the client drop the diagnostics it still shows for the document.
    if (docs.erase(uri) != 0)
      notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  }

  // ---- requests

  json initialize(const json& p) {
    const json general = p.contains("capabilities")
                             ? p["capabilities"].value("general", json::object())
                             : json::object();
    // UTF-8 is taken wherever it stands in the client's list, since positions are then plain byte
    // counts.
    if (general.contains("positionEncodings") && general["positionEncodings"].is_array())
      for (const json& e : general["positionEncodings"])
        if (e == "utf-8") encoding = Encoding::Utf8;
    if (p.contains("initializationOptions")) configure(p["initializationOptions"]);
    // A token is sent as an index into this legend, so the order of `kTokenKindNames` has to
    // follow the values of `TokenKind`.
    json types = json::array();
    for (std::string_view n : model::kTokenKindNames) types.push_back(n);
    // Sync kind 2 asks for incremental changes, those with a range; `didChange` also takes a whole
    // text.
    return {{"capabilities",
             {{"positionEncoding", encoding == Encoding::Utf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
              {"hoverProvider", true},
              {"inlayHintProvider", true},
              {"semanticTokensProvider",
               {{"legend", {{"tokenTypes", types}, {"tokenModifiers", json::array()}}},
                {"full", true},
                {"range", true}}},
              {"documentSymbolProvider", true},
              {"foldingRangeProvider", true},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"completionProvider", json::object()},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
              {"documentFormattingProvider", true}}},
            {"serverInfo", {{"name", "takeoff"}, {"version", TAKEOFF_VERSION}}}};
  }

  json hover(Document& d, const json& p) {
    const auto [line, column] = cardPosition(d, p.at("position"));
    const model::DeckModel& m = modelOf(d);
    const std::string text = m.hover(line, column);
    // A null result tells the client there is nothing to show here.
    if (text.empty()) return nullptr;
    json out = {{"contents", {{"kind", "markdown"}, {"value", text}}}};
    // The range is added only when a field is found within the first 80 columns; otherwise the
    // client picks what to highlight.
    if (const model::Card* c = m.cardAt(line); c != nullptr && column <= 80)
      if (const model::FieldInfo* f = model::fieldAt(m.layout(*c), column))
        out["range"] = columns(d, line, f->first, f->last);
    return out;
  }

  json inlayHints(Document& d, const json& p) {
    const auto [first, last] = lineRange(d, p.at("range"));
    const model::DeckModel& m = modelOf(d);
    json out = json::array();
    for (std::int64_t l = std::max<std::int64_t>(first, 1); l <= last; ++l) {
      const model::Card* c = m.cardAt(l);
      if (c == nullptr) {
        // A client may ask for lines far past the text; stopping after the last card keeps such a
        // range from being counted through.
        if (l > static_cast<std::int64_t>(m.cards.size())) break;
        continue;
      }
      const std::string label = m.inlay(*c);
      if (label.empty()) continue;
      // The hint stands after the card's last byte, with a gap before it.
      out.push_back({{"position", pos(cardEnd(d, l))}, {"label", label}, {"paddingLeft", true}});
    }
    return out;
  }

  json tokens(Document& d, std::int64_t first, std::int64_t last) {
    const model::DeckModel& m = modelOf(d);
    std::vector<std::int64_t> data;
    std::int64_t prevLine = 0, prevStart = 0;
    auto put = [&](std::int64_t line, std::int64_t start, std::int64_t length, std::size_t kind) {
      if (length <= 0) return;
      data.push_back(line - prevLine);
      data.push_back(line == prevLine ? start - prevStart : start);
      data.push_back(length);
      data.push_back(static_cast<std::int64_t>(kind));
      data.push_back(0);
      prevLine = line;
      prevStart = start;
    };
    // A request for the full document passes INT64_MAX as its last line; this cuts it to the
    // number of cards.
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(m.cards.size()));
    for (std::int64_t l = std::max<std::int64_t>(first, 1); l <= last; ++l) {
      const model::Card* c = m.cardAt(l);
      const std::size_t size = d.lines.card(d.text, l - 1).size();
      for (const model::Token& t : m.layout(*c).tokens) {
        const auto a = static_cast<std::size_t>(t.first - 1);
        // On a short card the layout can go on past the text. The tokens run left to right, so the
        // first one beyond the end finishes the card.
        if (a >= size) break;
        // `a` is 0-based and `t.last` a 1-based inclusive column, which is the same number as the
        // 0-based end past it. `pieces` cuts a token at the card's end and splits it at a lone CR,
        // as a token is sent for one client line.
        d.lines.pieces(d.text, l - 1, a, static_cast<std::size_t>(t.last), encoding,
                       [&](std::int64_t line, std::int64_t start, std::int64_t length) {
                         put(line, start, length, static_cast<std::size_t>(t.kind));
                       });
      }
      // What stands after column 80 is marked as unread, after the layout's tokens so that the
      // order holds.
      if (size > 80)
        d.lines.pieces(d.text, l - 1, 80, size, encoding,
                       [&](std::int64_t line, std::int64_t start, std::int64_t length) {
                         put(line, start, length,
                             static_cast<std::size_t>(model::TokenKind::Unread));
                       });
    }
    return {{"data", data}};
  }

  json symbol(Document& d, const model::Symbol& s) {
    // Indexed by the value of the symbol's kind, so the order has to match that enum.
    static constexpr int kKinds[] = {kNamespace, kClass, kField};
    // `range` covers the symbol down to its last card and `selectionRange` its first card alone;
    // the protocol wants the second inside the first.
    json out = {{"name", s.name},
                {"kind", kKinds[static_cast<int>(s.kind)]},
                {"range",
                 {{"start", pos(d.lines.atCard(d.text, s.line - 1, 0, encoding))},
                  {"end", pos(cardEnd(d, s.lastLine))}}},
                {"selectionRange", wholeLine(d, s.line)}};
    if (!s.detail.empty()) out["detail"] = s.detail;
    if (!s.children.empty()) {
      out["children"] = json::array();
      // Children are built the same way, to whatever depth the model nests them.
      for (const model::Symbol& c : s.children) out["children"].push_back(symbol(d, c));
    }
    return out;
  }

  json codeActions(Document& d, const json& p) {
    const auto [first, last] = lineRange(d, p.at("range"));
    const model::DeckModel& m = modelOf(d);
    json out = json::array();
    for (const model::CodeAction& a : m.codeActions(first, last)) {
      json edits = json::array();
      for (const model::TextEdit& e : a.edits) edits.push_back(edit(d, e));
      // `a.diagnostic` is an index into the model's diagnostics; sending that diagnostic along
      // lets the client tie the fix to the message it shows.
      out.push_back({{"title", a.title},
                     {"kind", "quickfix"},
                     {"isPreferred", true},
                     {"diagnostics", json::array({diagnostic(d, m.diagnostics[a.diagnostic])})},
                     {"edit", {{"changes", {{d.uri, edits}}}}}});
    }
    return out;
  }

  json request(const std::string& method, const json& p) {
    // Handled before the document lookup because it names no document.
    if (method == "shutdown") {
      server.shutdown_ = true;
      return nullptr;
    }
    Document* dp = doc(p);
    // Reaches the client as invalid params through the catch in `handle`.
    if (dp == nullptr) throw std::invalid_argument("the document is not open");
    Document& d = *dp;
    if (method == "textDocument/hover") return hover(d, p);
    if (method == "textDocument/inlayHint") return inlayHints(d, p);
    if (method == "textDocument/semanticTokens/full") return tokens(d, 1, INT64_MAX);
    if (method == "textDocument/semanticTokens/range") {
      const auto [first, last] = lineRange(d, p.at("range"));
      return tokens(d, first, last);
    }
    if (method == "textDocument/documentSymbol") {
      json out = json::array();
      for (const model::Symbol& s : modelOf(d).symbols()) out.push_back(symbol(d, s));
      return out;
    }
    if (method == "textDocument/foldingRange") {
      json out = json::array();
      for (const model::Fold& f : modelOf(d).folds())
        out.push_back({{"startLine", d.lines.atCard(d.text, f.line - 1, 0, encoding).line},
                       {"endLine", cardEnd(d, f.lastLine).line},
                       {"kind", "region"}});
      return out;
    }
    if (method == "textDocument/definition") {
      const auto [line, column] = cardPosition(d, p.at("position"));
      const std::int64_t stored = modelOf(d).definition(line);
      // Deck lines count from 1, so 0 is free to mean that there is no definition.
      if (stored == 0) return nullptr;
      return {{"uri", d.uri}, {"range", wholeLine(d, stored)}};
    }
    if (method == "textDocument/references") {
      const auto [line, column] = cardPosition(d, p.at("position"));
      json out = json::array();
      // Each reference is shown as columns 4 to 6 of its card.
      for (std::int64_t l : modelOf(d).references(line, column))
        out.push_back({{"uri", d.uri}, {"range", columns(d, l, 4, 6)}});
      return out;
    }
    if (method == "textDocument/completion") {
      const auto [line, column] = cardPosition(d, p.at("position"));
      // At column 1 the code is typed over; elsewhere the field under the
      // cursor, or the one just before it.
      const model::DeckModel& m = modelOf(d);
      std::vector<model::CompletionItem> items = m.completion(line, column);
      if (items.empty() && column > 1) items = m.completion(line, column - 1);
      json out = json::array();
      for (const model::CompletionItem& c : items) {
        // An edit of at most the first byte, with the cursor at column 1 or 2, is a code and is
        // shown as a keyword. Of the rest, labels of two characters are shown as enum members.
        const bool code = c.edit.from.byte == 0 && c.edit.to.byte <= 1 && column <= 2;
        out.push_back({{"label", c.label},
                       {"detail", c.detail},
                       {"kind", code                  ? kKeyword
                                : c.label.size() == 2 ? kEnumMember
                                                      : kValue},
                       {"textEdit", edit(d, c.edit)},
                       {"filterText", c.edit.text}});
      }
      return {{"isIncomplete", false}, {"items", out}};
    }
    if (method == "textDocument/codeAction") return codeActions(d, p);
    if (method == "textDocument/formatting") {
      json out = json::array();
      for (const model::TextEdit& e : modelOf(d).formatting()) out.push_back(edit(d, e));
      return out;
    }
    // Reached only by a name that `knownRequest` lists and no branch above takes, so a method
    // added there needs its branch here.
    throw std::domain_error(method);
  }
};

Server::Server(Send send) : send_(std::move(send)), impl_(std::make_unique<Impl>(*this)) {}
// Defined here, where `Impl` is complete, because destroying `impl_` needs its full type.
Server::~Server() = default;

namespace {

// Asked before the params are read: otherwise an unknown method without a document would be
// answered as invalid params instead of method not found.
bool knownRequest(const std::string& m) {
  static const std::set<std::string> kKnown = {
      "initialize",
      "shutdown",
      "textDocument/hover",
      "textDocument/inlayHint",
      "textDocument/semanticTokens/full",
      "textDocument/semanticTokens/range",
      "textDocument/documentSymbol",
      "textDocument/foldingRange",
      "textDocument/definition",
      "textDocument/references",
      "textDocument/completion",
      "textDocument/codeAction",
      "textDocument/formatting",
  };
  return kKnown.count(m) != 0;
}

}  // namespace

void Server::handle(const std::string& body) {
  Impl& s = *impl_;
  // A depth of 256 still passes and 257 does not. The id cannot be known before parsing, so the
  // answer carries null.
  if (jsonDepth(body) > kMaxDepth) {
    s.fail(nullptr, kParseError, "Parse error: nested deeper than " + std::to_string(kMaxDepth));
    return;
  }
  // With exceptions turned off, a bad text comes back as a discarded value, which is tested next.
  json msg = json::parse(body, nullptr, false);
  if (msg.is_discarded()) {
    s.fail(nullptr, kParseError, "Parse error");
    return;
  }
  if (!msg.is_object() || !msg.contains("method") || !msg["method"].is_string()) {
    // A response to a request of ours (we send none), or no message at all.
    if (msg.is_object() && msg.contains("id") && (msg.contains("result") || msg.contains("error")))
      return;
    // The id is echoed when it is usable, so that the client can match the error to its request;
    // otherwise it is null.
    json id = msg.is_object() && msg.contains("id") ? msg["id"] : json(nullptr);
    if (!id.is_string() && !id.is_number_integer()) id = nullptr;
    s.fail(id, kInvalidRequest, "Invalid Request");
    return;
  }
  const std::string method = msg["method"].get<std::string>();
  // The presence of an id alone makes a message a request, so an id of null is refused below
  // rather than taken as a notification.
  const bool isRequest = msg.contains("id");
  const json id = isRequest ? msg["id"] : json(nullptr);
  if (isRequest && !id.is_string() && !id.is_number_integer()) {
    s.fail(nullptr, kInvalidRequest, "Invalid Request: an id is a number or a string");
    return;
  }
  // Missing params become an empty object, so a handler that needs a member throws on the lookup
  // and the client gets an error reply.
  const json params = msg.contains("params") ? msg["params"] : json::object();

  // Taken before the checks of state, so it works without `initialize` and after `shutdown`;
  // `feed` sees the flag and returns false.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  try {
    if (!isRequest) {
      // Notifications get no answer, a fault in one included.
      if (!initialized_ || shutdown_) return;
      if (method == "textDocument/didOpen")
        s.didOpen(params);
      else if (method == "textDocument/didChange")
        s.didChange(params);
      else if (method == "textDocument/didClose")
        s.didClose(params);
      else if (method == "workspace/didChangeConfiguration" && params.is_object())
        s.configure(params.value("settings", json::object()));
      return;
    }
    if (method == "initialize") {
      if (initialized_) {
        s.fail(id, kInvalidRequest, "initialize was already sent");
        return;
      }
      initialized_ = true;
      s.respond(id, s.initialize(params));
      return;
    }
    // The order of these tests decides which error is sent: an unknown method before `initialize`
    // is answered as not initialized, not as not found.
    if (!initialized_) {
      s.fail(id, kServerNotInitialized, "the server is not initialized");
      return;
    }
    if (shutdown_) {
      s.fail(id, kInvalidRequest, "the server is shut down");
      return;
    }
    if (!knownRequest(method)) {
      s.fail(id, kMethodNotFound, "Method not found: " + method);
      return;
    }
    // The result is complete before `respond` is called, so a request that throws is answered by
    // its error alone.
    s.respond(id, s.request(method, params));
  } catch (const std::bad_alloc&) {
    // This handler must stand before the general one: `bad_alloc` is a `std::exception` too and
    // would be reported as invalid params.
    if (isRequest) s.fail(id, kInternalError, "out of memory");
  } catch (const std::exception& e) {
    if (isRequest) s.fail(id, kInvalidParams, std::string("Invalid params: ") + e.what());
  }
}

void Server::publishChanged() {
  for (auto& [uri, d] : impl_->docs)
    if (!d.published) {
      // Caught for each document, so that one too large to check does not keep the others from
      // being published.
      try {
        impl_->publish(d);
      } catch (const std::bad_alloc&) {
        d.published = true;  // not again until it changes
      }
    }
}

bool Server::feed(std::string_view bytes) {
  reader_.feed(bytes);
  // Holds either a message body or the text of a fault, depending on what `next` returned.
  std::string body;
  for (;;) {
    const MessageReader::Got got = reader_.next(body);
    if (got == MessageReader::Got::Nothing) break;
    if (got == MessageReader::Got::Fault)
      impl_->fail(nullptr, kParseError, "Parse error: " + body);
    else
      handle(body);
    // Messages after `exit` stay unread, and nothing more is published. False tells the caller to
    // stop feeding.
    if (exited_) return false;
  }
  // Once the messages that came together are handled: a burst of changes
  // is checked once.
  if (initialized_ && !shutdown_) publishChanged();
  return true;
}

}  // namespace takeoff::lsp
