// Texts held in runs of words (names, titles, remarks) are read and written
// in one piece; the bytes must be those of word-by-word reading and writing,
// however the run meets the end of the card or of the decoded columns.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/text/field_reader.h"
#include "records/text/record_writer.h"

namespace takeoff::records {
namespace {

// A card of `length` columns with a different character in each.
std::string cardOf(std::size_t length) {
  std::string c;
  for (std::size_t k = 0; k < length; ++k) c += static_cast<char>('!' + k % 90);
  return c;
}

constexpr FormatList kList("(A1, 4A4, 2X, 14A4, A1, 3A2)");
constexpr std::size_t kWords = 4 + 14;

// The card decoded by its first N columns twice: the words as two runs, and
// one target a word.
template <std::size_t N>
void decodeBothWays(const std::string& card, const std::string& where) {
  char code = '?', code2 = '?', last = '?', last2 = '?';
  std::array<char, 4 * kWords> joined;
  joined.fill('?');
  std::array<std::array<char, 8>, kWords> apart;
  for (auto& a : apart) a.fill('?');
  std::array<char, 6> pairs{}, pairs2{};  // A2 into 2-character holders, side by side
  decode<kList, N>(card, code, TextRun<4, 16>(joined.data()), TextRun<14, 56>(joined.data() + 16),
                   last, Chars<2>(pairs.data()), Chars<2>(pairs.data() + 2),
                   Chars<2>(pairs.data() + 4));
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    decode<kList, N>(card, code2, Chars<4>(apart[K].data())..., last2, Chars<2>(pairs2.data()),
                     Chars<2>(pairs2.data() + 2), Chars<2>(pairs2.data() + 4));
  }
  (std::make_index_sequence<kWords>{});
  EXPECT_EQ(code, code2) << where;
  EXPECT_EQ(last, last2) << where;
  for (std::size_t k = 0; k < kWords; ++k) {
    EXPECT_EQ(std::string(joined.data() + 4 * k, 4), std::string(apart[k].data(), 4))
        << where << ", word " << k;
    EXPECT_EQ(std::string(apart[k].data() + 4, 4), "????") << where;  // nothing beyond
  }
  EXPECT_EQ(std::string(pairs.data(), 6), std::string(pairs2.data(), 6)) << where;
}

template <std::size_t... N>
void decodeBothWaysAt(const std::string& card, std::size_t length) {
  (decodeBothWays<N>(card, "card of " + std::to_string(length) + ", n " + std::to_string(N)), ...);
}

constexpr FormatList kName("(A1, 4A4)");

TEST(WordRuns, DecodingIntoConsecutiveWordsMatchesSeparateWords) {
  for (std::size_t length = 0; length <= 90; ++length)
    decodeBothWaysAt<0, 1, 5, 10, 17, 19, 23, 40, 78, 80, 81, 90>(cardOf(length), length);
  // Worked by hand: columns past the card, or past those decoded, read as blanks.
  char code = '?';
  std::array<char, 16> name;
  auto words = [&]<std::size_t N>(std::string_view card) {
    decode<kName, N>(card, code, Chars<4>(name.data()), Chars<4>(name.data() + 4),
                     Chars<4>(name.data() + 8), Chars<4>(name.data() + 12));
  };
  words.operator()<80>("UFOOTING F1");
  EXPECT_EQ(std::string(name.data(), 16), "FOOTING F1      ");
  words.operator()<6>("UFOOTING F1");
  EXPECT_EQ(std::string(name.data(), 16), "FOOTI           ");
}

constexpr FormatList kLine("(4A4, 1X, A2, 3X, 14A4, A1)");

template <typename... V>
std::string written(const V&... values) {
  OutputChannel ch(3, "table", Carriage::Plain, std::make_unique<MemorySink>());
  MemorySink& sink = static_cast<MemorySink&>(ch.sink());
  write<kLine>(ch, values...);
  ch.close();
  return sink.bytes;
}

TEST(WordRuns, WritingARunMatchesSeparateWords) {
  const std::string text = cardOf(80);
  const std::string_view t(text);
  // The same characters as runs of one string, and as words kept apart.
  std::array<Word, 20> words;
  for (std::size_t k = 0; k < 20; ++k) std::memcpy(words[k].data(), text.data() + 4 * k, 4);
  const std::string joined = written(records::Joined<4>(t.substr(0, 16)), t.substr(16, 4),
                                     records::Joined<15>(t.substr(20)));
  EXPECT_EQ(joined, written(Words<4>(words.data()), t.substr(16, 4), Words<15>(words.data() + 5)));
  // The A2 takes its word's first two characters, the A1 its first.
  EXPECT_EQ(joined,
            text.substr(0, 16) + " " + text.substr(16, 2) + "   " + text.substr(20, 57) + "\r\n");
  // A text shorter or longer than its field is padded or cut on its own.
  const std::string_view ab = "AB", cdefg = "CDEFG";
  EXPECT_EQ(
      written(ab, cdefg, t.substr(0, 4), t.substr(4, 4), ab, records::Joined<15>(t.substr(20))),
      std::string("  AB") + "CDEF" + text.substr(0, 8) + " AB   " + text.substr(20, 57) + "\r\n");
}

}  // namespace
}  // namespace takeoff::records
