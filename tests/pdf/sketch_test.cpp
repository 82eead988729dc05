// The sketches of the bending schedule: every bar type drawn for a card of
// the fixture deck of bar types or of the bridge example, inside its cell,
// labels clear of each other and of the drawing, every dimension of the
// formula labelled, hooks at the ends that have them; and the schedule's
// rows on its pages.

#include "pdf/layout/sketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bars/bar_card.h"
#include "bars/bar_types.h"
#include "driver/run.h"
#include "pdf/layout/feet_inches.h"
#include "pdf/layout/schedule.h"
#include "pdf/layout/schedule_pages.h"
#include "pdf/layout/sketch_input.h"
#include "records/clock/clock.h"
#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using pdf::Box;
using pdf::Labels;
using pdf::Sketch;
using pdf::SketchInput;

const fs::path kSource(TAKEOFF_SOURCE_DIR);
const fs::path kTypesDeck = kSource / "tests" / "decks" / "pdf" / "bar-types.deck";
const fs::path kBridge = kSource / "examples" / "bridge.deck";
const fs::path kFuzzSeed = kSource / "fuzz" / "seeds" / "every_bar_type.deck";

struct Card {
  std::string where;
  bars::BarRecord bar;
};

// The bar cards of a deck that measure without error.
std::vector<Card> barCards(const fs::path& deck) {
  std::ifstream in(deck);
  std::vector<Card> cards;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    line.resize(80, ' ');
    if (line[0] != ' ' && line[0] != '0' && line[0] != 'S') continue;
    Card c{pdf::cat({deck.filename().string(), ":", std::to_string(n)}), {}};
    if (bars::measureBarCard(line, c.bar).passed()) cards.push_back(c);
  }
  return cards;
}

std::vector<Card> everyCard() {
  std::vector<Card> cards = barCards(kTypesDeck);
  for (const fs::path& deck : {kBridge, kFuzzSeed})
    for (const Card& c : barCards(deck)) cards.push_back(c);
  return cards;
}

bool givenLength(const bars::BarRecord& b) { return b.GIVFT + b.GIVIN > 0; }

TEST(Sketches, EveryBarTypeHasACardToBeDrawnFor) {
  std::set<int> types;
  for (const Card& c : barCards(kTypesDeck))
    if (!givenLength(c.bar) || c.bar.ITYPE == 1 || c.bar.ITYPE == 12) types.insert(c.bar.ITYPE);
  for (int t = 1; t <= 59; ++t) EXPECT_TRUE(types.contains(t)) << "no card of bar type " << t;
}

// The dimensions a type's formula measures by, D1 to D8.
std::vector<int> dimensionsOf(int type) {
  std::vector<int> dims;
  const std::string formula(bars::barType(type).formula);
  for (int d = 1; d <= 8; ++d)
    if (formula.find(std::string("D").append(std::to_string(d))) != std::string::npos)
      dims.push_back(d);
  return dims;
}

std::multiset<std::string> labelTexts(const Sketch& sk) {
  std::multiset<std::string> texts;
  for (const pdf::Label& l : sk.labels) {
    // A radius is labelled with its R.
    texts.insert(l.text.rfind("R ", 0) == 0 ? l.text.substr(2) : l.text);
  }
  return texts;
}

// True when every corner of `b` lies between the rays from `v` along d1
// and d2 (less than a half turn apart).
bool betweenRays(const Box& b, pdf::Point v, pdf::Point d1, pdf::Point d2) {
  const double turn = pdf::cross(d1, d2) >= 0 ? 1 : -1;
  for (const pdf::Point c : {pdf::Point{b.x0, b.y0}, pdf::Point{b.x1, b.y0}, pdf::Point{b.x1, b.y1},
                             pdf::Point{b.x0, b.y1}})
    if (turn * pdf::cross(d1, c - v) < -1e-9 || turn * pdf::cross(c - v, d2) < -1e-9) return false;
  return true;
}

// The distance from the box to the nearest part of the drawing other than
// those listed.
double nearestOther(const Sketch& sk, const Box& box, const std::vector<int>& but, bool barOnly) {
  double d = std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < sk.parts.size(); ++j) {
    if (std::find(but.begin(), but.end(), static_cast<int>(j)) != but.end()) continue;
    if (barOnly && !sk.barParts[j]) continue;
    d = std::min(d, pdf::polylineDistance(sk.parts[j], box));
  }
  return d;
}

// The parts are what is drawn, each on a stroke; a label of a length, a
// radius or a hook stands nearer to the part it names than to any other, so
// it is read as naming it; an angle's label stands inside its angle, between
// the two legs, nearer to the bend than to any other part of the bar.
void expectLabelsByWhatTheyName(const Sketch& sk) {
  ASSERT_EQ(sk.parts.size(), sk.barParts.size());
  std::vector<pdf::Polyline> strokes;
  for (const pdf::Stroke& s : sk.strokes) strokes.push_back(pdf::flatten(s));
  for (std::size_t j = 0; j < sk.parts.size(); ++j)
    for (const pdf::Point& p : sk.parts[j]) {
      double d = std::numeric_limits<double>::infinity();
      for (const pdf::Polyline& line : strokes)
        d = std::min(d, pdf::polylineDistance(line, Box::around(p, 0, 0)));
      ASSERT_LT(d, 0.3) << "part " << j << " is not drawn";
    }
  for (const pdf::Label& l : sk.labels) {
    if (l.names == pdf::Names::Part) {
      ASSERT_GE(l.part, 0) << l.text;
      ASSERT_LT(static_cast<std::size_t>(l.part), sk.parts.size()) << l.text;
      const double named = pdf::polylineDistance(sk.parts[static_cast<std::size_t>(l.part)], l.box);
      EXPECT_LE(named, nearestOther(sk, l.box, {l.part}, false) + 1e-6)
          << l.text << " stands nearer another part than its own";
    } else if (l.names == pdf::Names::Angle) {
      EXPECT_TRUE(betweenRays(l.box, l.vertex, l.leg1, l.leg2)) << l.text << " outside its angle";
      ASSERT_FALSE(l.bend.empty());
      double bend = std::numeric_limits<double>::infinity();
      for (int k : l.bend)
        if (k >= 0)
          bend =
              std::min(bend, pdf::polylineDistance(sk.parts[static_cast<std::size_t>(k)], l.box));
      EXPECT_LE(bend, nearestOther(sk, l.box, l.bend, true) + 1e-6)
          << l.text << " away from its bend";
    }
  }
}

// What every sketch must be, whatever it draws.
void expectSound(const Sketch& sk, const Box& cell, const SketchInput& in) {
  EXPECT_TRUE(sk.fits);
  EXPECT_TRUE(cell.contains(sk.bounds()))
      << "drawn over " << sk.bounds().x0 << "," << sk.bounds().y0 << " to " << sk.bounds().x1 << ","
      << sk.bounds().y1;
  for (std::size_t i = 0; i < sk.labels.size(); ++i) {
    const pdf::Label& l = sk.labels[i];
    EXPECT_TRUE(cell.contains(l.box)) << l.text;
    for (std::size_t j = i + 1; j < sk.labels.size(); ++j)
      EXPECT_FALSE(l.box.overlaps(sk.labels[j].box)) << l.text << " over " << sk.labels[j].text;
    for (const pdf::Stroke& s : sk.strokes) {
      const double half = (s.helper ? sk.helperWidth : sk.barWidth) / 2;
      EXPECT_FALSE(pdf::polylineCrosses(pdf::flatten(s), l.box.grown(half))) << l.text;
    }
  }
  expectLabelsByWhatTheyName(sk);
  // The bar's ends, and a hook at each end that has one, starting there.
  const pdf::Stroke* first = nullptr;
  const pdf::Stroke* last = nullptr;
  int hooks[3] = {0, 0, 0};
  for (const pdf::Stroke& s : sk.strokes) {
    if (s.hookAt != 0) {
      ++hooks[s.hookAt];
      continue;
    }
    if (s.helper) continue;
    if (first == nullptr) first = &s;
    last = &s;
  }
  EXPECT_EQ(hooks[1], in.hook1 ? 1 : 0);
  EXPECT_EQ(hooks[2], in.hook2 ? 1 : 0);
  for (const pdf::Stroke& s : sk.strokes) {
    if (s.hookAt == 0) continue;
    ASSERT_NE(first, nullptr);
    const pdf::Point end = s.hookAt == 1 ? first->from : last->pieces.back().to;
    EXPECT_LT(pdf::norm(s.from - end), 1e-6) << "hook " << s.hookAt << " away from its end";
  }
}

TEST(Sketches, EachIsInsideItsCellWithEveryDimensionLabelled) {
  const Box cell = Box::of(100, 50, 100 + 318, 50 + pdf::kSketchCellMax);
  const pdf::LabelFont font;
  for (const Card& c : everyCard()) {
    for (const Labels mode : {Labels::Values, Labels::Letters}) {
      SCOPED_TRACE(pdf::cat({c.where, " type ", std::to_string(c.bar.ITYPE),
                             mode == Labels::Letters ? " (letters)" : ""}));
      const SketchInput in = pdf::sketchInputOf(c.bar, mode);
      const Sketch sk = pdf::layOutSketch(in, cell, font);
      expectSound(sk, cell, in);
      const std::multiset<std::string> texts = labelTexts(sk);
      if (in.type == 0) {
        EXPECT_EQ(texts.count(in.lengthText), 1u);
        continue;
      }
      // Every dimension the formula measures by, where it is not blank and
      // the bar has it (the N - 2 legs D2 of types 42 and 43 are none for N 2).
      for (int d : dimensionsOf(in.type)) {
        if (d == 2 && (in.type == 42 || in.type == 43) && in.N < 3) continue;
        const std::string& t = in.dimText[static_cast<std::size_t>(d - 1)];
        if (in.dim[static_cast<std::size_t>(d - 1)] != 0) {
          EXPECT_GE(texts.count(t), 1u) << "D" << d << " " << t;
        }
      }
      if (in.hook1) {
        EXPECT_GE(texts.count(in.hook1Text), 1u);
      }
      if (in.hook2) {
        EXPECT_GE(texts.count(in.hook2Text), 1u);
      }
      if (!in.angleText.empty() && in.angle != 0) {
        EXPECT_GE(texts.count(in.angleText), 1u);
      }
      if (!in.nText.empty()) {
        EXPECT_GE(texts.count(in.nText), 1u);
      }
    }
  }
}

// The bar with every dimension times `k`, in whole inches: a short, a
// typical and a long bar of the same shape.
bars::BarRecord scaled(bars::BarRecord b, double k) {
  auto put = [&](float& inches, float* feet, float* in) {
    inches = static_cast<float>(std::round(inches * k));
    if (feet != nullptr) *feet = std::floor(inches / 12);
    if (in != nullptr) *in = inches - 12 * std::floor(inches / 12);
  };
  for (std::size_t g = 0; g < 6; ++g) {
    put(b.DIM[g], &b.DIMFT[g], &b.DIMIN[g]);
    b.DIMNUM[g] = b.DIMDEN[g] = 0;
  }
  put(b.DIM7, &b.DIM7FT, &b.DIM7IN);
  put(b.DIM8, &b.DIM8FT, &b.DIM8IN);
  put(b.BARLEN, nullptr, nullptr);
  return b;
}

// Every bar type, short, as the deck gives it and long, in the cell of the
// schedule's rows: no label over another, none across a line of the
// drawing, every one inside the cell.
TEST(Sketches, ShortTypicalAndLongBarsOfEveryTypeInTheSchedulesCell) {
  const pdf::LabelFont font;
  // The schedule's sketch column on Letter: from the row's figures to the
  // right margin.
  const double left = pdf::kMargin + 64 * pdf::LabelFont::kAdvance * 8;
  const Box cell = Box::of(left, 50, 612 - pdf::kMargin, 50 + pdf::kSketchCellMax);
  std::set<int> types;
  for (const Card& c : barCards(kTypesDeck)) {
    if (givenLength(c.bar)) continue;
    types.insert(c.bar.ITYPE);
    for (const double k : {0.25, 1.0, 4.0}) {
      SCOPED_TRACE(
          pdf::cat({c.where, " type ", std::to_string(c.bar.ITYPE), " times ", std::to_string(k)}));
      const SketchInput in = pdf::sketchInputOf(scaled(c.bar, k));
      expectSound(pdf::layOutSketch(in, cell, font), cell, in);
    }
  }
  EXPECT_GE(types.size(), 57u);
}

// The length of a drawn part, and the radius of one drawn as an arc.
double lengthOf(const pdf::Polyline& p) {
  double n = 0;
  for (std::size_t i = 1; i < p.size(); ++i) n += pdf::norm(p[i] - p[i - 1]);
  return n;
}
double radiusOf(const pdf::Polyline& p) {
  const pdf::Point a = p.front(), b = p[p.size() / 3], c = p[2 * p.size() / 3];
  return pdf::norm(a - b) * pdf::norm(b - c) * pdf::norm(c - a) /
         (2 * std::fabs(pdf::cross(b - a, c - a)));
}

// A label names the part drawn for its dimension: with the dimension
// letters for labels, the straight part a label Dk names is dimension k
// long at the drawing's scale where Dk is drawn to scale, an arc labelled
// R Dk has radius Dk, and a hook's label names the hook at its end.
TEST(Sketches, EachLabelNamesThePartDrawnForItsDimension) {
  const pdf::LabelFont font;
  const Box cell = Box::of(0, 0, 233, pdf::kSketchCellMax);
  std::size_t checked = 0;
  for (const Card& c : barCards(kTypesDeck)) {
    if (givenLength(c.bar)) continue;
    const SketchInput in = pdf::sketchInputOf(c.bar, Labels::Letters);
    SCOPED_TRACE(pdf::cat({c.where, " type ", std::to_string(in.type)}));
    const Sketch sk = pdf::layOutSketch(in, cell, font);
    // The scale: points an inch, from the labelled part that is longest.
    double scale = 0;
    double longest = 0;
    for (const pdf::Label& l : sk.labels) {
      if (l.names != pdf::Names::Part || l.text.size() != 2 || l.text[0] != 'D') continue;
      const double inches = in.dim[static_cast<std::size_t>(l.text[1] - '1')];
      const pdf::Polyline& part = sk.parts[static_cast<std::size_t>(l.part)];
      if (part.size() == 2 && inches > longest) {
        longest = inches;
        scale = lengthOf(part) / inches;
      }
    }
    for (const pdf::Label& l : sk.labels) {
      if (l.names != pdf::Names::Part) continue;
      const pdf::Polyline& part = sk.parts[static_cast<std::size_t>(l.part)];
      if (l.text == "H1" || l.text == "H2") {
        const int end = l.text[1] - '0';
        const auto hook = std::find_if(sk.strokes.begin(), sk.strokes.end(),
                                       [&](const pdf::Stroke& s) { return s.hookAt == end; });
        ASSERT_NE(hook, sk.strokes.end()) << l.text;
        EXPECT_LT(pdf::norm(part.front() - hook->from), 1e-9) << l.text << " names another part";
        ++checked;
        continue;
      }
      const bool radius = l.text.rfind("R D", 0) == 0;
      const std::string d = radius ? l.text.substr(2) : l.text;
      ASSERT_EQ(d.size(), 2u) << l.text;
      const double inches = in.dim[static_cast<std::size_t>(d[1] - '1')];
      if (l.notToScale) continue;
      if (radius) {
        EXPECT_NEAR(radiusOf(part), inches * scale, 0.01 * inches * scale) << l.text;
      } else {
        ASSERT_EQ(part.size(), 2u) << l.text << " names no straight part";
        EXPECT_NEAR(lengthOf(part), inches * scale, 0.01 * inches * scale) << l.text;
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 150u);
}

// Every angle inside its bend: between the two legs whose angle it is,
// nearest to the bend, for bends of every angle a bar is made with and for
// short, typical and long legs.
TEST(Sketches, AnAngleIsLabelledInsideItsBend) {
  const pdf::LabelFont font;
  const double left = pdf::kMargin + 64 * pdf::LabelFont::kAdvance * 8;
  const Box cell = Box::of(left, 50, 612 - pdf::kMargin, 50 + pdf::kSketchCellMax);
  std::size_t angles = 0;
  for (const Card& c : barCards(kTypesDeck)) {
    const int type = c.bar.ITYPE;
    const bool slope = type == 42 || type == 44;
    if (givenLength(c.bar) || !(slope || type == 11 || type == 17 || type == 18)) continue;
    const std::vector<float> range = slope ? std::vector<float>{5, 15, 30, 45, 60, 75, 89}
                                           : std::vector<float>{5, 20, 45, 60, 90, 120, 150, 175};
    for (const float degrees : range)
      for (const double k : {0.25, 1.0, 4.0}) {
        bars::BarRecord bar = scaled(c.bar, k);
        bar.ANGLE = degrees;
        if (type == 18) bar.N = 180 - degrees;
        const SketchInput in = pdf::sketchInputOf(bar);
        SCOPED_TRACE(pdf::cat({c.where, " type ", std::to_string(type), " at ", in.angleText,
                               " times ", std::to_string(k)}));
        const Sketch sk = pdf::layOutSketch(in, cell, font);
        expectSound(sk, cell, in);
        std::vector<std::string> seen;
        for (const pdf::Label& l : sk.labels) {
          if (l.names != pdf::Names::Angle) continue;
          seen.push_back(l.text);
          ++angles;
          // The rays are the legs': each leg of the bend lies along its ray
          // from the vertex, and the angle between them is the bar's, or
          // for a slope steeper than three to one or shallower than 50
          // degrees the nearest of those, marked as not to scale.
          for (const auto& [part, ray] :
               {std::pair{l.bend.front(), l.leg1}, std::pair{l.bend.back(), l.leg2}}) {
            ASSERT_GE(part, 0);
            for (const pdf::Point& p : sk.parts[static_cast<std::size_t>(part)]) {
              EXPECT_NEAR(pdf::cross(ray, p - l.vertex), 0, 0.05) << l.text;
              EXPECT_GT(pdf::dot(ray, p - l.vertex), -0.05) << l.text;
            }
          }
          const double drawn = std::acos(std::clamp(pdf::dot(l.leg1, l.leg2), -1.0, 1.0)) * 180 /
                               3.14159265358979323846;
          const double meant = l.text == in.nText ? in.N : in.angle;
          const double steepest = std::atan(3.0) * 180 / 3.14159265358979323846;
          const double shown = slope ? std::clamp(meant, 50.0, steepest) : meant;
          EXPECT_NEAR(drawn, shown, 1e-3) << l.text;
          EXPECT_EQ(l.notToScale, std::fabs(shown - meant) > 1e-3) << l.text;
        }
        std::vector<std::string> wanted{in.angleText};
        if (type == 18) wanted.push_back(in.nText);
        EXPECT_EQ(seen, wanted);
      }
  }
  // Types 11 and 17 eight angles, 18 eight of each of its two, 42 and 44
  // seven slopes, each at three sizes.
  EXPECT_EQ(angles, (2 * 8 + 2 * 8 + 2 * 7) * 3u);
}

// A hook is drawn to scale where that can be read: its bend and tail are
// as long as the extension the pass worked out, at the scale of the bar;
// a hook too small for that is drawn at the smallest size that reads as
// a hook, and its label underlined as not to scale.
TEST(Sketches, HooksToScaleWhereTheyCanBeRead) {
  const pdf::LabelFont font;
  const Box cell = Box::of(0, 0, 233, pdf::kSketchCellMax);
  struct Case {
    const char* card;  // a type 10 bar, hooks of style 1 and 3 on a number 8 bar
    bool toScale;
  };
  for (const Case& c : {Case{"  8H01        2      1013 2 0", true},
                        Case{"  8H01        2      101340 0", false}}) {
    bars::BarRecord bar;
    const std::string card(c.card);
    ASSERT_TRUE(bars::measureBarCard(card + std::string(80 - card.size(), ' '), bar).passed());
    // As the table of hook styles gives them for size 8: 11 and 16 inches.
    ASSERT_EQ(bar.HKEXT1, 11);
    ASSERT_EQ(bar.HKEXT2, 16);
    const SketchInput in = pdf::sketchInputOf(bar);
    SCOPED_TRACE(in.dimText[0]);
    const Sketch sk = pdf::layOutSketch(in, cell, font);
    expectSound(sk, cell, in);
    const pdf::Stroke& leg = sk.strokes.front();
    const double scale = pdf::norm(leg.pieces.back().to - leg.from) / in.dim[0];
    for (const pdf::Stroke& s : sk.strokes) {
      if (s.hookAt == 0) continue;
      const double extension = s.hookAt == 1 ? bar.HKEXT1 : bar.HKEXT2;
      const double drawn = lengthOf(pdf::flatten(s));
      if (c.toScale) {
        EXPECT_NEAR(drawn, extension * scale, 0.01 * extension * scale) << "hook " << s.hookAt;
      } else {
        EXPECT_GT(drawn, 1.5 * extension * scale) << "hook " << s.hookAt;
      }
    }
    int hookLabels = 0;
    for (const pdf::Label& l : sk.labels)
      if (l.text == in.hook1Text || l.text == in.hook2Text) {
        ++hookLabels;
        EXPECT_EQ(l.notToScale, !c.toScale) << l.text;
      }
    EXPECT_EQ(hookLabels, 2);
  }
}

// The sketch of a type with one set of dimensions for all, as the guide
// draws it.
Sketch canonicalSketch(int type) {
  bars::BarRecord b;
  b.ITYPE = type;
  b.ISIZE = 5;
  b.IHK1 = b.IHK2 = 1;
  b.DIM = {60, 36, 48, 24, 30, 40};
  b.DIM7 = 20;
  b.DIM8 = 16;
  b.N = 3;
  b.ANGLE = 60;
  b.BARLEN = 300;
  return pdf::layOutSketch(pdf::sketchInputOf(b, Labels::Letters), Box::of(0, 0, 318, 92),
                           pdf::LabelFont{});
}

bool sameDrawing(const Sketch& a, const Sketch& b) {
  if (a.strokes.size() != b.strokes.size() || a.labels.size() != b.labels.size()) return false;
  auto near = [](pdf::Point p, pdf::Point q) { return pdf::norm(p - q) < 1e-6; };
  for (std::size_t k = 0; k < a.strokes.size(); ++k) {
    const pdf::Stroke& s = a.strokes[k];
    const pdf::Stroke& t = b.strokes[k];
    if (s.pieces.size() != t.pieces.size() || !near(s.from, t.from)) return false;
    for (std::size_t i = 0; i < s.pieces.size(); ++i)
      if (!near(s.pieces[i].to, t.pieces[i].to) || !near(s.pieces[i].c1, t.pieces[i].c1))
        return false;
  }
  for (std::size_t k = 0; k < a.labels.size(); ++k)
    if (a.labels[k].text != b.labels[k].text || !near(a.labels[k].baseline, b.labels[k].baseline))
      return false;
  return true;
}

// Where two types are drawn alike, the guide's table says so beside the
// later one ("drawn as type 3"), and it says so of no other.
TEST(Sketches, TypesDrawnAlikeAreSaidToBeInTheGuide) {
  const std::string guide = testing::readFile(kSource / "docs" / "deck-format.md");
  for (int t = 2; t <= 59; ++t) {
    if (t == 12) continue;  // given by its length, as type 1
    int alike = 0;
    for (int u = 2; u < t && alike == 0; ++u)
      if (u != 12 && sameDrawing(canonicalSketch(u), canonicalSketch(t))) alike = u;
    // The row of the bar-type table, the one with the type's sketch.
    const std::size_t sketch = guide.find("alt=\"bar type " + std::to_string(t) + "\"");
    ASSERT_NE(sketch, std::string::npos) << t;
    const std::size_t row = guide.rfind('\n', sketch) + 1;
    const std::string line = guide.substr(row, guide.find('\n', sketch) - row);
    ASSERT_EQ(line.rfind("| " + std::to_string(t) + " |", 0), 0u) << line;
    const std::string said = "drawn as type " + std::to_string(alike);
    if (alike != 0)
      EXPECT_NE(line.find(said), std::string::npos) << "type " << t << ": " << said;
    else
      EXPECT_EQ(line.find("drawn as type"), std::string::npos) << "type " << t;
  }
}

// A leg drawn longer than in proportion, so that it can be seen, has its
// label underlined, as drawings mark a dimension not to scale; a leg drawn
// to scale has not.
TEST(Sketches, ALegNotToScaleSaysSo) {
  struct Case {
    float d1, d2;
    bool d1Marked, d2Marked;
  };
  // Below a quarter of the longest leg a length is drawn longer.
  for (const Case& c : {Case{480, 6, false, true}, Case{48, 36, false, false},
                        Case{48, 12, false, false}, Case{48, 11, false, true}}) {
    bars::BarRecord b;
    b.ITYPE = 3;
    b.ISIZE = 5;
    b.DIM = {c.d1, c.d2, 0, 0, 0, 0};
    b.BARLEN = c.d1 + c.d2;
    const SketchInput in = pdf::sketchInputOf(scaled(b, 1));  // feet and inches of each
    const Sketch sk = pdf::layOutSketch(in, Box::of(0, 0, 233, 60), pdf::LabelFont{});
    SCOPED_TRACE(in.dimText[0] + " and " + in.dimText[1]);
    ASSERT_EQ(sk.labels.size(), 2u);
    for (const pdf::Label& l : sk.labels) {
      const bool first = l.text == in.dimText[0];
      EXPECT_EQ(l.notToScale, first ? c.d1Marked : c.d2Marked) << l.text;
      // The underline stays inside the label's own box.
      EXPECT_LT(l.baseline.y + pdf::kUnderlineDrop, l.box.y1);
    }
  }
}

TEST(Sketches, OneFlatTurnIsOne) {
  bars::BarRecord spiral;
  spiral.ITYPE = 45;
  spiral.ISIZE = 4;
  spiral.DIM = {240, 6, 24, 0, 0, 0};
  spiral.BARLEN = 3099;
  for (const auto& [n, text] : {std::pair{1.0f, "1 FLAT TURN"}, std::pair{2.0f, "2 FLAT TURNS"},
                                std::pair{0.0f, "0 FLAT TURNS"}}) {
    spiral.N = n;
    EXPECT_EQ(pdf::sketchInputOf(spiral).nText, text);
  }
}

TEST(Sketches, HooksFollowTheirHookStyles) {
  // Type 10 with styles 1 and 6 on a number 5 bar: a 7-inch hook at the
  // first end only (style 6 adds nothing and is not drawn).
  bars::BarRecord bar;
  const std::string card = "  5H01        2      101620 0";
  ASSERT_TRUE(bars::measureBarCard(card + std::string(80 - card.size(), ' '), bar).passed());
  const SketchInput in = pdf::sketchInputOf(bar);
  EXPECT_TRUE(in.hook1);
  EXPECT_FALSE(in.hook2);
  EXPECT_EQ(in.hook1Text, "0'-7\"");
  // The guide draws every hook the type reads.
  EXPECT_TRUE(pdf::sketchInputOf(bar, Labels::Letters).hook2);
}

TEST(Sketches, ABarOfGivenLengthIsAStraightLineWhateverItsTypeColumns) {
  bars::BarRecord bar;
  const std::string card = "  5G01 10 3   4      161120 0";
  ASSERT_TRUE(bars::measureBarCard(card + std::string(80 - card.size(), ' '), bar).passed());
  const SketchInput in = pdf::sketchInputOf(bar);
  EXPECT_EQ(in.type, 0);
  EXPECT_EQ(in.lengthText, "10'-3\"");
  const Sketch sk = pdf::layOutSketch(in, Box::of(0, 0, 300, 60), pdf::LabelFont{});
  ASSERT_EQ(sk.strokes.size(), 1u);
  EXPECT_EQ(sk.strokes[0].pieces.size(), 1u);
  EXPECT_EQ(sk.labels.size(), 1u);
}

TEST(FeetAndInches, AsASchedulesWritesThem) {
  struct Case {
    long ft, in, num, den;
    const char* text;
  };
  const Case cases[] = {
      {5, 6, 1, 2, "5'-6 1/2\""}, {0, 11, 9, 1, "1'-8\""},    {0, 0, 0, 0, "0'-0\""},
      {1, 0, 3, 3, "1'-1\""},     {2, 3, 6, 8, "2'-3 3/4\""}, {0, 11, 1, 1, "1'-0\""},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf::feetInches(c.ft, c.in, c.num, c.den), c.text);
  EXPECT_EQ(pdf::feetInches(4.5), "0'-4 1/2\"");
  EXPECT_EQ(pdf::feetInches(129.0), "10'-9\"");
  EXPECT_EQ(pdf::feetInches(-10.0), "-0'-10\"");
  EXPECT_EQ(pdf::feetInches(12.0 * 10.33), "10'-3 15/16\"");
  EXPECT_EQ(pdf::degrees(60), "60\u00b0");
  EXPECT_EQ(pdf::degrees(22.5), "22.5\u00b0");
  EXPECT_EQ(pdf::glyphCount("60\u00b0"), 3u);
}

TEST(FeetAndInches, ALongNameKeepsItsEnd) {
  const struct {
    const char* text;
    std::size_t glyphs;
    const char* kept;
  } cases[] = {
      {"a/b.deck", 8, "a/b.deck"},
      {"folder/b.deck", 9, "...b.deck"},
      {"d\u00e9p\u00f4t/\u00e9t\u00e9.deck", 11, "...\u00e9t\u00e9.deck"},
      {"abcdef", 2, ".."},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf::keepEnd(c.text, c.glyphs), c.kept) << c.text;
}

records::FixedClock exampleClock() {
  return records::FixedClock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
}

pdf::ScheduleBook bookOf(const fs::path& deck) {
  pdf::ScheduleBook book;
  records::FixedClock clock = exampleClock();
  const driver::MemoryRun run = driver::runDeckInMemory(testing::readFile(deck), clock, {&book});
  EXPECT_EQ(run.outcome.status, 0);
  return book;
}

std::string mark(const pdf::ScheduleRow& r) { return std::string(r.MARK.data(), 3); }

TEST(Schedule, EveryBarOfTheBridgeUnderItsUnitARecallWithTheShapeItRecalls) {
  const pdf::ScheduleBook book = bookOf(kBridge);
  const std::vector<pdf::ScheduleProblem> problems = book.problemList();
  ASSERT_EQ(problems.size(), 3u);
  const pdf::ScheduleProblem& p = problems[0];
  EXPECT_EQ(p.PROBNO.view(), "P101");
  EXPECT_FALSE(p.marked);
  EXPECT_TRUE(p.totalled);
  EXPECT_EQ(p.GRDWT, 6812);
  const std::vector<pdf::ScheduleUnit> units = book.unitsOf(p);
  ASSERT_EQ(units.size(), 3u);
  std::vector<std::vector<std::string>> marks;
  for (const pdf::ScheduleUnit& u : units) {
    marks.emplace_back();
    for (const pdf::ScheduleRow& r : book.rowsOf(u))
      marks.back().push_back(r.kind == reports::CardKind::Lump ? "LUMP" : mark(r));
  }
  EXPECT_EQ(marks, (std::vector<std::vector<std::string>>{{"F01", "F02", "F03", "F04"},
                                                          {"F01", "F05"},
                                                          {"C01", "C02", "C03", "C04", "LUMP"}}));
  EXPECT_EQ(units[0].UNITLB, 1485);
  // The recalled F01 has the stored F01's shape: 24 feet 6 inches, given.
  const pdf::ScheduleRow recall = book.rowsOf(units[1])[0];
  EXPECT_EQ(recall.kind, reports::CardKind::Recall);
  ASSERT_TRUE(recall.hasShape);
  EXPECT_EQ(recall.shape.GIVFT, 24);
  EXPECT_EQ(recall.NUMBAR, 14);
  const pdf::ScheduleRow vary = book.rowsOf(units[2])[3];
  EXPECT_EQ(vary.kind, reports::CardKind::Vary);
  EXPECT_FALSE(vary.hasShape);
}

TEST(Schedule, AProblemWithCardErrorsIsMarkedAndARefusedCountIsLeftOff) {
  const pdf::ScheduleBook book = bookOf(kSource / "examples" / "errors.deck");
  const std::vector<pdf::ScheduleProblem> problems = book.problemList();
  ASSERT_GE(problems.size(), 2u);
  EXPECT_FALSE(problems[0].marked);
  const pdf::ScheduleProblem& p = problems[1];
  EXPECT_TRUE(p.marked);
  const std::vector<pdf::ScheduleUnit> units = book.unitsOf(p);
  ASSERT_FALSE(units.empty());
  std::vector<std::string> marks, counted;
  for (const pdf::ScheduleRow& r : book.rowsOf(units[0])) {
    if (r.listed) marks.push_back(mark(r));
    counted.push_back(mark(r));
  }
  // E14's count is blank: its weight (none) is added, its card refused, so
  // it counts in the totals and is not listed.
  EXPECT_EQ(marks, (std::vector<std::string>{"E00"}));
  EXPECT_EQ(counted, (std::vector<std::string>{"E00", "E14"}));
}

TEST(Schedule, PagesHoldTheirRowsAndEachSketchItsCell) {
  const pdf::PageSize size;
  const Box body = Box::of(pdf::kMargin, pdf::kMargin, size.width - pdf::kMargin,
                           size.height - pdf::kFooterBand);
  std::size_t sketches = 0;
  std::size_t rows = 0;
  for (const fs::path& deck : {kBridge, kTypesDeck, kFuzzSeed}) {
    SCOPED_TRACE(deck.string());
    const pdf::ScheduleBook book = bookOf(deck);
    const std::vector<pdf::SchedulePage> pages = pdf::laySchedule(book, size);
    ASSERT_GE(pages.size(), book.problems().size());
    for (const pdf::SchedulePage& page : pages) {
      // The whole deck's summary, last where there is more than one
      // problem, belongs to no problem.
      if (&page != &pages.back() || book.problems().size() == 1) {
        EXPECT_GT(page.problem, 0);
      }
      for (const pdf::TextRun& t : page.texts) {
        const double w =
            static_cast<double>(pdf::glyphCount(t.text)) * pdf::LabelFont::kAdvance * t.size;
        EXPECT_TRUE(body.contains(
            Box::of(t.baseline.x, t.baseline.y - t.size * 0.77, t.baseline.x + w, t.baseline.y)))
            << t.text;
      }
      for (std::size_t i = 0; i < page.sketches.size(); ++i) {
        const pdf::SketchCell& c = page.sketches[i];
        EXPECT_TRUE(body.contains(c.cell));
        EXPECT_TRUE(c.cell.contains(c.sketch.bounds()));
        EXPECT_TRUE(c.sketch.fits);
        for (std::size_t j = i + 1; j < page.sketches.size(); ++j)
          EXPECT_FALSE(c.cell.overlaps(page.sketches[j].cell));
      }
      sketches += page.sketches.size();
    }
    // A sketch for every bar, recall and vary bar row.
    for (const pdf::ScheduleProblem& p : book.problemList())
      for (const pdf::ScheduleUnit& u : book.unitsOf(p))
        for (const pdf::ScheduleRow& r : book.rowsOf(u))
          if (r.kind != reports::CardKind::Lump && r.listed) ++rows;
  }
  // 17 in the bridge, 59 types.
  EXPECT_EQ(sketches, rows);
  EXPECT_GE(rows, 59u + 17u);
}

// The texts of the pages, one string a page, each run on a line.
std::vector<std::string> pageTexts(const std::vector<pdf::SchedulePage>& pages) {
  std::vector<std::string> out;
  for (const pdf::SchedulePage& page : pages) {
    std::string t;
    for (const pdf::TextRun& r : page.texts) t.append(r.text).append("\n");
    out.push_back(t);
  }
  return out;
}

bool hasLine(const std::string& page, const std::string& pattern) {
  return std::regex_search(page, std::regex("(^|\n)" + pattern + "(\n|$)"));
}

// What the shop makes: each row for one piece and for all the unit's units,
// a total under each unit that adds up to the grand total, and a unit that
// goes on over a page says so at the top of the next, under the column
// headings.
TEST(Schedule, TotalsForTheShopAndAContinuedUnit) {
  // 45 bars of type 2 in a unit of 2: 10 + 2 + 10 feet of #5, 22 ft at
  // 1.043 lb/ft, 22.946 lb a bar; five to a card, 114.73 lb a card for one
  // piece and 229.46 for both. Nine cards: 1032.57 lb a piece, 1033 on the
  // unit line, 2066 for both units.
  std::vector<std::string> cards = {"*B06P0010500LONG WALL", "UWALL             2"};
  for (int k = 1; k <= 9; ++k) {
    char mark[4];
    std::snprintf(mark, sizeof mark, "A%02d", k);
    cards.push_back(testing::card(
        {{3, "5"}, {4, mark}, {15, "5"}, {23, "2"}, {26, "10"}, {32, " 2"}, {38, "10"}}));
  }
  cards.push_back("Z");
  const std::string deck = testing::deck(cards);
  pdf::ScheduleBook book;
  records::FixedClock clock = exampleClock();
  ASSERT_EQ(driver::runDeckInMemory(deck, clock, {&book}).outcome.status, 0);
  // A short page, so that the unit goes on over it.
  const pdf::PageSize size{612, 300};
  const auto texts = pageTexts(pdf::laySchedule(book, size));
  ASSERT_GE(texts.size(), 2u);
  EXPECT_TRUE(hasLine(texts[0], "UNIT WALL, 2 UNITS, 1033 LB EACH")) << texts[0];
  EXPECT_TRUE(hasLine(texts[0], "A01 +5 +5 +10 +22'-0\" +114\\.73 +229\\.46 +2")) << texts[0];
  EXPECT_TRUE(hasLine(texts[1], "UNIT WALL \\(CONTINUED\\), 2 UNITS, 1033 LB EACH")) << texts[1];
  EXPECT_LT(texts[1].find("MARK"), texts[1].find("UNIT WALL (CONTINUED)"));
  std::string all;
  for (const std::string& t : texts) all += t;
  EXPECT_TRUE(hasLine(all, "UNIT TOTAL +45 +90 +1033 +2066")) << all;
  EXPECT_TRUE(hasLine(all, "GRAND TOTAL, LB +2066")) << all;
  // The summary by size: 45 bars of 22 ft, 990 ft, 1980 for both units;
  // the unit line's rounding of 1032.57 to 1033, and twice that.
  EXPECT_TRUE(hasLine(all, "SIZE 5 +45 +90 +990\\.00 +1980\\.00 +1032\\.57 +2065\\.14")) << all;
  EXPECT_TRUE(hasLine(all, "ROUNDING +0\\.43 +0\\.86")) << all;
  EXPECT_TRUE(hasLine(all, "TOTAL +45 +90 +990\\.00 +1980\\.00 +1033 +2066")) << all;
  // One problem: its summary is the deck's, shown once.
  EXPECT_EQ(all.find("WHOLE DECK"), std::string::npos);

  // The schedule alone, or the summaries alone.
  const auto schedule = pageTexts(pdf::laySchedule(book, size, 1, {true, false}));
  for (const std::string& t : schedule) EXPECT_EQ(t.find("SUMMARY BY BAR SIZE"), std::string::npos);
  const auto summary = pageTexts(pdf::laySchedule(book, size, 1, {false, true}));
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_NE(summary[0].find("SUMMARY BY BAR SIZE, PROB. NO. P001"), std::string::npos);
  EXPECT_EQ(summary[0].find("UNIT WALL"), std::string::npos);
}

// The bridge's three problems and the whole deck: each total is the grand
// total as the quantities report prints it, the deck's their sum.
TEST(Schedule, SummariesAddUpToTheReportsGrandTotals) {
  const pdf::ScheduleBook book = bookOf(kBridge);
  const auto texts = pageTexts(pdf::laySchedule(book));
  std::string all;
  for (const std::string& t : texts) all += t;
  // P101: 1485 + 740 + 1551 = 3776 a piece, 2970 + 740 + 3102 = 6812.
  EXPECT_TRUE(hasLine(all, "TOTAL +152 +274 +2618\\.50 +4678\\.00 +3776 +6812")) << all;
  EXPECT_TRUE(hasLine(all, "TOTAL +146 +186 +1850\\.50 +2297\\.83 +2022 +2463")) << all;
  EXPECT_TRUE(hasLine(all, "TOTAL +89 +264 +759\\.92 +2268\\.67 +956 +2862")) << all;
  // The deck: 6812 + 2463 + 2862 = 12137, on a page of its own.
  EXPECT_NE(texts.back().find("SUMMARY BY BAR SIZE, WHOLE DECK"), std::string::npos);
  EXPECT_TRUE(hasLine(texts.back(), "TOTAL +387 +724 +5228\\.92 +9244\\.50 +6754 +12137"))
      << texts.back();
  EXPECT_TRUE(hasLine(all, "LUMP WEIGHT +2 +4 +36\\.40 LB +72\\.80 +145\\.60")) << all;
}

// Letter and A4 pages alike hold the schedule inside their margins.
TEST(Schedule, A4Pages) {
  const pdf::ScheduleBook book = bookOf(kBridge);
  for (const pdf::PageSize size : {pdf::kLetter, pdf::kA4}) {
    const auto pages = pdf::laySchedule(book, size);
    for (const pdf::SchedulePage& page : pages) {
      EXPECT_EQ(page.width, size.width);
      EXPECT_EQ(page.height, size.height);
      for (const pdf::SketchCell& c : page.sketches)
        EXPECT_LE(c.cell.x1, size.width - pdf::kMargin + 1e-9);
    }
  }
}

}  // namespace
}  // namespace takeoff
