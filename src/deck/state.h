// What the first pass leaves for the second: the bar store and the marks of
// every problem, with where each accepted problem starts in the deck.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace takeoff::deck {

inline constexpr std::int32_t kMaxBars = 2000;   // bar store entries per run
inline constexpr std::int32_t kMaxStored = 998;  // stored bars per problem

// Feet and inches of every bar and recall card entered in the run, in deck
// order; entries 1 to NBARS.
struct BarStore {
  std::int32_t NBARS = 0;
  std::array<std::int32_t, kMaxBars + 1> BARFT{};
  std::array<std::int32_t, kMaxBars + 1> BARIN{};
};

// Per-problem outcome of the first pass, slots 0 to NPROB (slot 0 collects
// the marks of cards read before the first accepted identification card).
// The tables grow with the deck, so any number of problems behaves alike.
struct ProblemMarks {
  std::int32_t NPROB = 0;
  std::vector<std::int32_t> PRBERR{0};
  std::vector<std::int32_t> PRBEND{0};
  // Line number (1 = the deck's first line) of problem p's identification
  // card, and NBARS when it was accepted: the second pass opens a problem only
  // at that very card and resumes the bar store from there, so the passes
  // stay in step whatever stands between problems.
  std::vector<std::int64_t> CARDLINE{0};
  std::vector<std::int32_t> STARTBARS{0};

  // An identification card accepted at `line`, with `nbars` entries so far.
  void accept(std::int64_t line, std::int32_t nbars) {
    ++NPROB;
    PRBERR.push_back(0);
    PRBEND.push_back(nbars);
    CARDLINE.push_back(line);
    STARTBARS.push_back(nbars);
  }
  // A rejected card or premature end in the current problem.
  void mark(std::int32_t nbars) {
    PRBERR[static_cast<std::size_t>(NPROB)] = 1;
    PRBEND[static_cast<std::size_t>(NPROB)] = nbars;
  }
};

}  // namespace takeoff::deck
