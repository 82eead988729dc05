// Report records of the robustness decks, laid from their format lists with
// each field's worked text, the small deck that runs through both passes, and a deck of any
// length with its reports.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "reports/listing.h"
#include "reports/quantities.h"
#include "support/deck_text.h"
#include "support/laid_record.h"

namespace takeoff::testing::reports {

inline std::string sp(std::size_t n) { return std::string(n, ' '); }
// A literal to start a concatenation with (g++ 12 warns, falsely, on a
// literal followed by a temporary string).
inline std::string str(const char* s) { return s; }
inline std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The page header and unit heading of a problem, and records joined, as
// the other tests have them.
using testing::operator+;
using testing::pageStart;

inline std::string right(const std::string& s, std::size_t w) { return sp(w - s.size()) + s; }

inline std::string echo(const std::string& cardImage) { return str(" ") + padded(cardImage, 80); }

// The unit and grand total lines from worked text of each field, laid
// where their lists place the fields.
inline std::string unitLine(const std::string& name, const std::string& pounds,
                            const std::string& units, const std::string& total,
                            const std::string& cost, const std::string& dollars) {
  const std::string unit = padded(name, 16);
  return laidRecord(takeoff::reports::kUnitLine, {unit, Printed{pounds}, Printed{units},
                                                  Printed{total}, Printed{cost}, Printed{dollars}});
}

inline std::string grandTotal(const std::string& pounds, const std::string& dollars) {
  return laidRecord(takeoff::reports::kGrandTotalLine, {Printed{pounds}, Printed{dollars}});
}

// The listing's lines, laid from their lists: a unit name line (name, the
// units text, remark blank), a bar line (size and mark, the stored length,
// then the card's fields from its count on as punched, blanks after them)
// and a comment line.
inline std::string unitNameLine(const std::string& name, const std::string& units) {
  const std::string remark(57, ' ');
  return laidRecord(takeoff::reports::kListingUnitLine,
                    {padded(name, 16), right(units, 2), remark});
}
inline std::string barLine(const std::string& sizeMark, std::int32_t ft, std::int32_t in,
                           const std::string& punched) {
  const records::FormatList& list = takeoff::reports::kBarLine;
  std::size_t tail = 0;  // the A fields after the length's
  for (std::size_t k = takeoff::reports::kBarLineLength + 2; k < list.fieldCount(); ++k)
    tail += list.field(k).w;
  return laidRecord(list, {sizeMark, ft, in, padded(punched, tail)});
}
inline std::string commentLine(const std::string& text) {
  return recordOf(takeoff::reports::kCommentLine, text);
}

inline const std::string kTrailer = laidRecord(takeoff::reports::kListingTrailer, {});

using testing::card;

// A deck that reaches the end of both passes: a unit, a bar with a given
// length, a comment and the end card.
inline std::vector<std::string> smallCards() {
  return {
      card({{1, "*B06P0030500SMALL"}}),
      card({{1, "U"}, {2, "WALL"}, {19, "1"}}),
      card({{3, "4"}, {4, "B01"}, {8, "20"}, {15, "1"}}),
      card({{1, "C"}, {2, "COMMENT TEXT"}}),
      card({{1, "Z"}}),
  };
}

inline std::string joined(const std::vector<std::string>& cards, const std::string& end) {
  std::string d;
  for (const auto& c : cards) d += c + end;
  return d;
}

// Its reports: 240 inches of size 4 (0.668 lb/ft) weigh 13.36 lb, 13 for the
// one unit, at the default 0.500 a pound.
inline std::string smallQty() {
  return printerFile(pageStart("P003", "SMALL") +
                     std::vector<std::string>{
                         unitLine("WALL", "13", "1", "13", "0.500", "6.50"),
                         grandTotal("13", "6.50"),
                     });
}

inline std::string smallTable() {
  return plainFile({
      unitNameLine("WALL", "1"),
      barLine(" 4B01", 20, 0, "   1"),
      commentLine("COMMENT TEXT"),
      kTrailer,
      "",
  });
}

// A deck of one problem and its two reports, worked out by the rules.
struct Deck {
  std::string cards;
  std::string qty;
  std::string table;
};

inline Deck small() { return {joined(smallCards(), "\n"), smallQty(), smallTable()}; }

// One unit of `lumps` lump weights of 10 pounds, one each, and `comments`
// comment cards: a line each in the quantities report and in the listing.
inline Deck lumpsAndComments(int lumps, int comments) {
  std::vector<std::string> cards = {card({{1, "*B06P0010500LUMPS"}}),
                                    card({{1, "U"}, {2, "PILE"}, {19, "1"}})};
  std::vector<std::string> qty = pageStart("P001", "LUMPS");
  std::vector<std::string> table = {unitNameLine("PILE", "1")};
  for (int k = 0; k < std::max(lumps, comments); ++k) {
    if (k < lumps) {
      cards.push_back(card({{1, "W"}, {15, "1"}, {17, "10.00"}}));
      qty.push_back(
          laidRecord(takeoff::reports::kLumpWeightLine, {Printed{"10.00"}, Printed{"1"}}));
    }
    if (k < comments) {
      cards.push_back(card({{1, "C"}, {2, "STEEL NOTE"}}));
      table.push_back(commentLine("STEEL NOTE"));
    }
  }
  cards.push_back(card({{1, "Z"}}));
  const std::string pounds = std::to_string(10 * lumps);
  const std::string dollars = std::to_string(5 * lumps) + ".00";
  qty.push_back(unitLine("PILE", pounds, "1", pounds, "0.500", dollars));
  qty.push_back(grandTotal(pounds, dollars));
  // A page holds 60 lines; a problem whose last page holds at most 33 gets
  // the trailer and an empty record.
  if ((table.size() - 1) % 60 + 1 <= 33) {
    table.push_back(kTrailer);
    table.push_back("");
  }
  return {joined(cards, "\n"), printerFile(qty), plainFile(table)};
}

}  // namespace takeoff::testing::reports
