"""The language server through its protocol: a scripted client drives the real
binary over pipes, method by method, and its faults.

Run by CTest as  python3 tests/lsp/lsp_protocol_test.py TAKEOFF SOURCE_DIR"""
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lsp_client import Client  # noqa: E402

TAKEOFF = None
SOURCE = None
URI = "file:///work/slips.deck"


def example(name):
    with open(os.path.join(SOURCE, "examples", name), encoding="latin-1") as f:
        return f.read()


def pos(line, character):
    return {"line": line, "character": character}


def rng(l1, c1, l2, c2):
    return {"start": pos(l1, c1), "end": pos(l2, c2)}


class Session:
    """A server, initialized, with one document open."""

    def __init__(self, text, init=None, encodings=None):
        self.c = Client([TAKEOFF, "--lsp"])
        caps = {"general": {"positionEncodings": encodings}} if encodings else {}
        params = {"processId": None, "rootUri": None, "capabilities": caps}
        if init is not None:
            params["initializationOptions"] = init
        self.init = self.c.request("initialize", params)["result"]
        self.c.notify("initialized", {})
        self.version = 1
        self.c.notify("textDocument/didOpen", {"textDocument": {
            "uri": URI, "languageId": "takeoff-deck", "version": 1, "text": text}})
        self.published = self.c.diagnostics(URI)

    def ask(self, method, **params):
        params["textDocument"] = {"uri": URI}
        r = self.c.request(method, params)
        assert "error" not in r, r
        return r["result"]

    def change(self, changes):
        self.version += 1
        self.c.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": self.version}, "contentChanges": changes})
        return self.c.diagnostics(URI)

    def end(self):
        assert self.c.request("shutdown")["result"] is None
        self.c.notify("exit")
        return self.c.close()


def check_json(path):
    """The check's own diagnostics of a deck file, as --check --format=json gives them."""
    out = subprocess.run([TAKEOFF, "--check", "--format=json", path], capture_output=True)
    return [json.loads(l) for l in out.stdout.decode().splitlines()]


SLIPS = "".join(l + "\n" for l in [
    "*B06P1010520BRIDGE",
    "UFOOTING         2 ",          # a count left-justified
    "  5A01 1014   4",              # given inches of 12 or more
    "S 6F01 24 6  18",
    "R 6F01  14",                   # a recall's count in unread columns
    "  5A02       10       3   112   4",  # ERROR 17
    "  8A03        4      1071 4 0",     # ERROR 9: hook style 7
    "C\tNOTE",                      # a tab
])  # no end card: PREMATURE END OF FILE


class Diagnostics(unittest.TestCase):
    def test_exactly_the_checks_diagnostics_at_their_columns(self):
        for name in ["errors.deck", "bridge.deck"]:
            s = Session(example(name))
            got = s.published["diagnostics"]
            want = check_json(os.path.join(SOURCE, "examples", name))
            self.assertEqual(len(got), len(want), name)
            for g, w in zip(got, want):
                self.assertEqual(g["range"], rng(w["line"] - 1, w["column"] - 1,
                                                 w["line"] - 1, w["endColumn"]), w)
                self.assertEqual(g["severity"], 1 if w["severity"] == "error" else 2)
                self.assertEqual(g["message"], w["message"])
                self.assertEqual(g.get("code"), w["rule"] if w["rule"] else w["error"])
                self.assertEqual(g["source"], "takeoff")
                if w["note"]:
                    self.assertEqual(g["relatedInformation"][0]["message"], w["note"])
                    self.assertEqual(g["relatedInformation"][0]["location"]["uri"], URI)
            self.assertEqual(s.end(), 0)

    def test_incremental_changes_publish_new_diagnostics(self):
        s = Session(SLIPS)
        codes = [d.get("code") for d in s.published["diagnostics"]]
        self.assertIn("number-justify", codes)
        self.assertEqual(s.published["version"], 1)
        # Line 2 "UFOOTING         2 ": put a blank before the 2 (column 18)
        # and take the one after it away.
        d = s.change([{"range": rng(1, 17, 1, 17), "text": " "}])
        d = s.change([{"range": rng(1, 19, 1, 20), "text": ""}])
        self.assertEqual(d["version"], 3)
        self.assertNotIn("number-justify", [x.get("code") for x in d["diagnostics"]])
        # A whole new text.
        d = s.change([{"text": example("first.deck")}])
        self.assertEqual(d["diagnostics"], [])
        # A change out of range stands for the document's end: the end card
        # goes missing and the server goes on.
        text = example("first.deck")
        last = text.rstrip("\n").count("\n")
        d = s.change([{"range": rng(last, 0, 10 ** 9, 10 ** 9), "text": ""}])
        self.assertIn("PREMATURE END OF FILE", [x["message"] for x in d["diagnostics"]])
        self.assertEqual(s.end(), 0)

    def test_no_warn_rules_from_options_and_configuration(self):
        s = Session(SLIPS, init={"noWarn": ["number-justify", "tab"]})
        codes = [d.get("code") for d in s.published["diagnostics"]]
        self.assertNotIn("number-justify", codes)
        self.assertNotIn("tab", codes)
        self.assertIn("inches", codes)
        s.c.notify("workspace/didChangeConfiguration", {"settings": {"takeoff": {"noWarn": "all"}}})
        d = s.c.diagnostics(URI)
        self.assertTrue(d["diagnostics"])
        self.assertTrue(all(x["severity"] == 1 for x in d["diagnostics"]))
        s.c.notify("workspace/didChangeConfiguration", {"settings": {"takeoff": {"noWarn": []}}})
        d = s.c.diagnostics(URI)
        self.assertIn("tab", [x.get("code") for x in d["diagnostics"]])
        self.assertEqual(s.end(), 0)


class Requests(unittest.TestCase):
    def setUp(self):
        self.s = Session(example("bridge.deck"))

    def tearDown(self):
        self.assertEqual(self.s.end(), 0)

    def test_capabilities(self):
        caps = self.s.init["capabilities"]
        self.assertEqual(caps["positionEncoding"], "utf-16")
        self.assertEqual(caps["textDocumentSync"]["change"], 2)
        legend = caps["semanticTokensProvider"]["legend"]["tokenTypes"]
        self.assertEqual(legend, ["cardCode", "size", "mark", "count", "barType", "feet", "inches",
                                  "fraction", "hook", "angle", "number", "text", "unread"])
        for p in ["hoverProvider", "inlayHintProvider", "documentSymbolProvider",
                  "foldingRangeProvider", "definitionProvider", "referencesProvider",
                  "documentFormattingProvider"]:
            self.assertTrue(caps[p], p)

    def test_hover_of_a_dimension(self):
        # Line 10 "  5F04       12       93 13 412": D1 in columns 26-31.
        h = self.s.ask("textDocument/hover", position=pos(9, 27))
        self.assertIn("**D1**, columns 26-31: 13 ft 4 1/2 in", h["contents"]["value"])
        self.assertIn("weight: 178.353 lb", h["contents"]["value"])
        self.assertEqual(h["range"], rng(9, 25, 9, 31))

    def test_inlay_hints_at_line_ends(self):
        hints = self.s.ask("textDocument/inlayHint", range=rng(0, 0, 12, 0))
        by_line = {h["position"]["line"]: h for h in hints}
        self.assertEqual(by_line[9]["label"], "14'-3\"  178.35 lb")
        self.assertEqual(by_line[9]["position"]["character"], len("  5F04       12       93 13 412"))
        self.assertEqual(by_line[2]["label"], "1485 lb each  x 2 units")
        self.assertNotIn(0, by_line)

    def test_semantic_tokens_full_and_range(self):
        legend = self.s.init["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"]

        def decode(data):
            out, line, start = [], 0, 0
            for i in range(0, len(data), 5):
                dl, ds, n, t, _ = data[i:i + 5]
                line += dl
                start = start + ds if dl == 0 else ds
                out.append((line, start, n, legend[t]))
            return out

        full = decode(self.s.ask("textDocument/semanticTokens/full")["data"])
        line9 = [(s, n, k) for (l, s, n, k) in full if l == 9]
        self.assertIn((0, 1, "cardCode"), line9)
        self.assertIn((1, 2, "size"), line9)
        self.assertIn((3, 3, "mark"), line9)
        self.assertIn((21, 2, "barType"), line9)
        self.assertIn((25, 2, "feet"), line9)
        self.assertIn((27, 2, "inches"), line9)
        self.assertIn((29, 2, "fraction"), line9)
        # Nothing past the line's end.
        self.assertTrue(all(s + n <= 31 for (s, n, k) in line9))
        part = decode(self.s.ask("textDocument/semanticTokens/range", range=rng(9, 0, 9, 80))["data"])
        self.assertEqual([(s, n, k) for (l, s, n, k) in part], line9)
        self.assertTrue(all(l == 9 for (l, s, n, k) in part))

    def test_symbols_and_folding(self):
        syms = self.s.ask("textDocument/documentSymbol")
        self.assertEqual([p["name"] for p in syms][:2], ["problem P101", "problem P102"])
        units = syms[0]["children"]
        self.assertEqual([u["name"] for u in units], ["FOOTING F1", "FOOTING F2", "PIER CAP"])
        self.assertEqual([m["name"] for m in units[0]["children"]], ["F01", "F02", "F03", "F04"])
        self.assertEqual(syms[0]["range"]["start"]["line"], 0)
        self.assertEqual(syms[0]["range"]["end"]["line"], 20)
        folds = self.s.ask("textDocument/foldingRange")
        self.assertIn({"startLine": 0, "endLine": 20, "kind": "region"}, folds)
        self.assertIn({"startLine": 2, "endLine": 9, "kind": "region"}, folds)

    def test_definition_and_references(self):
        # Line 12 "R 6F01       14" recalls line 5 "S 6F01 24 6  18".
        d = self.s.ask("textDocument/definition", position=pos(11, 4))
        self.assertEqual(d["uri"], URI)
        self.assertEqual(d["range"]["start"], pos(4, 0))
        self.assertIsNone(self.s.ask("textDocument/definition", position=pos(9, 4)))
        refs = self.s.ask("textDocument/references", position=pos(4, 4),
                          context={"includeDeclaration": True})
        self.assertEqual([r["range"] for r in refs], [rng(4, 3, 4, 6), rng(11, 3, 11, 6)])

    def test_completion(self):
        codes = self.s.ask("textDocument/completion", position=pos(9, 0))["items"]
        self.assertEqual(len(codes), 12)
        self.assertIn("S", [c["label"] for c in codes])
        types = self.s.ask("textDocument/completion", position=pos(9, 22))["items"]
        self.assertEqual(len(types), 59)
        nine = [t for t in types if t["label"] == " 9"][0]
        self.assertEqual(nine["detail"], "straight length D1, a hook at the first end")
        self.assertEqual(nine["textEdit"]["range"], rng(9, 21, 9, 23))
        # Size 5: hook styles 1 to 6.
        hooks = self.s.ask("textDocument/completion", position=pos(9, 23))["items"]
        self.assertEqual([h["label"] for h in hooks], ["1", "2", "3", "4", "5", "6"])


def line_starts(text):
    """Where the client's lines start: after CR LF, LF or a lone CR."""
    starts = [0]
    k = 0
    while k < len(text):
        if text[k] == "\r" and text[k + 1:k + 2] == "\n":
            k += 1
        if text[k] in "\r\n":
            starts.append(k + 1)
        k += 1
    return starts


def apply(text, edits):
    starts = line_starts(text)

    def off(p):
        if p["line"] >= len(starts):
            return len(text)
        # A character past its line's end is that end.
        end = len(text)
        if p["line"] + 1 < len(starts):
            end = starts[p["line"] + 1]
            end -= 2 if text[end - 2:end] == "\r\n" else 1
        return min(starts[p["line"]] + p["character"], end)

    for e in sorted(edits, key=lambda e: off(e["range"]["start"]), reverse=True):
        a, b = off(e["range"]["start"]), off(e["range"]["end"])
        text = text[:a] + e["newText"] + text[b:]
    return text


def key(d):
    return (d["range"]["start"]["line"], d.get("code"), d["message"])


class Mends(unittest.TestCase):
    def test_each_action_takes_its_diagnostic_away(self):
        s = Session(SLIPS)
        mended = 0
        for d in s.published["diagnostics"]:
            line = d["range"]["start"]["line"]
            actions = s.ask("textDocument/codeAction", range=rng(line, 0, line, 80),
                            context={"diagnostics": [d]})
            actions = [a for a in actions if key(a["diagnostics"][0]) == key(d)]
            if not actions:
                continue
            edits = actions[0]["edit"]["changes"][URI]
            c = Client([TAKEOFF, "--lsp"])
            c.request("initialize", {"capabilities": {}})
            c.notify("textDocument/didOpen", {"textDocument": {
                "uri": URI, "languageId": "takeoff-deck", "version": 1,
                "text": apply(SLIPS, edits)}})
            after = c.diagnostics(URI)["diagnostics"]
            self.assertNotIn(key(d), [key(x) for x in after], actions[0]["title"])
            c.request("shutdown")
            c.notify("exit")
            self.assertEqual(c.close(), 0)
            mended += 1
        # number-justify, inches, unread-columns, ERROR 17, tab, premature end
        self.assertEqual(mended, 6)
        self.assertEqual(s.end(), 0)

    def test_formatting_changes_no_value(self):
        deck = "*B06P101520 BRIDGE\nUFOOTING          1610\n  5A01 5  4   4\nW          2   1.5\nZ\n"
        s = Session(deck)
        edits = s.ask("textDocument/formatting", options={"tabSize": 8, "insertSpaces": True})
        self.assertEqual(apply(deck, edits),
                         "*B06P101 520BRIDGE\nUFOOTING          1 610\n  5A01  5 4   4\n"
                         "W             2   1.5\nZ\n")
        self.assertEqual(s.end(), 0)


class Encodings(unittest.TestCase):
    DECK = "*B06P1010520BRIDGE\nUFOOTING          1\nC\u00e9T\u00e9 \U0001F600\nZ\n"

    def test_utf16_by_default_utf8_when_offered(self):
        for encodings, want in [(None, "utf-16"), (["utf-8", "utf-16"], "utf-8")]:
            s = Session(self.DECK, encodings=encodings)
            self.assertEqual(s.init["capabilities"]["positionEncoding"], want)
            d = [x for x in s.published["diagnostics"] if x.get("code") == "non-ascii"][0]
            # Bytes 0xC3 0xA9 in columns 2-3: one UTF-16 unit, two bytes.
            self.assertEqual(d["range"], rng(2, 1, 2, 2) if want == "utf-16" else rng(2, 1, 2, 3))
            self.assertEqual(s.end(), 0)


class LoneCarriageReturns(unittest.TestCase):
    """A CR not before an LF is a character of the card but ends a line for
    the client: every position after one is on the client's next line."""
    # Client lines: 0 *B06..., 1 UFOOTIN\u00e9, 2 "        2", 3 "  5A01 1014   4",
    # 4 "C NOTE", 5 "MORE", 6 "  5A02 10 0  ", 7 " 2", 8 "Z".
    DECK = ("*B06P1010520BRIDGE\nUFOOTIN\u00e9\r        2\n  5A01 1014   4\n"
            "C NOTE\rMORE\n  5A02 10 0  \r 2\nZ\n")

    def test_positions_agree_with_the_clients_lines(self):
        for encodings in [None, ["utf-8"]]:
            u8 = encodings is not None
            s = Session(self.DECK, encodings=encodings)
            got = [(d.get("code"), d["range"]) for d in s.published["diagnostics"]]
            # Deck line 2: bytes 0xC3 0xA9 in columns 8-9, its CR in column 10,
            # the count in 18-19 after it (client line 2 from column 11).
            self.assertEqual(got, [
                ("non-ascii", rng(1, 7, 1, 9 if u8 else 8)),
                ("control-char", rng(1, 9 if u8 else 8, 2, 0)),
                ("inches", rng(3, 9, 3, 11)),
                ("control-char", rng(4, 6, 5, 0)),
                (18, rng(6, 13, 7, 0)),
                ("control-char", rng(6, 13, 7, 0)),
                ("unread-columns", rng(7, 1, 7, 2)),
            ], encodings)
            h = s.ask("textDocument/hover", position=pos(2, 8))
            self.assertIn("**number of units**, columns 18-19: 2", h["contents"]["value"])
            self.assertEqual(h["range"], rng(2, 7, 2, 9))
            hints = s.ask("textDocument/inlayHint", range=rng(0, 0, 9, 0))
            self.assertEqual([(h["position"]["line"], h["position"]["character"]) for h in hints],
                             [(2, 9), (3, 15)])
            toks = s.ask("textDocument/semanticTokens/range", range=rng(1, 0, 2, 9))["data"]
            # Code; the unit name in two pieces, the CR left out; the count.
            self.assertEqual(toks, [1, 0, 1, 0, 0, 0, 1, 8 if u8 else 7, 11, 0,
                                    1, 0, 7, 11, 0, 0, 7, 2, 3, 0])
            folds = s.ask("textDocument/foldingRange")
            self.assertEqual([(f["startLine"], f["endLine"]) for f in folds], [(0, 8), (1, 7)])
            syms = s.ask("textDocument/documentSymbol")
            self.assertEqual(syms[0]["range"], rng(0, 0, 8, 1))
            self.assertEqual(syms[0]["children"][0]["selectionRange"], rng(1, 0, 2, 9))
            # A change after the CR lands where the client put it.
            d = s.change([{"range": rng(2, 8, 2, 9), "text": "3"}])
            self.assertEqual(len(d["diagnostics"]), 7)
            h = s.ask("textDocument/hover", position=pos(2, 8))
            self.assertIn("columns 18-19: 3", h["contents"]["value"])
            self.assertEqual(s.end(), 0)

    def test_mends_and_formatting_edit_the_right_bytes(self):
        s = Session(self.DECK)
        text = self.DECK
        mended = set()
        for d in s.published["diagnostics"]:
            line = d["range"]["start"]["line"]
            for a in s.ask("textDocument/codeAction", range=d["range"], context={"diagnostics": [d]}):
                if key(a["diagnostics"][0]) != key(d):
                    continue
                mended_text = apply(text, a["edit"]["changes"][URI])
                # Only the card of the slip changes.
                changed = [k for k, (x, y) in enumerate(zip(text.split("\n"),
                                                            mended_text.split("\n"))) if x != y]
                self.assertEqual(len(changed), 1, mended_text)
                self.assertEqual(len(mended_text.split("\n")), len(text.split("\n")))
                if d.get("code") == "inches":
                    self.assertEqual(mended_text.split("\n")[2], "  5A01 11 2   4")
                after = Session(mended_text)
                self.assertNotIn((d.get("code"), d["message"]),
                                 [(x.get("code"), x["message"]) for x in after.published["diagnostics"]],
                                 a["title"])
                self.assertEqual(after.end(), 0)
                mended.add(d.get("code"))
        self.assertTrue({"inches", "unread-columns"} <= mended, mended)
        self.assertEqual(s.end(), 0)


class ChangesAsAFreshOpen(unittest.TestCase):
    """A document changed piece by piece answers as the same text opened
    afresh: changes within a line (the lines moved along) and changes of
    line ends (the lines split again), with CR LF, a lone CR, an empty line
    and no LF at the end."""
    DECK = ("*B06P1010520BRIDGE\r\nUFOOTING         2 \r\n  5A01 1014   4\n\n"
            "C NOTE\rMORE\n  8A03        4      1071 4 0")

    def answers(self, s, text):
        lines = len(line_starts(text))
        return (s.c.diagnostics(URI)["diagnostics"],
                s.ask("textDocument/semanticTokens/full")["data"],
                s.ask("textDocument/inlayHint", range=rng(0, 0, lines, 0)),
                [s.ask("textDocument/hover", position=pos(l, 12)) for l in range(lines)])

    def test_each_change(self):
        s = Session(self.DECK)
        text = self.DECK
        for change in [rng(5, 0, 5, 4), rng(2, 3, 2, 3), rng(2, 3, 2, 4), rng(1, 19, 1, 19), rng(5, 0, 5, 0),
                       rng(0, 5, 0, 6), rng(2, 2, 3, 0), rng(6, 40, 6, 40)]:
            for new in ["X", "", "7\n", "\r"]:
                s.version += 1
                s.c.notify("textDocument/didChange", {
                    "textDocument": {"uri": URI, "version": s.version},
                    "contentChanges": [{"range": change, "text": new}]})
                text = apply(text, [{"range": change, "newText": new}])
                got = self.answers(s, text)
                fresh = Session(text)
                fresh.c.notes.append({"method": "textDocument/publishDiagnostics",
                                      "params": {"uri": URI,
                                                 "diagnostics": fresh.published["diagnostics"]}})
                self.assertEqual(got, self.answers(fresh, text), repr(text))
                self.assertEqual(fresh.end(), 0)
        self.assertEqual(s.end(), 0)


class Robustness(unittest.TestCase):
    def start(self):
        return Client([TAKEOFF, "--lsp"])

    def test_before_initialize_unknown_method_and_after_shutdown(self):
        c = self.start()
        r = c.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": pos(0, 0)})
        self.assertEqual(r["error"]["code"], -32002)
        c.notify("textDocument/didOpen", {"textDocument": {"uri": URI, "text": "Z\n"}})  # dropped
        self.assertIn("result", c.request("initialize", {"capabilities": {}}))
        self.assertEqual(c.request("initialize", {"capabilities": {}})["error"]["code"], -32600)
        self.assertEqual(c.request("no/suchMethod", {})["error"]["code"], -32601)
        r = c.request("textDocument/hover", {"textDocument": {"uri": "file:///not-open"},
                                             "position": pos(0, 0)})
        self.assertEqual(r["error"]["code"], -32602)
        r = c.request("textDocument/hover", {"textDocument": {"uri": URI}})
        self.assertEqual(r["error"]["code"], -32602)
        c.notify("no/suchNotification", {})
        self.assertIsNone(c.request("shutdown")["result"])
        self.assertEqual(c.request("textDocument/hover", {})["error"]["code"], -32600)
        c.notify("exit")
        self.assertEqual(c.close(), 0)

    def test_malformed_messages_are_answered_and_the_server_goes_on(self):
        c = self.start()
        c.request("initialize", {"capabilities": {}})
        for body, id_, code in [(b"{not json", None, -32700), (b"[1, 2]", None, -32600),
                                (b'{"jsonrpc": "2.0", "id": 7}', 7, -32600),
                                (b"[" * 100000 + b"]" * 100000, None, -32700)]:
            c.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)
            m = c.read_message()
            self.assertEqual(m["id"], id_)
            self.assertEqual(m["error"]["code"], code)
        c.send_raw(b"a header without a colon\r\n\r\n")
        self.assertEqual(c.read_message()["error"]["code"], -32700)
        c.send_raw(b"Content-Length: x1\r\n\r\n")
        self.assertEqual(c.read_message()["error"]["code"], -32700)
        # A Content-Length too short: the body does not parse, and the rest is
        # looked at as a header line, which is no header.
        body = b'{"jsonrpc": "2.0", "id": 9, "method": "shutdown"}'
        c.send_raw(b"Content-Length: %d\r\n\r\n" % (len(body) - 5) + body + b"\r\n\r\n")
        self.assertEqual(c.read_message()["error"]["code"], -32700)
        self.assertEqual(c.read_message()["error"]["code"], -32700)
        # Still answering.
        self.assertEqual(c.request("no/such")["error"]["code"], -32601)
        c.notify("exit")
        self.assertEqual(c.close(), 1)  # exit without shutdown

    def test_huge_content_length_is_skipped_without_growing(self):
        c = self.start()
        c.send_raw(b"Content-Length: 1000000000000\r\n\r\n")
        self.assertEqual(c.read_message()["error"]["code"], -32700)
        c.send_raw(b"x" * (8 << 20))
        time.sleep(0.2)
        with open("/proc/%d/status" % c.p.pid) as f:
            rss = [l for l in f if l.startswith("VmHWM")][0]
        self.assertLess(int(rss.split()[1]), 64 * 1024, rss)
        self.assertEqual(c.close(), 1)

    def test_exit_status(self):
        c = self.start()
        c.notify("exit")
        self.assertEqual(c.close(), 1)
        c = self.start()
        c.request("initialize", {"capabilities": {}})
        self.assertEqual(c.close(), 1)  # the input ends without shutdown

    def test_a_document_of_a_million_cards(self):
        lines = ["*B06P1010520BRIDGE", "UFOOTING          1"]
        lines += ["C A COMMENT CARD"] * 499998
        lines += ["W             2 36.40"] * 499998
        lines += ["  5A01 10 0   4", "Z"]
        text = "\n".join(lines) + "\n"
        s = Session(text)
        self.assertEqual(s.published["diagnostics"], [])
        hints = s.ask("textDocument/inlayHint", range=rng(999990, 0, 1000002, 0))
        self.assertEqual(hints[-1]["label"], "10'-0\"  41.72 lb")
        with open("/proc/%d/status" % s.c.p.pid) as f:
            rss = [l for l in f if l.startswith("VmHWM")][0]
        self.assertLess(int(rss.split()[1]), 2 * 1024 * 1024, rss)
        self.assertEqual(s.end(), 0)


if __name__ == "__main__":
    TAKEOFF, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=1)
