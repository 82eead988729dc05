#include "records/base/card_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace takeoff::records {
namespace {

TEST(CardCharacter, AWellFormedSequenceOrOneLatinOneByte) {
  struct Case {
    std::string_view bytes;
    char32_t code;
    unsigned length;
    bool utf8;
  } cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9!", U'\u00E9', 2, true},
      {"\xE9t", 0xE9, 1, false},          // a Latin-1 deck's letter
      {"\xC2\x85", 0x85, 2, true},        // C1: well formed, a control
      {"\xC0\x80", 0xC0, 1, false},       // overlong
      {"\xE0\x9F\xBF", 0xE0, 1, false},   // overlong
      {"\xED\xA0\x80", 0xED, 1, false},   // a surrogate
      {"\xEF\xBF\xBE", 0xFFFE, 3, true},  // a noncharacter is still one
      {"\xF0\x9F\x94\xA9", 0x1F529, 4, true},
      {"\xF4\x90\x80\x80", 0xF4, 1, false},  // beyond U+10FFFF
      {"\xE2\x82", 0xE2, 1, false},          // cut at the end of the text
      {"\xBF", 0xBF, 1, false},              // a continuation byte alone
  };
  for (const auto& c : cases) {
    const CardCharacter ch = cardCharacterAt(c.bytes, 0);
    EXPECT_EQ(ch.code, c.code) << c.bytes;
    EXPECT_EQ(ch.length, c.length) << c.bytes;
    EXPECT_EQ(ch.utf8, c.utf8) << c.bytes;
  }
}

TEST(CardCharacter, WrittenBackAsUtf8) {
  for (const char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F529'}) {
    char buf[4];
    const std::string s(buf, putUtf8(buf, c));
    const CardCharacter back = cardCharacterAt(s, 0);
    EXPECT_EQ(back.code, c);
    EXPECT_EQ(back.length, s.size());
    EXPECT_TRUE(back.utf8);
  }
}

}  // namespace
}  // namespace takeoff::records
