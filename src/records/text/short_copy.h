// Copies of a few bytes. Fields and text holders are mostly one to four
// characters: copies of a fixed size compile to plain moves, where a library
// call per field would dominate.
#pragma once

#include <cstddef>
#include <cstring>

namespace takeoff::records {

inline void copySmall(char* to, const char* from, std::size_t n) {
  switch (n) {
    case 0:
      return;
    case 1:
      to[0] = from[0];
      return;
    case 2:
      std::memcpy(to, from, 2);
      return;
    case 3:
      std::memcpy(to, from, 3);
      return;
    case 4:
      std::memcpy(to, from, 4);
      return;
    default:
      std::memcpy(to, from, n);
      return;
  }
}

inline void blankSmall(char* to, std::size_t n) {
  static constexpr char kBlanks[4] = {' ', ' ', ' ', ' '};
  if (n <= 4) {
    copySmall(to, kBlanks, n);
  } else {
    std::memset(to, ' ', n);
  }
}

}  // namespace takeoff::records
