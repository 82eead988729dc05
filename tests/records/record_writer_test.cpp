/*
 * Checks how records are edited from format lists and laid out as bytes for a plain or a
 * printer-control carriage. The first tests edit single numbers into fixed-width fields; the later
 * ones send whole records through an output channel into a memory sink and compare the exact
 * bytes. Static assertions check beside them which value types a format accepts, so a wrong
 * binding stops the build rather than a test. Output is buffered, so a test flushes or closes the
 * channel before it compares, except where the flush itself is under test.
 */
#include "records/text/record_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "records/ends/run_end.h"

namespace takeoff::records {
namespace {

// The field is edited in place over exactly w characters. They start as question marks, so a
// position the editor leaves unwritten shows up in the comparison instead of passing for a blank.
std::string editF(float v, unsigned w, unsigned d) {
  std::string s(w, '?');
  edit::realField(s.data(), w, d, v);
  return s;
}

std::string editI(std::int32_t v, unsigned w) {
  std::string s(w, '?');
  edit::integerField(s.data(), w, v);
  return s;
}

// A number that needs more characters than the field has, its sign included, fills the field with
// asterisks: -10 takes three, so I2 gives "**". The smallest 32-bit value is spelled -2147483647 -
// 1 because 2147483648 by itself does not fit an int.
TEST(RecordWriter, IntegerEditing) {
  struct Case {
    std::int32_t v;
    unsigned w;
    const char* out;
  } cases[] = {
      {5, 2, " 5"},
      {-5, 2, "-5"},
      {-10, 2, "**"},
      {100, 2, "**"},
      {0, 9, "        0"},
      {1234567890, 9, "*********"},
      {-12, 3, "-12"},
      {-123, 3, "***"},
      {-2147483647 - 1, 11, "-2147483648"},
      {-2147483647 - 1, 9, "*********"},
  };
  for (const auto& c : cases) EXPECT_EQ(editI(c.v, c.w), c.out) << c.v << " I" << c.w;
}

// Rounding goes by the binary value the float really holds. 0.125 is an exact tie and goes to
// 0.12, 0.015f lies just under its tie and gives 0.01, and 0.0005f lies just over and gives 0.001.
// A negative value that rounds to zero loses its sign. The zero before the point is given up only
// when room is short: -0.5 is "-0.500" in F6.3 but "-.500" in F5.3.
TEST(RecordWriter, RealEditing) {
  struct Case {
    float v;
    unsigned w, d;
    const char* out;
  } cases[] = {
      // half to even on the exact binary value
      {0.125f, 5, 2, " 0.12"},
      {0.375f, 5, 2, " 0.38"},
      {12.125f, 10, 2, "     12.12"},
      {12.375f, 10, 2, "     12.38"},
      {2.5f, 3, 0, " 2."},
      {3.5f, 3, 0, " 4."},
      {0.015f, 6, 2, "  0.01"},
      {99.995f, 6, 2, "100.00"},
      {0.0005f, 6, 3, " 0.001"},
      {1.25f, 6, 1, "   1.2"},
      {0.75f, 4, 1, " 0.8"},
      // sign rules
      {-0.001f, 7, 2, "   0.00"},
      {-0.5f, 4, 0, "  0."},
      {-0.0f, 5, 2, " 0.00"},
      // the optional zero
      {0.5f, 6, 3, " 0.500"},
      {0.5f, 4, 3, ".500"},
      {-0.5f, 6, 3, "-0.500"},
      {-0.5f, 5, 3, "-.500"},
      {-0.5f, 7, 2, "  -0.50"},
      {0.99f, 3, 2, ".99"},
      {0.996f, 4, 2, "1.00"},
      {5.0f, 2, 0, "5."},
      {0.0f, 10, 2, "      0.00"},
      // too wide for the field
      {10.0f, 2, 0, "**"},
      {-5.0f, 2, 0, "**"},
      {1.0f, 3, 2, "***"},
      {1e9f, 10, 2, "**********"},
      {-999999.99f, 10, 2, "**********"},
      {451.79999f, 10, 2, "    451.80"},
      {INFINITY, 6, 2, "******"},
      {-INFINITY, 6, 2, "******"},
      {NAN, 6, 3, "******"},
      {3e38f, 10, 2, "**********"},
      // beyond the 64-bit digits: the exact value, the point kept by Fw.0
      {1e20f, 22, 0, "100000002004087734272."},
      {-1e20f, 26, 2, " -100000002004087734272.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(editF(c.v, c.w, c.d), c.out) << c.v << " F" << c.w << "." << c.d;
}

// Pairs a channel with a view of the bytes it has put out. The channel owns the sink, so the raw
// pointer is taken before the move and holds only as long as the channel does.
struct Channel {
  explicit Channel(Carriage carriage) {
    auto sink = std::make_unique<MemorySink>();
    mem = sink.get();
    channel = std::make_unique<OutputChannel>(2, "qty", carriage, std::move(sink));
  }
  // Flushes first, since records may still sit in the channel's buffer. The result is everything
  // since the channel was made, not just what came after the last call.
  std::string bytes() {
    channel->flush();
    return mem->bytes;
  }
  MemorySink* mem;
  std::unique_ptr<OutputChannel> channel;
};

// With no value given, output stops at the first field, so this list makes an empty record.
constexpr FormatList kEmpty("(A1)");
constexpr FormatList kError19("('0', 'ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.')");
constexpr FormatList kBarStart("(21X, A2, A3, 1X, I3)");

// On a plain carriage the first character is ordinary text: the '0' of the error line is printed,
// and each record ends in CR LF.
TEST(RecordWriter, PlainChannelRecords) {
  Channel c(Carriage::Plain);
  write<kEmpty>(*c.channel);  // no values: one empty record
  write<kError19>(*c.channel);
  write<kBarStart>(*c.channel, std::string_view("5 "), std::string_view("A01"), 12);
  EXPECT_EQ(c.bytes(),
            "\r\n"
            "0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.\r\n"
            "                     5 A01  12\r\n");
}

constexpr FormatList kTwoRecords("('AB', I2, 'CD', /, 'EF', I2, 'GH')");
constexpr FormatList kOpensWithField("(I3, 'X', /, 'Y')");
constexpr FormatList kSkipThenField("(1X, A1)");

// Every data descriptor takes one value of its kind, checked when the
// statement is compiled; the statements below that do not bind are kept out
// of the program by that check (tests/compile_fail holds one that is).
static_assert(binds<std::int32_t, std::int32_t>(kTwoRecords));
static_assert(!binds<std::int32_t>(kTwoRecords));                              // one too few
static_assert(!binds<std::int32_t, std::int32_t, std::int32_t>(kTwoRecords));  // one too many
static_assert(!binds<float, std::int32_t>(kTwoRecords));                       // a real for I2
static_assert(!binds<std::string_view, std::int32_t>(kTwoRecords));            // a text for I2
static_assert(!binds<double, std::int32_t>(kTwoRecords));                      // no such kind
static_assert(!binds<>(kTwoRecords));  // a literal before the first field
// No values at all will do when only skips come before the first field, or when the list has no
// field.
static_assert(binds<>(kOpensWithField) && binds<>(kSkipThenField) && binds<>(kError19));
// A joined text must meet one unbroken run of fields; the 1X splits the four A4 fields into two
// runs.
static_assert(binds<Joined<4>>(FormatList("(4A4)")) &&
              !binds<Joined<4>>(FormatList("(2A4, 1X, 2A4)")));
static_assert(!binds<Words<1>>(FormatList("(A5)")));  // wider than a holder

TEST(RecordWriter, EveryFieldTakesItsValue) {
  Channel c(Carriage::Plain);
  write<kTwoRecords>(*c.channel, 1, 2);  // processed through to its end
  EXPECT_EQ(c.bytes(), "AB 1CD\r\nEF 2GH\r\n");
  // A list that opens with a field, given no value: one empty record, on
  // either carriage.
  for (const Carriage carriage : {Carriage::Plain, Carriage::PrinterControl}) {
    Channel e(carriage);
    write<kEmpty>(*e.channel);
    write<kOpensWithField>(*e.channel);
    write<kSkipThenField>(*e.channel);  // the skip is no character of the record
    // Under printer control a record's line feed comes only with the next record or the close. The
    // three empty records give CR, LF CR, LF CR, and closing adds the last LF; without it the two
    // carriages would differ here.
    e.channel->close();
    EXPECT_EQ(e.bytes(), carriage == Carriage::Plain ? "\r\n\r\n\r\n" : "\r\n\r\n\r\n");
  }
}

constexpr FormatList kSkips("(' ', 17X, 'TAB', 4X, /, 30X, 'REV', 3X)");
constexpr FormatList kTrailingBlanks("(2X, A4, 3X)");
constexpr FormatList kQuote("('IT''S', 1X, 'OK')");
constexpr FormatList kShortAndLong("(A4, A2)");

// A skip moves the position but writes nothing, so blanks appear only once later text follows: 17X
// counts before TAB, while the 4X after it leaves no trace.
TEST(RecordWriter, SkipsNeverExtendARecord) {
  Channel c(Carriage::Plain);
  write<kSkips>(*c.channel);
  write<kTrailingBlanks>(*c.channel, std::string_view("AB"));  // trailing field blanks stay
  write<kQuote>(*c.channel);
  // A text shorter than its field is set to the right, a longer one keeps its left end: "B06" in
  // A4 gives " B06" and "B06 " in A2 gives "B0".
  write<kShortAndLong>(*c.channel, std::string_view("B06"), std::string_view("B06 "));
  EXPECT_EQ(c.bytes(),
            "                  TAB\r\n"
            "                              REV\r\n"
            "    AB\r\n"
            "IT'S OK\r\n"
            " B06B0\r\n");
}

constexpr FormatList kSpan("('0', A2, I3, '-', I2, 2X, F5.1, /, I4)");

// Fields count from 0 and literals are not counted, so in this list 0 is the A2, 1 the I3, 2 the
// I2, 3 the F5.1 and 4 the I4. The text starts at the first field asked for and ends with the last
// one given a value, which is why the second case stops before the 2X.
TEST(RecordWriter, FieldsOfARecordAsText) {
  // Fields 1 on: the literal and the skip between them stay, and editing
  // is the record's own (an I2 too narrow for 123, 2.25 to even).
  const auto a = fieldsText<kSpan, 1>(7, 3, 2.25f);
  EXPECT_EQ(std::string(a.data(), a.size()), "  7- 3    2.2");
  const auto b = fieldsText<kSpan, 1>(-5, 123);
  EXPECT_EQ(std::string(b.data(), b.size()), " -5-**");
  const auto c = fieldsText<kSpan, 0>(std::string_view("AB"));
  EXPECT_EQ(std::string(c.data(), c.size()), "AB");
  static_assert(bindsFrom<std::int32_t, std::int32_t>(kSpan, 1));
  static_assert(!bindsFrom<float>(kSpan, 1), "a real for an I field");
  // The types match fields 3 and 4, but the slash between them puts them in different records.
  static_assert(!bindsFrom<float, std::int32_t>(kSpan, 3), "fields of two records");
}

constexpr FormatList kRuns("(2A2, 1X, 3A1, I2)");

// Three ways to feed a run of fields. A joined text is cut by field width, so "WXYZ" fills 2A2 as
// WX and YZ. Words give one holder to each field, and A2 takes the first two of its four
// characters. A callable is asked by index from 0, so words[4 - i] yields L, then K.
TEST(RecordWriter, RunsWordsAndEach) {
  Channel c(Carriage::Plain);
  const Word words[] = {{'A', 'B', 'C', 'D'},
                        {'E', 'F', ' ', ' '},
                        {'G', 'H', 'I', 'J'},
                        {'K', ' ', ' ', ' '},
                        {'L', ' ', ' ', ' '}};
  write<kRuns>(*c.channel, records::Joined<2>("WXYZ"), records::Joined<3>("123"), 45);
  write<kRuns>(*c.channel, Words<2>(words), Words<3>(words + 2), -4);
  write<kRuns>(*c.channel, each<2>([&](std::size_t i) { return words[4 - i]; }),
               each<3>([&](std::size_t i) { return words[i]; }), 100);
  EXPECT_EQ(c.bytes(),
            "WXYZ 12345\r\n"
            "ABEF GKL-4\r\n"
            "L K  AEG**\r\n");
}

constexpr FormatList kErr2("('0', 'ERROR 2, NO UNIT CARD, PROBLEM ', A4)");
constexpr FormatList kErr1("('1', 'ERROR 1, NO IDENTIFICATION CARD')");
constexpr FormatList kEcho("(' ', 'ECHO')");
// Each slash starts a record with a carriage control of its own. The empty middle record counts as
// blank control, and the third loses the first of its two blanks to the control.
constexpr FormatList kHeading("('0', 4X, 'TITLE', /, /, '  NAME')");
// A '+' adds no line feed. The record before ended in a bare CR, so this one prints over it.
constexpr FormatList kOver("('+', 'OVER')");
// Here '$' is the record's first character, a control that leaves off the closing CR; it is not
// the $ descriptor that ends the prompt's list.
constexpr FormatList kNoCr("('$', 'NOCR')");
constexpr FormatList kBlankA("(' ', 'A')");

TEST(RecordWriter, PrinterControlBytes) {
  Channel c(Carriage::PrinterControl);
  write<kErr2>(*c.channel, std::string_view("P001"));
  write<kErr2>(*c.channel, std::string_view("P002"));
  write<kErr1>(*c.channel);
  write<kEcho>(*c.channel);
  write<kHeading>(*c.channel);
  write<kOver>(*c.channel);
  write<kNoCr>(*c.channel);
  c.channel->close();
  EXPECT_EQ(c.bytes(),
            "\nERROR 2, NO UNIT CARD, PROBLEM P001\r"
            "\n\nERROR 2, NO UNIT CARD, PROBLEM P002\r"
            "\fERROR 1, NO IDENTIFICATION CARD\r"
            "\nECHO\r"
            "\n\n    TITLE\r"
            "\n\r"
            "\n NAME\r"
            "OVER\r"
            "\nNOCR"
            "\n");
}

// The first record has no line before it to end, so blank control adds nothing ahead of it.
// Closing adds a line feed only if there was a record.
TEST(RecordWriter, PrinterControlFirstRecordsAndClose) {
  {
    Channel c(Carriage::PrinterControl);
    write<kErr1>(*c.channel);
    c.channel->close();
    EXPECT_EQ(c.bytes(), "\fERROR 1, NO IDENTIFICATION CARD\r\n");
  }
  {
    Channel c(Carriage::PrinterControl);
    write<kBlankA>(*c.channel);
    write<kEmpty>(*c.channel);  // empty record: a blank control
    c.channel->close();
    EXPECT_EQ(c.bytes(), "A\r\n\r\n");
  }
  {
    Channel c(Carriage::PrinterControl);
    c.channel->close();  // no record: nothing at all
    EXPECT_EQ(c.bytes(), "");
  }
}

TEST(RecordWriter, PrinterControlBytesAcrossBufferFills) {
  // Enough records of every control and length to fill the buffer many
  // times, so that records meet its end at every offset; the bytes by the
  // carriage rules, record by record.
  Channel c(Carriage::PrinterControl);
  // The generator's sequence is fixed by the C++ standard, and taking remainders instead of using
  // a library distribution keeps the records the same everywhere.
  std::mt19937 rng(38);
  std::string expected;
  bool pending = false;
  const char controls[] = {'0', ' ', '1', '+', '0', ' ', 'X'};
  for (int k = 0; k < 20000; ++k) {
    // One control character and up to 132 of text; a length of 1 is a record with control alone.
    std::string record(1 + rng() % 133, ' ');
    record[0] = controls[rng() % 7];
    for (std::size_t j = 1; j < record.size(); ++j) record[j] = static_cast<char>('A' + rng() % 26);
    c.channel->emit(record, false);
    switch (record[0]) {
      case '0':
        // The first LF ends the line before and the second leaves a blank one, so the opening
        // record needs just one.
        expected += pending ? "\n\n" : "\n";
        break;
      case '1':
        expected += '\f';
        break;
      case '+':
        break;
      // Blank control and the unknown 'X' are treated alike: a single line feed, and none before
      // the first record.
      default:
        if (pending) expected += '\n';
    }
    // With a string argument the 1 is a start position, not a count: everything after the control
    // character is added, which is nothing for a record of length 1.
    expected.append(record, 1);
    expected += '\r';
    pending = true;
  }
  c.channel->close();
  expected += '\n';
  EXPECT_EQ(c.bytes(), expected);
}

constexpr FormatList kPrompt("(' ENTER INPUT FILE NAME                : ', $)");
constexpr FormatList kX("('X')");

TEST(RecordWriter, PromptsAndConsoleLines) {
  Channel c(Carriage::Plain);
  write<kPrompt>(*c.channel);
  // Read straight from the sink, because bytes() would flush and hide a prompt still held in the
  // buffer.
  EXPECT_EQ(c.mem->bytes, " ENTER INPUT FILE NAME                : ");  // flushed at once
  consoleLine(*c.channel,
              {"OUTPUT FILE ALREADY EXISTS. ", " DO YOU WISH TO DELETE IT [DEFAULT IS N]? (Y/N) "});
  const std::string all = c.bytes();
  // The prompt takes 40 characters and its $ keeps back the line end, so the console line begins
  // right after it.
  const std::string line = all.substr(40);
  EXPECT_EQ(line,
            " OUTPUT FILE ALREADY EXISTS.  DO YOU WISH TO DELETE IT [DEFAULT IS N]? (Y/N) \r\n");
  // One leading blank, then pieces of 28 and 48 characters joined with nothing between, then CR
  // LF.
  EXPECT_EQ(line.size(), 77u + 2u);
}

class FailingSink : public ByteSink {
 public:
  bool write(const char*, std::size_t) override { return false; }
};

TEST(RecordWriter, FailedWriteEndsTheRunWithStatus38) {
  OutputChannel ch(3, "/dev/full", Carriage::Plain, std::make_unique<FailingSink>());
  // This short record stays in the buffer, so the sink's refusal is first met at the close. An
  // exception thrown here would escape the try below.
  write<kX>(ch);
  try {
    ch.close();
    FAIL() << "close should fail";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 38);
    EXPECT_EQ(end.message, "error during write, unit 3, file /dev/full");
  }
}

}  // namespace
}  // namespace takeoff::records
