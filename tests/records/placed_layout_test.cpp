// Placed layouts against the item-by-item reading of the same format lists:
// every list the program writes or decodes, with values that fill it, values
// that run out, and cards of every kind of column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bars/bar_card.h"
#include "deck/first_pass.h"
#include "records/text/field_reader.h"
#include "records/text/record_writer.h"
#include "reports/errors.h"
#include "reports/quantities.h"

namespace takeoff::records {
namespace {

// The lists of the listing and the first pass, as their sources hold them.
constexpr FormatList kListingBar{
    "(21X, A2, A3, 1X, I3, '-', I2, 1X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 1X, 3A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
constexpr FormatList kListingVary{
    "(21X, A2, A3, 1X, A3, A2, 2X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 4A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
constexpr FormatList kListingUnit{"(4A4, 1X, A2, 29X, 14A4, A1)"};
constexpr FormatList kListingComment{"(19A4, A3)"};
constexpr FormatList kEmptyRecord{"(A1)"};
constexpr FormatList kTrailer{"(' E', 63X, 'J', 63X, 'S')"};
constexpr FormatList kEcho("(' ', 80A1)");
constexpr FormatList kPrematureEnd("(' PREMATURE END OF FILE')");
constexpr FormatList kVaryLine("('0', 'VARY BAR ', I2, A3, 4X, F7.2, ' LEN.  X', I4)");
constexpr FormatList kLumpLine("('0', 'LUMP WEIGHT', 7X, F7.2, ' LBS.  X', I4)");
constexpr FormatList kPrompt("(' ENTER INPUT FILE NAME                : ', $)");

constexpr FormatList kBarText{"(A1, A2, 2A3, A2, A4, 6X, A2, 2A1, 6(2A2, 2A1), 4A2, 2A3)"};
constexpr FormatList kUnitText{"(A1, 4A4, A2, 4X, 14A4, A1)"};
constexpr FormatList kIdentCard("(A1, A3, A4, F4.3, 17A4)");
constexpr FormatList kUnitCard("(A1, 4A4, F2.0, F4.3, 14A4, A1)");
constexpr FormatList kVaryCard("(A1, I2, A3, 5X, F4.0, F6.2)");
constexpr FormatList kLumpCard("(A1, 10X, F4.0, F6.2)");

std::vector<const FormatList*> writtenLists() {
  std::vector<const FormatList*> lists = {&kListingBar,
                                          &kListingVary,
                                          &kListingUnit,
                                          &kListingComment,
                                          &kEmptyRecord,
                                          &kTrailer,
                                          &kEcho,
                                          &kPrematureEnd,
                                          &kVaryLine,
                                          &kLumpLine,
                                          &kPrompt,
                                          &reports::kPageHeader,
                                          &reports::kUnitHeading,
                                          &reports::kUnitLine,
                                          &reports::kSubtotalLine,
                                          &reports::kGrandTotalLine};
  for (int n = 1; n <= 20; ++n) lists.push_back(&reports::errorMessage(n).format);
  return lists;
}

std::string bytesOf(bool placed, const FormatList& format, const std::vector<Value>& values,
                    Carriage carriage) {
  auto sink = std::make_unique<MemorySink>();
  MemorySink* mem = sink.get();
  OutputChannel channel(2, "t", carriage, std::move(sink));
  // A record before and after: the carriage control around them must agree too.
  write(channel, kVaryLine, {Int(3), Text("A1"), Real(1.5f), Int(2)});
  if (placed)
    write(channel, format, values.data(), values.size());
  else
    writeItemByItem(channel, format, values.data(), values.size());
  write(channel, kPrematureEnd);
  channel.flush();
  return mem->bytes;
}

// Values of the kinds the descriptors take, of every width, and some that
// do not fit: texts shorter and longer than the field, integers and reals
// too wide, negative and non-finite.
std::vector<Value> valuesFor(const FormatList& format, std::mt19937& rng,
                             std::vector<std::string>& keep) {
  std::vector<Value> values;
  keep.clear();
  keep.reserve(format.fieldCount() + 1);
  for (const Item& item : format) {
    if (item.op == Op::A) {
      const std::size_t len = rng() % (item.w + 3);
      std::string s;
      for (std::size_t k = 0; k < len; ++k) s.push_back(static_cast<char>('A' + rng() % 26));
      keep.push_back(s);
      values.push_back(rng() % 8 == 0 ? Int(7) : Text(keep.back()));
    } else if (item.op == Op::I) {
      const std::int32_t mags[] = {0, 7, 42, 999, 12345, 2147483647};
      const std::int32_t v = mags[rng() % 6];
      values.push_back(Int(rng() % 2 ? -v : v));
    } else if (item.op == Op::F) {
      const float fs[] = {0.0f, -0.0f, 0.125f, 12.375f, -3.5f, 1234567.0f, 1e20f, 0.005f, INFINITY};
      values.push_back(Real(fs[rng() % 9]));
    }
  }
  return values;
}

TEST(PlacedLayout, EveryWrittenListMatchesItemByItem) {
  std::mt19937 rng(6);
  std::vector<std::string> keep;
  for (const FormatList* format : writtenLists()) {
    ASSERT_TRUE(format->placed()) << format->source();
    for (int round = 0; round < 40; ++round) {
      const std::vector<Value> all = valuesFor(*format, rng, keep);
      // Every count from none to one more than the list takes: short
      // statements end early, extra values are ignored.
      for (std::size_t count = 0; count <= all.size() + 1; ++count) {
        std::vector<Value> values(all.begin(), all.begin() + std::min(count, all.size()));
        if (count > all.size()) values.push_back(Int(1));
        for (Carriage c : {Carriage::Plain, Carriage::PrinterControl})
          ASSERT_EQ(bytesOf(true, *format, values, c), bytesOf(false, *format, values, c))
              << format->source() << " with " << count << " values";
      }
    }
  }
}

TEST(PlacedLayout, RecordsBuiltInPlaceMatchTheWriteStatement) {
  std::mt19937 rng(7);
  std::vector<std::string> keep;
  for (const FormatList* format :
       {&kListingBar, &kListingVary, &kListingUnit, &kListingComment, &kVaryLine, &kLumpLine,
        &reports::kUnitLine, &reports::kSubtotalLine, &reports::kGrandTotalLine}) {
    for (int round = 0; round < 200; ++round) {
      std::vector<Value> values = valuesFor(*format, rng, keep);
      for (std::size_t k = 0; k < values.size(); ++k)  // an A field takes text here
        if (format->field(k).op == Op::A && values[k].kind != Value::Kind::Text)
          values[k] = Text("");
      const Carriage carriage = round % 2 ? Carriage::Plain : Carriage::PrinterControl;
      auto sinkA = std::make_unique<MemorySink>(), sinkB = std::make_unique<MemorySink>();
      MemorySink *byWrite = sinkA.get(), *byRecord = sinkB.get();
      OutputChannel a(2, "a", carriage, std::move(sinkA)), b(2, "b", carriage, std::move(sinkB));
      // A record before: the carriage control of the second must agree too.
      write(a, kPrematureEnd);
      write(b, kPrematureEnd);
      write(a, *format, values.data(), values.size());
      PlacedRecord record(b, *format);
      for (const Value& v : values) {
        if (v.kind == Value::Kind::Int)
          record.i(v.i);
        else if (v.kind == Value::Kind::Real)
          record.r(v.f);
        else
          record.t(v.text());
      }
      ASSERT_EQ(record.filled(), format->fieldCount());
      record.emit();
      a.flush();
      b.flush();
      ASSERT_EQ(byRecord->bytes, byWrite->bytes) << format->source();
    }
  }
}

TEST(PlacedLayout, RecordsByTheRules) {
  // A record ends at the last column a literal or a field reached; blanks
  // made by X at the end do not count. Doubled quotes stand for one.
  constexpr FormatList f("('0', 'AB', 3X, I2, 2X, 'IT''S', 4X, /, 5X, A2, 3X, /, 2X, '', 6X)");
  static_assert(f.placed() && f.recordCount() == 3 && f.fieldCount() == 2);
  static_assert(f.shape(0).length == 14 && f.shape(1).length == 7 && f.shape(2).length == 2);
  auto sink = std::make_unique<MemorySink>();
  MemorySink* mem = sink.get();
  OutputChannel channel(2, "t", Carriage::Plain, std::move(sink));
  write(channel, f, {Int(-5), Text("XY")});
  write(channel, f, {Int(123), Text("Q")});
  write(channel, f, {Int(9)});  // runs out at A2: the second record ends at column 5
  channel.flush();
  EXPECT_EQ(mem->bytes,
            "0AB   -5  IT'S\r\n     XY\r\n  \r\n"
            "0AB   **  IT'S\r\n      Q\r\n  \r\n"
            "0AB    9  IT'S\r\n\r\n");
}

TEST(PlacedLayout, ListsTooLongToPlaceAreInterpreted) {
  // 600 columns in one record: beyond the placed record length.
  constexpr FormatList wide("(595X, 'END', I2)");
  static_assert(!wide.placed());
  auto sink = std::make_unique<MemorySink>();
  MemorySink* mem = sink.get();
  OutputChannel channel(2, "t", Carriage::Plain, std::move(sink));
  write(channel, wide, {Int(42)});
  channel.flush();
  EXPECT_EQ(mem->bytes, std::string(595, ' ') + "END42\r\n");
}

// Decodes one card both ways; both must fill the same bytes or both throw.
template <std::size_t N>
void sameDecode(const FormatList& format, const std::string& card, std::size_t n,
                const std::array<Target::Kind, N>& kinds, std::size_t count) {
  struct Slots {
    std::array<std::array<char, 20>, N> text;
    std::array<std::int32_t, N> ints;
    std::array<float, N> reals;
    std::array<Target, N> targets;
  };
  auto make = [&](Slots& s) {
    for (auto& t : s.text) t.fill('#');
    s.ints.fill(-1);
    s.reals.fill(-1.0f);
    std::size_t k = 0;
    for (const Item& item : format) {
      if (item.op != Op::A && item.op != Op::I && item.op != Op::F) continue;
      // Text holders wider, narrower and of the field's own width.
      const std::size_t len = k % 3 == 0   ? item.w
                              : k % 3 == 1 ? item.w + 2
                                           : (item.w > 1 ? item.w - 1 : 1);
      s.targets[k] = kinds[k] == Target::Kind::Int    ? Target::of(s.ints[k])
                     : kinds[k] == Target::Kind::Real ? Target::of(s.reals[k])
                                                      : Target::text(s.text[k].data(), len);
      ++k;
    }
  };
  Slots a, b;
  make(a);
  make(b);
  bool threwA = false, threwB = false;
  try {
    decode(format, card, n, a.targets.data(), count);
  } catch (const ConversionError&) {
    threwA = true;
  }
  try {
    decodeItemByItem(format, card, n, b.targets.data(), count);
  } catch (const ConversionError&) {
    threwB = true;
  }
  ASSERT_EQ(threwA, threwB) << format.source() << " card [" << card << "]";
  if (threwA) return;
  for (std::size_t k = 0; k < N; ++k) {
    ASSERT_EQ(a.text[k], b.text[k])
        << format.source() << " field " << k << " card [" << card << "]";
    ASSERT_EQ(a.ints[k], b.ints[k]) << format.source() << " field " << k;
    ASSERT_EQ(std::memcmp(&a.reals[k], &b.reals[k], sizeof(float)), 0)
        << format.source() << " field " << k;
  }
}

template <std::size_t N>
void decodeBothWays(const FormatList& format, std::mt19937& rng) {
  ASSERT_TRUE(format.placed()) << format.source();
  ASSERT_EQ(format.fieldCount(), N);
  std::array<Target::Kind, N> kinds{};
  for (std::size_t k = 0; k < N; ++k) {
    const Op op = format.field(k).op;
    kinds[k] = op == Op::I   ? Target::Kind::Int
               : op == Op::F ? Target::Kind::Real
                             : Target::Kind::Text;
  }
  const char alphabet[] = "0123456789          +-.EABZ*";
  for (int round = 0; round < 300; ++round) {
    std::string card;
    const std::size_t len = rng() % 90;
    for (std::size_t k = 0; k < len; ++k) card.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    const std::size_t ns[] = {1, 3, 15, 17, 21, 75, 80, 100};
    const std::size_t n = ns[rng() % 8];
    sameDecode(format, card, n, kinds, rng() % 4 == 0 ? rng() % (N + 2) : N);
  }
}

TEST(PlacedLayout, EveryCardListDecodesAsItemByItem) {
  std::mt19937 rng(5);
  decodeBothWays<39>(kBarText, rng);
  decodeBothWays<21>(kUnitText, rng);
  decodeBothWays<21>(kIdentCard, rng);
  decodeBothWays<22>(kUnitCard, rng);
  decodeBothWays<5>(kVaryCard, rng);
  decodeBothWays<3>(kLumpCard, rng);
  decodeBothWays<40>(bars::BarCard::format, rng);
}

TEST(PlacedLayout, TextRunsAndLaterFieldsReadAsTheWholeDecode) {
  // The unit card read in parts (the name and the remark as runs, the
  // numbers and the last word from their own fields) holds what the whole
  // decode into four-character holders holds, for any card and any limit.
  static_assert(textRun(kUnitCard, 1, 4, 16, RunSide::Card) &&
                textRun(kUnitCard, 7, 14, 56, RunSide::Card));
  static_assert(!textRun(kUnitCard, 4, 3, 12, RunSide::Card) &&
                !textRun(kUnitCard, 1, 4, 15, RunSide::Card));
  // In a record the skip between the name and the count breaks the run.
  static_assert(textRun(kListingUnit, 0, 4, 16, RunSide::Record) &&
                !textRun(kListingUnit, 3, 2, 6, RunSide::Record));
  std::mt19937 rng(17);
  const char alphabet[] = "0123456789     .ABZ*";
  for (int round = 0; round < 500; ++round) {
    std::string card;
    const std::size_t len = rng() % 90;
    for (std::size_t k = 0; k < len; ++k) card.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    const std::size_t ns[] = {1, 10, 17, 20, 23, 50, 79, 80};
    const std::size_t n = ns[rng() % 8];
    char c = '?';
    std::array<char, 16> name, nameParts;
    std::array<char, 60> remark, remarkParts;
    float units = -1, cost = -1, unitsParts = -1, costParts = -1;
    std::array<Target, 22> t;
    t[0] = Target::cell(c);
    for (std::size_t k = 0; k < 4; ++k) t[1 + k] = Target::text(name.data() + 4 * k, 4);
    t[5] = Target::of(units);
    t[6] = Target::of(cost);
    for (std::size_t k = 0; k < 15; ++k) t[7 + k] = Target::text(remark.data() + 4 * k, 4);
    bool wholeThrew = false, partsThrew = false;
    try {
      decode(kUnitCard, card, n, t.data(), t.size());
    } catch (const ConversionError&) {
      wholeThrew = true;
    }
    try {
      readRun(kUnitCard, card, n, 1, nameParts.data(), 16);
      decode(kUnitCard, card, n, {Target::of(unitsParts), Target::of(costParts)}, 5);
      readRun(kUnitCard, card, n, 7, remarkParts.data(), 56);
      decode(kUnitCard, card, n, {Target::text(remarkParts.data() + 56, 4)}, 21);
    } catch (const ConversionError&) {
      partsThrew = true;
    }
    ASSERT_EQ(partsThrew, wholeThrew) << card << " n=" << n;
    if (wholeThrew) continue;
    EXPECT_EQ(nameParts, name) << card << " n=" << n;
    EXPECT_EQ(remarkParts, remark) << card << " n=" << n;
    EXPECT_EQ(unitsParts, units) << card << " n=" << n;
    EXPECT_EQ(costParts, cost) << card << " n=" << n;
  }
}

}  // namespace
}  // namespace takeoff::records

namespace takeoff::records {
namespace {

// Fw.d by the rules, from the exact decimal expansion printf gives: rounded
// half to even on the binary value, no sign on a zero, the zero before the
// point only where there is room, stars where it does not fit.
std::string referenceF(float v, unsigned w, unsigned d) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(d), static_cast<double>(v));
  std::string s(buf);
  if (d == 0) s += '.';  // Fw.0 keeps its point
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  if (s.find_first_not_of("0.") == std::string::npos) negative = false;
  if (s.size() > 1 && s[0] == '0' && s[1] == '.' && s.size() + negative > w) s.erase(0, 1);
  const std::size_t len = s.size() + (negative ? 1 : 0);
  if (len > w) return std::string(w, '*');
  return std::string(w - len, ' ') + (negative ? "-" : "") + s;
}

TEST(PlacedLayout, RealEditingByTheDecimalExpansion) {
  std::mt19937 rng(10);
  for (int round = 0; round < 200000; ++round) {
    const unsigned d = rng() % 4, w = d + 1 + rng() % 10;
    // Magnitudes from tiny to past the field, ties at every scale included.
    float v = std::ldexp(static_cast<float>(rng() % 2000001) - 1000000.0f,
                         static_cast<int>(rng() % 40) - 30);
    if (rng() % 4 == 0) v = static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 8.0f;
    std::string got(w, '?');
    editReal(got.data(), w, d, v);
    ASSERT_EQ(got, referenceF(v, w, d)) << v << " F" << w << "." << d;
  }
}

TEST(PlacedLayout, IntegerEditingByTheDecimalDigits) {
  std::mt19937 rng(11);
  for (int round = 0; round < 100000; ++round) {
    const unsigned w = 1 + rng() % 12;
    const std::int32_t v = static_cast<std::int32_t>(rng()) >> (rng() % 32);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    const std::string digits(buf);
    const std::string expected =
        digits.size() > w ? std::string(w, '*') : std::string(w - digits.size(), ' ') + digits;
    std::string got(w, '?');
    editInteger(got.data(), w, v);
    ASSERT_EQ(got, expected) << v << " I" << w;
  }
}

TEST(PlacedLayout, WideFieldsAreBlankLeftOfTheNumber) {
  // Widths past two runs of eight blanks, every count of blanks left over.
  for (unsigned w = 1; w <= 40; ++w) {
    for (const std::int32_t v : {0, 7, -7, 42, -1234, 2147483647, INT32_MIN}) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", v);
      const std::string digits(buf);
      const std::string expected =
          digits.size() > w ? std::string(w, '*') : std::string(w - digits.size(), ' ') + digits;
      std::string got(w, '?');
      editInteger(got.data(), w, v);
      ASSERT_EQ(got, expected) << v << " I" << w;
    }
    for (unsigned d = 0; d < 4 && d + 1 <= w; ++d) {
      for (const float v : {0.0f, -0.0f, 0.5f, -2.25f, 123.125f, 1e7f}) {
        std::string got(w, '?');
        editReal(got.data(), w, d, v);
        ASSERT_EQ(got, referenceF(v, w, d)) << v << " F" << w << "." << d;
      }
    }
  }
}

}  // namespace
}  // namespace takeoff::records

namespace takeoff::deck {
namespace {

// The first column of 2-3 and 7-75 that is neither a digit nor a blank.
int firstNonNumericByColumns(const std::array<char, 80>& card) {
  for (int c = 2; c <= 75; ++c) {
    if (c >= 4 && c <= 6) continue;
    const char ch = card[static_cast<std::size_t>(c - 1)];
    if (ch != ' ' && (ch < '0' || ch > '9')) return c;
  }
  return 0;
}

TEST(PlacedLayout, NumericColumnCheckFindsTheFirstBadColumn) {
  std::mt19937 rng(12);
  for (int round = 0; round < 100000; ++round) {
    std::array<char, 80> card;
    for (char& c : card) c = rng() % 2 ? ' ' : static_cast<char>('0' + rng() % 10);
    // Zero to two bad bytes of any value, anywhere, the mark columns included.
    for (unsigned k = rng() % 3; k > 0; --k) card[rng() % 80] = static_cast<char>(rng() % 256);
    ASSERT_EQ(firstNonNumericColumn(card), firstNonNumericByColumns(card))
        << std::string(card.data(), card.size());
  }
}

}  // namespace
}  // namespace takeoff::deck
