// The diagnostic as editors and tools read it: the compiler form with the
// card and a caret line, JSON Lines, and colour.
#include "check/diagnostic.h"
#include "records/base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace takeoff {
namespace {

using check::Diagnostic;
using check::DiagnosticWriter;
using check::Format;
using check::Rule;
using check::Severity;

const std::string kCard = "  4A02        6       3   5 6 12 0" + std::string(46, ' ');

Diagnostic fractionError() {
  Diagnostic d;
  d.line = 4;
  d.column = 30;
  d.endColumn = 31;
  d.severity = Severity::Error;
  d.error = 6;
  d.message = "ERROR 6, ILLEGAL FRACTION, PROBLEM F001 FOOTING A        BAR  4A02";
  d.note = "punch both digits ('12' for 1/2) or neither";
  d.source = kCard;
  return d;
}

Diagnostic justifyWarning() {
  Diagnostic d;
  d.line = 4;
  d.column = 32;
  d.endColumn = 33;
  d.severity = Severity::Warning;
  d.rule = Rule::NumberJustify;
  d.message = "the feet of D2 '2 ' in columns 32-33 is not right-justified";
  d.source = kCard;
  return d;
}

TEST(DiagnosticWriter, CompilerForm) {
  DiagnosticWriter w(Format::Text, false);
  w.setFile("first.deck");
  w.write(fractionError());
  w.write(justifyWarning());
  EXPECT_EQ(w.buffer(),
            "first.deck:4:30: error: ERROR 6, ILLEGAL FRACTION, PROBLEM F001 FOOTING A        BAR  "
            "4A02\n"
            "    4 |   4A02        6       3   5 6 12 0\n"
            "      |                              ^~\n"
            "first.deck:4:30: note: punch both digits ('12' for 1/2) or neither\n"
            "first.deck:4:32: warning: the feet of D2 '2 ' in columns 32-33 is not "
            "right-justified [-Wnumber-justify]\n"
            "    4 |   4A02        6       3   5 6 12 0\n"
            "      |                                ^~\n");
}

// A caret past the end of what the line holds (a blank field) still stands
// under its columns; a wide line number widens the margin; a diagnostic
// without a source shows none.
TEST(DiagnosticWriter, MarginsAndBlankFields) {
  DiagnosticWriter w(Format::Text, false);
  w.setFile("d");
  Diagnostic d;
  d.line = 123456;
  d.column = 12;
  d.endColumn = 15;
  d.error = 14;
  d.message = "M";
  d.source = "R 5E99";
  w.write(d);
  Diagnostic end;
  end.line = 9;
  end.message = "PREMATURE END OF FILE";
  end.note = "close it";
  end.showSource = false;
  w.write(end);
  EXPECT_EQ(w.buffer(),
            "d:123456:12: error: M\n"
            " 123456 | R 5E99\n"
            "        |            ^~~~\n"
            "d:9:1: error: PREMATURE END OF FILE\n"
            "d:9:1: note: close it\n");
}

// One byte, one column: what a terminal would not show in a single cell
// is a '?', so the caret line stays under its columns.
TEST(DiagnosticWriter, ShownLine) {
  EXPECT_EQ(check::shownLine("  5A01\t12\r\xC3\xA9  "), "  5A01?12???");
  EXPECT_EQ(check::shownLine(std::string("A\0B", 3)), "A?B");
  EXPECT_EQ(check::shownLine("     "), "");
}

// Bytes of the deck that a terminal would act on (ESC clears the screen,
// BEL rings) are shown escaped in a message and a note, as in file names;
// a message without them is as it was, backslashes and all. The JSON of a
// name is its UTF-8 as it is, a byte that is no UTF-8 its Latin-1 escape.
TEST(DiagnosticWriter, ControlBytesOfTheDeckAreShownEscaped) {
  DiagnosticWriter w(Format::Text, false);
  w.setFile("d");
  Diagnostic d;
  d.line = 2;
  d.column = 2;
  d.message = "UNIT \x1b[2J\x07NAME";
  const std::string note("MARK A\0", 7);
  d.note = note;
  d.showSource = false;
  w.write(d);
  Diagnostic plain;
  plain.line = 3;
  plain.column = 1;
  plain.message = "C:\\DECKS \xC3\xA9";
  plain.showSource = false;
  w.write(plain);
  EXPECT_EQ(w.buffer(),
            "d:2:2: error: UNIT \\033[2J\\aNAME\n"
            "d:2:2: note: MARK A\\000\n"
            "d:3:1: error: C:\\DECKS \xC3\xA9\n");

  std::string json;
  records::appendJsonString(json, "caf\xC3\xA9 \xE9\x1b");
  EXPECT_EQ(json, "\"caf\xC3\xA9 \\u00e9\\u001b\"");
}

// The check's strings escape a tab, a line end and the C1 controls
// readably; the comparison's lines only what JSON requires.
TEST(JsonStrings, ReadableAndRequiredEscapes) {
  const std::string_view text = "a\tb\n\xC2\x85\"\\\x7f\x01";
  std::string readable, required;
  records::appendJsonString(readable, text);
  records::appendJsonString(required, text, records::JsonEscapes::Required);
  EXPECT_EQ(readable, "\"a\\tb\\n\\u0085\\\"\\\\\\u007f\\u0001\"");
  EXPECT_EQ(required, "\"a\\u0009b\\u000a\xC2\x85\\\"\\\\\\u007f\\u0001\"");
}

TEST(DiagnosticWriter, JsonLines) {
  DiagnosticWriter w(Format::Json, false);
  w.setFile("dir/first \"x\".deck");
  w.write(fractionError());
  w.write(justifyWarning());
  Diagnostic zero;
  zero.line = 2;
  zero.column = 1;
  zero.endColumn = 1;
  zero.error = 4;
  zero.message = std::string("ERROR 4, ILLEGAL CODE, PROBLEM P001 \0\0", 38) + "\xE9\\\t";
  w.write(zero);
  EXPECT_EQ(w.buffer(),
            "{\"file\":\"dir/first \\\"x\\\".deck\",\"line\":4,\"column\":30,\"endColumn\":31,"
            "\"severity\":\"error\",\"error\":6,\"rule\":null,\"message\":\"ERROR 6, ILLEGAL "
            "FRACTION, PROBLEM F001 FOOTING A        BAR  4A02\",\"note\":\"punch both digits "
            "('12' for 1/2) or neither\"}\n"
            "{\"file\":\"dir/first \\\"x\\\".deck\",\"line\":4,\"column\":32,\"endColumn\":33,"
            "\"severity\":\"warning\",\"error\":null,\"rule\":\"number-justify\",\"message\":"
            "\"the feet of D2 '2 ' in columns 32-33 is not right-justified\",\"note\":null}\n"
            "{\"file\":\"dir/first \\\"x\\\".deck\",\"line\":2,\"column\":1,\"endColumn\":1,"
            "\"severity\":\"error\",\"error\":4,\"rule\":null,\"message\":\"ERROR 4, ILLEGAL "
            "CODE, PROBLEM P001 \\u0000\\u0000\\u00e9\\\\\\t\",\"note\":null}\n");
}

// Colour as gcc has it: a bold locus, a red error, a magenta warning and its
// rule, a cyan note, a green caret.
TEST(DiagnosticWriter, Colour) {
  DiagnosticWriter w(Format::Text, true);
  w.setFile("f");
  Diagnostic e = fractionError();
  e.message = "M";
  e.note = "N";
  e.source = "AB";
  e.column = 2;
  e.endColumn = 2;
  w.write(e);
  Diagnostic v = justifyWarning();
  v.message = "W";
  v.source = "";
  v.showSource = false;
  w.write(v);
  const std::string B = "\033[01m\033[K", R = "\033[01;31m\033[K", M = "\033[01;35m\033[K",
                    C = "\033[01;36m\033[K", G = "\033[01;32m\033[K", X = "\033[m\033[K";
  EXPECT_EQ(w.buffer(), B + "f:4:2:" + X + " " + R + "error:" + X + " M\n" + "    4 | AB\n" +
                            "      |  " + G + "^" + X + "\n" + B + "f:4:2:" + X + " " + C +
                            "note:" + X + " N\n" + B + "f:4:32:" + X + " " + M + "warning:" + X +
                            " W [" + M + "-Wnumber-justify" + X + "]\n");
}

}  // namespace
}  // namespace takeoff
