// The bar table listing: what it keeps of the first pass, and the second
// pass over the deck.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/files/files.h"
#include "records/files/output_channel.h"
#include "records/text/format_list.h"
#include "reports/events.h"
#include "reports/listing_pages.h"

namespace takeoff::reports {

// A bar line of the listing: the card's size and mark, the stored length in
// feet and inches, then the card's fields as punched. The export shows the
// stored length as this line prints it (fields kBarLineLength on).
inline constexpr records::FormatList kBarLine{
    "(21X, A2, A3, 1X, I3, '-', I2, 1X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 1X, 3A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
inline constexpr std::size_t kBarLineLength = 2;
// A vary bar card's line: its fields as punched, the groups' vary rule and
// fractions spelled out.
inline constexpr records::FormatList kVaryLine{
    "(21X, A2, A3, 1X, A3, A2, 2X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 4A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
// A unit card's line: its name, number of units and remark as punched.
inline constexpr records::FormatList kListingUnitLine{"(4A4, 1X, A2, 29X, 14A4, A1)"};
// A comment card's columns 2-80.
inline constexpr records::FormatList kCommentLine{"(19A4, A3)"};
// The line after a problem of few records.
inline constexpr records::FormatList kListingTrailer{"(' E', 63X, 'J', 63X, 'S')"};

// Per-problem outcome of the first pass, slots 0 to NPROB (slot 0 collects
// the marks of cards read before the first accepted identification card).
// The tables grow with the deck, so any number of problems behaves alike.
struct ProblemMarks {
  std::int32_t NPROB = 0;
  std::vector<std::int32_t> PRBERR{0};
  // Line number (1 = the deck's first line) of problem p's identification
  // card, and NBARS when it was accepted: the second pass opens a problem only
  // at that very card and resumes the bar store from there, so the passes
  // stay in step whatever stands between problems.
  std::vector<std::int64_t> CARDLINE{0};
  std::vector<std::int32_t> STARTBARS{0};
};

// What the listing keeps of the first pass, from its events: the feet and
// inches of every bar store entry in deck order, and the marks of every
// problem.
class ListingBook final : public Consumer<ListingBook> {
 public:
  ListingBook();

  void problemOpened(const ProblemOpened& e) override { accept(e.card.line); }
  void barEntered(const BarEntered& e) override { enter(e.LENFT, e.LENIN); }
  void problemSettled(const ProblemSettled& e) override {
    if (e.marked) mark();
  }

  // An identification card accepted at `line`.
  void accept(std::int64_t line);
  // The next bar store entry.
  void enter(std::int32_t feet, std::int32_t inches) {
    ++NBARS;
    BARFT.push_back(feet);
    BARIN.push_back(inches);
  }
  // The current problem is marked: the listing leaves it out.
  void mark();
  // True when some accepted problem has no mark: the listing is made.
  bool anyClean() const;

  std::int32_t NBARS = 0;
  std::vector<std::int32_t> BARFT{0};  // entries 1 to NBARS
  std::vector<std::int32_t> BARIN{0};
  ProblemMarks marks;
};

// Reads the rewound deck from its first card and lists every problem the
// first pass left unmarked, opening problem p only at the card the first pass
// accepted as problem p. Returns at the end of the deck, when the first card
// is not problem 1's card, or at a card code the listing does not know. An
// end of file inside a listed problem, or before every problem the first
// pass accepted was met (the deck was cut short between the passes), ends
// the run (status 24); a skip count that is not a number ends it with the
// input conversion failure (64).
// `pages`, when given, receives where each page of the listing begins.
void secondPass(records::LineReader& deck, records::OutputChannel& table, const ListingBook& book,
                ListingPages* pages = nullptr);

}  // namespace takeoff::reports
