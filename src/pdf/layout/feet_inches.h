// Lengths as a bending schedule writes them: feet and inches with a
// fraction, 5'-6 1/2".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace takeoff::pdf {

// A length given as feet, inches and a fraction num/den of an inch, as a
// card gives a dimension; whole inches are carried into feet. den 0 is no
// fraction.
std::string feetInches(long feet, long inches, long num = 0, long den = 0);
// A length in inches, to the nearest sixteenth.
std::string feetInches(double inches);
// A number of degrees with the degree sign.
std::string degrees(double d);

// The parts, one after the other.
std::string cat(std::initializer_list<std::string_view> parts);

// Characters of UTF-8 text (a label's width is counted in them).
std::size_t glyphCount(std::string_view utf8);

// The text in at most `glyphs` characters: as it is when it fits, else
// "..." and its last characters (a path's file name is its end).
std::string keepEnd(std::string_view utf8, std::size_t glyphs);

}  // namespace takeoff::pdf
