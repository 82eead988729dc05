// The record writer and the card decode held to the rules of format lists,
// item by item: a reference that walks each list's items (literals, nX,
// slashes, data descriptors) and edits or reads each field on its own, on
// every list the program writes or reads, with values and cards of every
// kind of column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bars/bar_card.h"
#include "bars/cards.h"
#include "deck/first_pass.h"
#include "records/text/field_reader.h"
#include "records/text/record_writer.h"
#include "reports/errors.h"
#include "reports/quantities.h"

namespace takeoff::records {
namespace {

// ---- writing

using Val = std::variant<std::string, std::int32_t, float>;

// The records of a statement by the rules: each record over blanks, a
// literal or a field extends it to its last column, nX only moves on, a
// slash ends it; A right-justifies a short text and cuts a long one.
std::string referenceWrite(const FormatList& f, const std::vector<Val>& values) {
  std::string out, rec;
  std::size_t pos = 0, next = 0;
  auto put = [&](std::string_view s) {
    if (rec.size() < pos + s.size()) rec.resize(pos + s.size(), ' ');
    rec.replace(pos, s.size(), s);
    pos += s.size();
  };
  for (const Item& item : f) {
    switch (item.op) {
      case Op::Literal: {
        std::string text;
        for (std::size_t k = 0; k < item.text.size(); ++k) {
          text += item.text[k];
          if (item.text[k] == '\'') ++k;
        }
        put(text);
        break;
      }
      case Op::Skip:
        pos += item.w;
        break;
      case Op::Slash:
        out += rec + "\r\n";
        rec.clear();
        pos = 0;
        break;
      case Op::Dollar:
        break;
      default: {
        if (next == values.size()) return out + rec + "\r\n";  // the empty-record rule
        const Val& v = values[next++];
        std::string field(item.w, ' ');
        if (item.op == Op::A) {
          const std::string& s = std::get<std::string>(v);
          if (s.size() < item.w)
            field.replace(item.w - s.size(), s.size(), s);
          else
            field = s.substr(0, item.w);
        } else if (item.op == Op::I) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%d", std::get<std::int32_t>(v));
          const std::string d(buf);
          field = d.size() > item.w ? std::string(item.w, '*')
                                    : std::string(item.w - d.size(), ' ') + d;
        } else {
          edit::realField(field.data(), item.w, item.d, std::get<float>(v));  // held below
        }
        put(field);
      }
    }
  }
  return out + rec + (f.prompt() ? "" : "\r\n");
}

// What a statement's values are, field by field, for the reference.
void addVals(std::vector<Val>& out, std::string_view v) { out.emplace_back(std::string(v)); }
void addVals(std::vector<Val>& out, std::int32_t v) { out.emplace_back(v); }
void addVals(std::vector<Val>& out, float v) { out.emplace_back(v); }
template <std::size_t N>
void addVals(std::vector<Val>& out, const Words<N>& v) {
  for (std::size_t i = 0; i < N; ++i) out.emplace_back(std::string(v.words[i].data(), 4));
}
template <std::size_t N, typename Fn>
void addVals(std::vector<Val>& out, const Each<N, Fn>& v) {
  for (std::size_t i = 0; i < N; ++i) out.emplace_back(std::string(v.fn(i).data(), 4));
}
// A run: each field takes its width of the text in turn.
template <std::size_t N>
std::vector<Val> runVals(const FormatList& f, std::size_t first, std::string_view text) {
  std::vector<Val> out;
  std::size_t at = 0;
  for (std::size_t k = first; k < first + N; ++k) {
    out.emplace_back(std::string(text.substr(at, f.field(k).w)));
    at += f.field(k).w;
  }
  return out;
}

template <const FormatList& F, typename... V>
std::string written(const V&... values) {
  auto sink = std::make_unique<MemorySink>();
  MemorySink* mem = sink.get();
  OutputChannel channel(3, "t", Carriage::Plain, std::move(sink));
  write<F>(channel, values...);
  channel.flush();
  return mem->bytes;
}

struct Gen {
  std::mt19937 rng{6};
  std::vector<std::string> keep = std::vector<std::string>(64);
  std::size_t slot = 0;
  std::string_view text(std::size_t w) {
    std::string& s = keep[slot++ % keep.size()];
    s.clear();
    const std::size_t len = rng() % (w + 3);
    for (std::size_t k = 0; k < len; ++k) s.push_back(static_cast<char>(' ' + rng() % 95));
    return s;
  }
  std::string exactly(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s.push_back(static_cast<char>(' ' + rng() % 95));
    return s;
  }
  std::int32_t integer() {
    const std::int32_t mags[] = {0, 7, 42, 999, 12345, 2147483647};
    const std::int32_t v = mags[rng() % 6];
    return rng() % 2 ? -v : v;
  }
  float real() {
    const float fs[] = {0.0f,       -0.0f, 0.125f, 12.375f,  -3.5f,
                        1234567.0f, 1e20f, 0.005f, INFINITY, NAN};
    if (rng() % 3 == 0)
      return static_cast<float>(static_cast<int>(rng() % 2000001) - 1000000) / 64.0f;
    return fs[rng() % 10];
  }
  Word word() {
    Word w;
    for (char& c : w) c = static_cast<char>(' ' + rng() % 95);
    return w;
  }
};

// The listing's lists, as its source holds them.
constexpr FormatList kListingBar{
    "(21X, A2, A3, 1X, I3, '-', I2, 1X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 1X, 3A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
constexpr FormatList kListingVary{
    "(21X, A2, A3, 1X, A3, A2, 2X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 4A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
constexpr FormatList kListingUnit{"(4A4, 1X, A2, 29X, 14A4, A1)"};
constexpr FormatList kListingComment{"(19A4, A3)"};

template <typename... Parts>
std::vector<Val> join(Parts... parts) {
  std::vector<Val> all;
  (all.insert(all.end(), parts.begin(), parts.end()), ...);
  return all;
}
template <typename... V>
std::vector<Val> vals(const V&... v) {
  std::vector<Val> out;
  (addVals(out, v), ...);
  return out;
}

TEST(FormatRules, EveryWrittenListLaysItsValuesOut) {
  using namespace reports;
  Gen g;
  for (int round = 0; round < 300; ++round) {
    const std::string name = g.exactly(16), date = g.exactly(9), time = g.exactly(8),
                      title = g.exactly(68), card = g.exactly(80), remark = g.exactly(57);
    const std::string_view probno = g.text(4), mark = g.text(3), units = g.text(2);
    const std::int32_t i1 = g.integer(), i2 = g.integer(), i3 = g.integer();
    const float f1 = g.real(), f2 = g.real();
    ASSERT_EQ(
        (written<kUnitLine>(Joined<4>(name), i1, i2, i3, f1, f2)),
        referenceWrite(kUnitLine, join(runVals<4>(kUnitLine, 0, name), vals(i1, i2, i3, f1, f2))));
    ASSERT_EQ(
        (written<kSubtotalLine>(Joined<4>(name), i1, f1)),
        referenceWrite(kSubtotalLine, join(runVals<4>(kSubtotalLine, 0, name), vals(i1, f1))));
    ASSERT_EQ(written<kGrandTotalLine>(i2, f2), referenceWrite(kGrandTotalLine, vals(i2, f2)));
    ASSERT_EQ(written<kVaryBarLine>(i1, mark, f1, i2),
              referenceWrite(kVaryBarLine, vals(i1, mark, f1, i2)));
    ASSERT_EQ(written<kLumpWeightLine>(f2, i3), referenceWrite(kLumpWeightLine, vals(f2, i3)));
    ASSERT_EQ((written<kPageHeader>(Joined<9>(date), probno, Joined<8>(time))),
              referenceWrite(kPageHeader, join(runVals<9>(kPageHeader, 0, date), vals(probno),
                                               runVals<8>(kPageHeader, 10, time))));
    ASSERT_EQ(written<kUnitHeading>(Joined<17>(title)),
              referenceWrite(kUnitHeading, runVals<17>(kUnitHeading, 0, title)));
    ASSERT_EQ(written<kCardEcho>(Joined<80>(card)),
              referenceWrite(kCardEcho, runVals<80>(kCardEcho, 0, card)));
    ASSERT_EQ(written<kPrematureEnd>(), referenceWrite(kPrematureEnd, {}));
    ASSERT_EQ((written<kListingUnit>(Joined<4>(name), units, Joined<15>(remark))),
              referenceWrite(kListingUnit, join(runVals<4>(kListingUnit, 0, name), vals(units),
                                                runVals<15>(kListingUnit, 5, remark))));
    ASSERT_EQ(written<kListingComment>(Joined<20>(std::string_view(card).substr(1))),
              referenceWrite(kListingComment,
                             runVals<20>(kListingComment, 0, std::string_view(card).substr(1))));
    std::array<Word, 58> words;
    for (Word& w : words) w = g.word();
    const auto from = [&](std::size_t at) {
      return [&words, at](std::size_t i) { return words[at + i]; };
    };
    ASSERT_EQ((written<kListingBar>(each<2>(from(0)), i1, i2, each<48>(from(2)))),
              referenceWrite(kListingBar, vals(each<2>(from(0)), i1, i2, each<48>(from(2)))));
    ASSERT_EQ(written<kListingVary>(Words<58>(words.data())),
              referenceWrite(kListingVary, vals(Words<58>(words.data()))));
    // Every error line, with the values its number carries.
    for (const ErrorMessage& e : kErrors) {
      auto sink = std::make_unique<MemorySink>();
      MemorySink* mem = sink.get();
      OutputChannel channel(2, "t", Carriage::Plain, std::move(sink));
      writeError(channel, e, {probno, name, i1, mark});
      channel.flush();
      std::vector<Val> v;
      if (e.carries != Carries::Nothing) v = vals(probno);
      if (e.carries == Carries::ProblemUnit || e.carries == Carries::ProblemUnitBar) {
        const std::vector<Val> n = runVals<4>(e.format, 1, name);
        v.insert(v.end(), n.begin(), n.end());
      }
      if (e.carries == Carries::ProblemUnitBar) {
        v.emplace_back(i1);
        v.emplace_back(std::string(mark));
      }
      ASSERT_EQ(mem->bytes, referenceWrite(e.format, v)) << e.number;
    }
  }
}

TEST(FormatRules, RecordsByTheRules) {
  // A record ends at the last column a literal or a field reached; blanks
  // made by X at the end do not count. Doubled quotes stand for one.
  static constexpr FormatList f(
      "('0', 'AB', 3X, I2, 2X, 'IT''S', 4X, /, 5X, A2, 3X, /, 2X, '', 6X)");
  static_assert(f.placed() && f.recordCount() == 3 && f.fieldCount() == 2);
  static_assert(f.shape(0).length == 14 && f.shape(1).length == 7 && f.shape(2).length == 2);
  EXPECT_EQ((written<f>(-5, std::string_view("XY")) + written<f>(123, std::string_view("Q"))),
            "0AB   -5  IT'S\r\n     XY\r\n  \r\n"
            "0AB   **  IT'S\r\n      Q\r\n  \r\n");
}

TEST(FormatRules, ListsTooLongToPlaceCannotBeWritten) {
  // 600 columns in one record: beyond the record length a list may place.
  static constexpr FormatList wide("(595X, 'END', I2)");
  static_assert(!wide.placed() && !binds<std::int32_t>(wide));
}

// ---- reading

using Slot = std::variant<std::string, std::int32_t, float>;

// A decode by the rules: the fields in turn from column 1, nX skipping,
// columns past n or the card read as blanks; A into a holder of length L
// takes the field and blanks, or its last L characters.
std::vector<Slot> referenceDecode(const FormatList& f, std::string_view card, std::size_t n,
                                  const std::vector<std::size_t>& holders) {
  std::vector<Slot> out;
  std::size_t column = 0, k = 0;
  for (const Item& item : f) {
    if (item.op == Op::Skip) column += item.w;
    if (item.op != Op::A && item.op != Op::I && item.op != Op::F) continue;
    if (k == holders.size()) break;
    std::string field(item.w, ' ');
    for (std::size_t c = 0; c < item.w; ++c)
      if (column + c < n && column + c < card.size()) field[c] = card[column + c];
    column += item.w;
    if (item.op == Op::A) {
      const std::size_t len = holders[k++];
      out.emplace_back(item.w <= len ? field + std::string(len - item.w, ' ')
                                     : field.substr(item.w - len));
    } else if (item.op == Op::I) {
      std::int32_t v = 0;
      if (!readInteger(field, v)) throw ConversionError{};
      out.emplace_back(v);
      ++k;
    } else {
      float v = 0;
      if (!readReal(field, item.d, v)) throw ConversionError{};
      out.emplace_back(v);
      ++k;
    }
  }
  return out;
}

// Decodes a card into a target per field, holders of the field's width,
// wider or narrower, against the reference.
void decodesByTheRules(const FormatList& f, std::mt19937& rng) {
  const char alphabet[] = "0123456789          +-.EABZ*";
  for (int round = 0; round < 300; ++round) {
    std::string card;
    const std::size_t len = rng() % 90;
    for (std::size_t k = 0; k < len; ++k) card.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    const std::size_t ns[] = {1, 3, 15, 17, 21, 75, 80, 100};
    const std::size_t n = ns[rng() % 8];
    const std::size_t count = rng() % 4 == 0 ? rng() % (f.fieldCount() + 1) : f.fieldCount();
    std::vector<std::array<char, 8>> texts(count);
    std::vector<std::int32_t> ints(count, -1);
    std::vector<float> reals(count, -1.0f);
    // The decode's engine itself, with holders of every width: the statements
    // of the program bind theirs through decode<>, checked when compiled.
    using detail::Target;
    std::vector<Target> targets;
    std::vector<std::size_t> holders;
    for (std::size_t k = 0; k < count; ++k) {
      const Field& field = f.field(k);
      const std::size_t hl = k % 3 == 0   ? field.w
                             : k % 3 == 1 ? field.w + 2
                                          : (field.w > 1 ? field.w - 1 : 1);
      holders.push_back(field.op == Op::A ? hl : 0);
      targets.push_back(field.op == Op::I   ? Target{Target::Kind::Int, 1, &ints[k], 0}
                        : field.op == Op::F ? Target{Target::Kind::Real, 1, &reals[k], 0}
                                            : Target{Target::Kind::Text, 1, texts[k].data(), hl});
    }
    std::vector<Slot> want;
    bool wantThrow = false, gotThrow = false;
    try {
      want = referenceDecode(f, card, n, holders);
    } catch (const ConversionError&) {
      wantThrow = true;
    }
    try {
      detail::decodeTargets(f, card, n, targets.data(), targets.size(), 0);
    } catch (const ConversionError&) {
      gotThrow = true;
    }
    ASSERT_EQ(gotThrow, wantThrow) << f.source() << " card [" << card << "]";
    if (wantThrow) continue;
    for (std::size_t k = 0; k < count; ++k) {
      const std::string where =
          std::string(f.source()) + " field " + std::to_string(k) + " card [" + card + "]";
      if (f.field(k).op == Op::A)
        ASSERT_EQ(std::string(texts[k].data(), holders[k]), std::get<std::string>(want[k]))
            << where;
      else if (f.field(k).op == Op::I)
        ASSERT_EQ(ints[k], std::get<std::int32_t>(want[k])) << where;
      else
        ASSERT_EQ(std::memcmp(&reals[k], &std::get<float>(want[k]), sizeof(float)), 0) << where;
    }
  }
}

TEST(FormatRules, EveryCardListDecodesByTheRules) {
  std::mt19937 rng(5);
  decodesByTheRules(bars::IdentCard::format, rng);
  decodesByTheRules(bars::UnitCard::format, rng);
  decodesByTheRules(bars::VaryCard::format, rng);
  decodesByTheRules(bars::LumpCard::format, rng);
  decodesByTheRules(bars::BarCard::format, rng);
}

// The unit card decoded by its first N columns word by word, and in runs as
// the first pass decodes it: the same bytes, the same refusal.
template <std::size_t N>
void unitCardBothWays(const std::string& card) {
  using bars::UnitCard;
  char c = '?';
  std::array<char, 16> name, name2;
  std::array<char, 60> remark, remark2;
  float units = -1, cost = -1, units2 = -1, cost2 = -1;
  bool wordsThrew = false, runsThrew = false;
  try {
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      decode<UnitCard::format, N>(card, c, Chars<4>(name.data()), Chars<4>(name.data() + 4),
                                  Chars<4>(name.data() + 8), Chars<4>(name.data() + 12), units,
                                  cost, Chars<4>(remark.data() + 4 * K)...);
    }
    (std::make_index_sequence<15>{});
  } catch (const ConversionError&) {
    wordsThrew = true;
  }
  try {
    decode<UnitCard::format, N, UnitCard::Name>(card, TextRun<4, 16>(name2.data()), units2, cost2,
                                                TextRun<14, 56>(remark2.data()),
                                                Chars<4>(remark2.data() + 56));
  } catch (const ConversionError&) {
    runsThrew = true;
  }
  ASSERT_EQ(runsThrew, wordsThrew) << card << " n=" << N;
  if (wordsThrew) return;
  EXPECT_EQ(name2, name) << card << " n=" << N;
  EXPECT_EQ(remark2, remark) << card << " n=" << N;
  EXPECT_EQ(units2, units) << card << " n=" << N;
  EXPECT_EQ(cost2, cost) << card << " n=" << N;
}
template <std::size_t... N>
void unitCardBothWaysAt(const std::string& card) {
  (unitCardBothWays<N>(card), ...);
}

TEST(FormatRules, TextRunsReadAsTheirWords) {
  // The unit card's name and remark read as runs hold what four-character
  // holders a word each hold, for any card and any limit.
  using bars::UnitCard;
  static_assert(textRun(UnitCard::format, UnitCard::Name, 4, 16, RunSide::Card) &&
                textRun(UnitCard::format, UnitCard::Remark, 14, 56, RunSide::Card));
  static_assert(!textRun(UnitCard::format, 4, 3, 12, RunSide::Card) &&
                !textRun(UnitCard::format, 1, 4, 15, RunSide::Card));
  static_assert(textRun(kListingUnit, 0, 4, 16, RunSide::Record) &&
                !textRun(kListingUnit, 3, 2, 6, RunSide::Record));
  std::mt19937 rng(17);
  const char alphabet[] = "0123456789     .ABZ*";
  for (int round = 0; round < 500; ++round) {
    std::string card;
    const std::size_t len = rng() % 90;
    for (std::size_t k = 0; k < len; ++k) card.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    unitCardBothWaysAt<1, 10, 17, 20, 23, 50, 79, 80>(card);
  }
}

// ---- editing

// Fw.d by the rules, from the exact decimal expansion printf gives: rounded
// half to even on the binary value, no sign on a zero, the zero before the
// point only where there is room, stars where it does not fit.
std::string referenceF(float v, unsigned w, unsigned d) {
  if (!std::isfinite(v)) return std::string(w, '*');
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

TEST(FormatRules, RealEditingByTheDecimalExpansion) {
  std::mt19937 rng(10);
  for (int round = 0; round < 200000; ++round) {
    const unsigned d = rng() % 4, w = d + 1 + rng() % 10;
    // Magnitudes from tiny to past the field, ties at every scale included.
    float v = std::ldexp(static_cast<float>(rng() % 2000001) - 1000000.0f,
                         static_cast<int>(rng() % 40) - 30);
    if (rng() % 4 == 0) v = static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 8.0f;
    std::string got(w, '?');
    edit::realField(got.data(), w, d, v);
    ASSERT_EQ(got, referenceF(v, w, d)) << v << " F" << w << "." << d;
  }
  // Past the 64-bit digits, and more decimals than the fast range: the long branch.
  for (int round = 0; round < 20000; ++round) {
    const unsigned d = rng() % 16, w = d + 2 + rng() % 45;
    const float v = std::ldexp(static_cast<float>(static_cast<int>(rng() % 2000001) - 1000000),
                               static_cast<int>(rng() % 120) - 20);
    std::string got(w, '?');
    edit::realField(got.data(), w, d, v);
    ASSERT_EQ(got, referenceF(v, w, d)) << v << " F" << w << "." << d;
  }
}

std::string referenceI(std::int32_t v, unsigned w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  const std::string digits(buf);
  return digits.size() > w ? std::string(w, '*') : std::string(w - digits.size(), ' ') + digits;
}

TEST(FormatRules, IntegerEditingByTheDecimalDigits) {
  std::mt19937 rng(11);
  for (int round = 0; round < 100000; ++round) {
    const unsigned w = 1 + rng() % 12;
    const std::int32_t v = static_cast<std::int32_t>(rng()) >> (rng() % 32);
    std::string got(w, '?');
    edit::integerField(got.data(), w, v);
    ASSERT_EQ(got, referenceI(v, w)) << v << " I" << w;
  }
}

TEST(FormatRules, WideFieldsAreBlankLeftOfTheNumber) {
  // Widths past two runs of eight blanks, every count of blanks left over.
  for (unsigned w = 1; w <= 40; ++w) {
    for (const std::int32_t v : {0, 7, -7, 42, -1234, 2147483647, INT32_MIN}) {
      std::string got(w, '?');
      edit::integerField(got.data(), w, v);
      ASSERT_EQ(got, referenceI(v, w)) << v << " I" << w;
    }
    for (unsigned d = 0; d < 4 && d + 1 <= w; ++d) {
      for (const float v : {0.0f, -0.0f, 0.5f, -2.25f, 123.125f, 1e7f}) {
        std::string got(w, '?');
        edit::realField(got.data(), w, d, v);
        ASSERT_EQ(got, referenceF(v, w, d)) << v << " F" << w << "." << d;
      }
    }
  }
}

}  // namespace
}  // namespace takeoff::records

namespace takeoff::bars {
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

TEST(FormatRules, NumericColumnCheckFindsTheFirstBadColumn) {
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
}  // namespace takeoff::bars
