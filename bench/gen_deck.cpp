// Writes a takeoff deck of exactly N cards that the first pass accepts whole:
// 50 problems (or P), at most 2000 bar store entries in the run, and every
// other card a vary bar, lump weight, comment, skip, unit or subtotal card.
//
//   gen_deck N [P] > deck.txt
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long kProblems = 50;
constexpr long kBarsPerProblem = 40;  // 50 x 40 = 2000 store entries, the limit

// A card image from (first column, text) pairs, trailing blanks left off.
class Card {
 public:
  Card& at(int column, const std::string& text) {
    if (line_.size() < column - 1 + text.size()) line_.resize(column - 1 + text.size(), ' ');
    line_.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return *this;
  }
  const std::string& line() const { return line_; }

 private:
  std::string line_;
};

// A right-justified number in `width` columns.
std::string num(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, ' ') + s;
}

// A number with leading zeros in `width` columns.
std::string zeros(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// A bar mark: a letter and two digits.
std::string mark(char letter, long n) { return letter + zeros(n % 100, 2); }

class Writer {
 public:
  Writer() { out_.reserve(1 << 20); }
  ~Writer() { flush(); }
  void card(const Card& c) {
    out_ += c.line();
    out_ += '\n';
    ++written_;
    if (out_.size() >= (1u << 20)) flush();
  }
  long written() const { return written_; }

 private:
  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }
  long written_ = 0;
  std::string out_;
};

const int kSizes[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 18};

// The j-th bar card of a problem: stored, recalled and plain bars of several
// bar types, all of them valid.
Card barCard(long j, long& lastStored) {
  const int size = kSizes[j % 11];
  Card c;
  switch (j % 8) {
    case 0:  // stored under its size and mark, given length
      lastStored = j;
      c.at(1, "S")
          .at(2, num(size, 2))
          .at(4, mark('S', j))
          .at(7, num(10 + j % 30, 3))
          .at(10, num(j % 12, 2))
          .at(12, num(1 + j % 20, 4));
      return c;
    case 1: {  // recall of the last stored bar
      const int stored = kSizes[lastStored % 11];
      c.at(1, "R").at(2, num(stored, 2)).at(4, mark('S', lastStored)).at(12, num(2 + j % 5, 4));
      return c;
    }
    case 2:  // type 10: straight with a hook at each end
      c.at(1, " ")
          .at(2, num(size, 2))
          .at(4, mark('A', j))
          .at(12, num(4 + j % 9, 4))
          .at(22, "10")
          .at(24, "12")
          .at(26, num(8 + j % 20, 2));
      return c;
    case 3:  // type 3: two legs, a fraction on the first
      c.at(1, "0")
          .at(2, num(size, 2))
          .at(4, mark('B', j))
          .at(12, num(6, 4))
          .at(22, " 3")
          .at(26, num(5, 2))
          .at(28, num(6, 2))
          .at(30, "12")
          .at(32, num(2, 2));
      return c;
    case 4:  // type 2: three legs
      c.at(2, num(size, 2))
          .at(4, mark('C', j))
          .at(12, num(3, 4))
          .at(22, " 2")
          .at(26, num(1 + j % 9, 2))
          .at(32, num(3, 2))
          .at(34, num(4, 2))
          .at(38, num(2, 2));
      return c;
    case 5:  // type 16: inclined legs, hooks at both ends
      c.at(2, num(size, 2))
          .at(4, mark('D', j))
          .at(12, num(2, 4))
          .at(22, "16")
          .at(24, "33")
          .at(26, num(4, 2))
          .at(32, num(1, 2))
          .at(38, num(1, 2))
          .at(44, num(2, 2))
          .at(50, num(3, 2));
      return c;
    default:  // given length
      c.at(2, num(size, 2))
          .at(4, mark('G', j))
          .at(7, num(5 + j % 40, 3))
          .at(10, num(j % 11, 2))
          .at(12, num(1 + j % 30, 4));
      return c;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc == 2 || argc == 3 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (argc == 3) kProblems = std::max(1L, std::min(50L, std::strtol(argv[2], nullptr, 10)));
  // Each problem needs its identification, unit and end cards.
  if (n < kProblems * 3) {
    std::fprintf(stderr, "usage: gen_deck N [P]   (N >= %ld cards, 1 <= P <= 50 problems)\n",
                 kProblems * 3);
    return 2;
  }
  Writer w;
  for (long p = 0; p < kProblems; ++p) {
    const long budget = n / kProblems + (p < n % kProblems ? 1 : 0);
    const long body = budget - 3;  // between the first unit card and the end card
    const long bars = std::min(kBarsPerProblem, body / 2);

    w.card(Card()
               .at(1, "*B06")
               .at(5, "P" + zeros(p + 1, 3))
               .at(9, "0450")
               .at(13, "BENCHMARK DECK PROBLEM " + std::to_string(p + 1)));
    w.card(
        Card().at(1, "U").at(2, "FOOTING F1").at(19, "2").at(20, "0500").at(24, "NORTH ABUTMENT"));
    long lastStored = -1;
    long barsDone = 0;
    long cycle = 0;
    for (long i = 0; i < body; ++i) {
      // Bars spread evenly through the problem; recalls need a stored bar.
      if (barsDone < bars && (barsDone * body) / bars <= i) {
        w.card(barCard(barsDone, lastStored));  // bar 0 is stored before bar 1 recalls it
        ++barsDone;
        continue;
      }
      // The six other kinds in turn; a subtotal brings the unit card that
      // must follow it.
      const long left = body - i;
      const long k = cycle++;
      switch (k % 6) {
        case 0:
          w.card(Card()
                     .at(1, "V")
                     .at(2, num(kSizes[k % 11], 2))
                     .at(4, mark('V', k))
                     .at(12, num(1 + k % 9, 4))
                     .at(16, num(100 + k % 900, 4) + "50")
                     .at(22, " 3")
                     .at(26, "VA")
                     .at(29, "6")
                     .at(30, "12")
                     .at(33, " 2")
                     .at(35, " 3"));
          break;
        case 1:
          w.card(Card().at(1, "W").at(12, num(1 + k % 4, 4)).at(16, num(k % 500, 3) + ".25"));
          break;
        case 2:
          w.card(Card().at(1, "C").at(2, "BARS IN BOTTOM MAT, CARD " + std::to_string(i)));
          break;
        case 3:
          w.card(Card().at(1, "K").at(3, std::to_string(1 + k % 2)));
          break;
        case 4:
          w.card(Card()
                     .at(1, "U")
                     .at(2, "UNIT " + std::to_string(k % 1000))
                     .at(19, "3")
                     .at(24, "REMARK " + std::to_string(i)));
          break;
        case 5: {
          const bool barNext = barsDone < bars && (barsDone * body) / bars <= i + 1;
          if (left >= 2 && !barNext) {
            w.card(Card().at(1, "T").at(2, "SUBTOTAL " + std::to_string(k % 100)));
            w.card(Card().at(1, "U").at(2, "UNIT AFTER T").at(18, "1.").at(20, "0600"));
            ++i;
          } else {
            w.card(Card().at(1, "C").at(2, "NO ROOM FOR A SUBTOTAL HERE"));
          }
          break;
        }
      }
    }
    w.card(Card().at(1, "Z"));
  }
  if (w.written() != n) {
    std::fprintf(stderr, "gen_deck: wrote %ld cards, not %ld\n", w.written(), n);
    return 1;
  }
  return 0;
}
