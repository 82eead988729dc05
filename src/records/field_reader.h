// Card decode: fills integers, reals and text items from the columns of a
// card image by a format list, the way the deck's fields are punched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "records/format_list.h"

namespace takeoff::records {

// A numeric field holds a character that cannot be part of a number.
struct ConversionError {};

// Where one data descriptor's value goes.
struct Target {
  enum class Kind : std::uint8_t { Int, Real, Text };
  Kind kind = Kind::Text;
  void* p = nullptr;
  std::size_t len = 0;  // length of a text item

  static Target of(std::int32_t& v) { return {Kind::Int, &v, 0}; }
  static Target of(float& v) { return {Kind::Real, &v, 0}; }
  static Target text(char* p, std::size_t len) { return {Kind::Text, p, len}; }
  template <std::size_t N>
  static Target text(std::array<char, N>& a) {
    return {Kind::Text, a.data(), N};
  }
  static Target cell(char& c) { return {Kind::Text, &c, 1}; }
};

// Decodes from the first `n` columns of `card` (columns past `n` or past the
// card's end read as blanks). Decoding stops at the first data descriptor
// left without a target. Throws ConversionError for a malformed I or F field.
void decode(const FormatList& format, std::string_view card, std::size_t n,
            const Target* targets, std::size_t count);

inline void decode(const FormatList& format, std::string_view card, std::size_t n,
                   std::initializer_list<Target> targets) {
  decode(format, card, n, targets.begin(), targets.size());
}

// The same decode interpreted item by item; `decode` reads the placed
// fields instead, to the same effect.
void decodeItemByItem(const FormatList& format, std::string_view card, std::size_t n,
                      const Target* targets, std::size_t count);

// Single fields, as the descriptors Iw and Fw.d read them. Return false for a
// malformed field.
bool readInteger(std::string_view field, std::int32_t& out);
bool readReal(std::string_view field, unsigned decimals, float& out);

}  // namespace takeoff::records
