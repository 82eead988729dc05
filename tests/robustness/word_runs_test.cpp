// Texts held in runs of words (names, titles, remarks) are read and written
// in one piece; the bytes must be those of word-by-word reading and writing,
// however the run meets the end of the card or of the decoded columns.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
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

TEST(WordRuns, DecodingIntoConsecutiveWordsMatchesSeparateWords) {
  static constexpr FormatList kList("(A1, 4A4, 2X, 14A4, A1, 3A2)");
  constexpr std::size_t kWords = 4 + 14;
  for (std::size_t length = 0; length <= 90; ++length) {
    for (std::size_t n : {0u, 1u, 5u, 10u, 17u, 19u, 23u, 40u, 78u, 80u, 81u, 90u}) {
      const std::string card = cardOf(length);
      // One array of words side by side, and the same words kept apart.
      char code = '?', code2 = '?', last = '?', last2 = '?';
      std::array<char, 4 * kWords> joined;
      joined.fill('?');
      std::vector<std::array<char, 8>> apart(kWords);
      for (auto& a : apart) a.fill('?');
      std::array<char, 4> pairs{}, pairs2{};
      // The words as two runs (a run ends its decode), and one target a word.
      std::vector<Target> t2{Target::cell(code2)};
      for (std::size_t k = 0; k < kWords; ++k) t2.push_back(Target::text(apart[k].data(), 4));
      t2.push_back(Target::cell(last2));
      for (std::size_t k = 0; k < 2; ++k)  // A2 into 2-character holders, side by side
        t2.push_back(Target::text(pairs2.data() + 2 * k, 2));
      decode(kList, card, n, {Target::cell(code), Target::run(joined.data(), 16, 4)});
      decode(kList, card, n, {Target::run(joined.data() + 16, 4 * (kWords - 4), kWords - 4)}, 5);
      decode(kList, card, n,
             {Target::cell(last), Target::text(pairs.data(), 2), Target::text(pairs.data() + 2, 2)},
             1 + kWords);
      decode(kList, card, n, t2.data(), t2.size());
      const std::string where = "card of " + std::to_string(length) + ", n " + std::to_string(n);
      EXPECT_EQ(code, code2) << where;
      EXPECT_EQ(last, last2) << where;
      for (std::size_t k = 0; k < kWords; ++k) {
        EXPECT_EQ(std::string(joined.data() + 4 * k, 4), std::string(apart[k].data(), 4))
            << where << ", word " << k;
        EXPECT_EQ(std::string(apart[k].data() + 4, 4), "????") << where;  // nothing beyond
      }
      EXPECT_EQ(std::string(pairs.data(), 4), std::string(pairs2.data(), 4)) << where;
    }
  }
  // Worked by hand: columns past the card read as blanks.
  char code = '?';
  std::array<char, 16> name;
  decode(kList, "UFOOTING F1", 80,
         {Target::cell(code), Target::text(name.data(), 4), Target::text(name.data() + 4, 4),
          Target::text(name.data() + 8, 4), Target::text(name.data() + 12, 4)});
  EXPECT_EQ(std::string(name.data(), 16), "FOOTING F1      ");
  decode(kList, "UFOOTING F1", 6,
         {Target::cell(code), Target::text(name.data(), 4), Target::text(name.data() + 4, 4),
          Target::text(name.data() + 8, 4), Target::text(name.data() + 12, 4)});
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
