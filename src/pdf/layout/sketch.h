// The sketch of a bar's shape as a bending schedule shows it: the bar as
// lines, arcs and parabolas, a hook at each end that has one, and every
// dimension labelled, all laid out inside one cell. Only the geometry is
// here; drawing it onto a surface is the renderer's part.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pdf/layout/geometry.h"

namespace takeoff::pdf {

// What a sketch is drawn from: the bar type, its dimensions in inches and
// the text of every label. A type of 0 is a bar of given length.
struct SketchInput {
  int type = 0;
  std::array<double, 8> dim{};  // D1 to D8, inches
  std::array<std::string, 8> dimText;
  bool hook1 = false;  // a hook drawn at the first end...
  bool hook2 = false;  // ...and at the second
  std::string hook1Text, hook2Text;
  // The hooks' extensions as the pass worked them out, inches; 0 draws a
  // hook schematic, at the size of one that cannot be drawn to scale.
  double hook1Length = 0, hook2Length = 0;
  double N = 0;  // a count; a second angle for type 18; flat turns for type 45
  std::string nText;
  double angle = 0;  // degrees
  std::string angleText;
  double length = 0;  // the whole bar, inches (a bar of given length)
  std::string lengthText;
};

// How labels are set: DejaVu Sans Mono at `size` points. The box of a label
// is its advance by the ink of the characters labels use (capitals, digits,
// foot and inch marks, the degree sign).
struct LabelFont {
  double size = 7;
  static constexpr double kAdvance = 1233.0 / 2048;  // of the em, every glyph
  static constexpr double kAscent = 0.77;            // ink above the baseline, of the em
  static constexpr double kDescent = 0.14;           // ink below it
  double width(std::size_t chars) const { return static_cast<double>(chars) * kAdvance * size; }
  double height() const { return (kAscent + kDescent) * size; }
};

// One stroke: a start point and cubic Bezier pieces (a straight piece has
// its control points on the line).
struct Cubic {
  Point c1, c2, to;
};
struct Stroke {
  Point from;
  std::vector<Cubic> pieces;
  bool helper = false;  // a thin dashed dimension line, not the bar
  int hookAt = 0;       // 1 or 2: the hook at that end of the bar
};

// What a label names: a length or a radius one part of the drawing (a leg,
// a dimension line, an arc, a hook), an angle the bend between two legs, a
// note (a count, flat turns) nothing of its own.
enum class Names { Part, Angle, Note };

struct Label {
  std::string text;
  Point baseline;  // where the text starts
  Box box;         // its ink, as LabelFont measures it
  // Underlined, as drawings mark a dimension that is not to scale: its
  // length is drawn longer (or a hook larger) than in proportion, so that
  // it can be seen.
  bool notToScale = false;
  Names names = Names::Note;
  int part = -1;  // Names::Part: the part of Sketch::parts it names
  // Names::Angle: the legs' lines meet at `vertex`, and the angle lies
  // between the directions `leg1` and `leg2` from it (unit vectors, less
  // than a half turn apart); `bend` lists the parts of the bend, nearest to
  // the label of all the bar: first the one along leg1, last the one along
  // leg2, between them the arc (or the leg before an inclined one).
  Point vertex, leg1, leg2;
  std::vector<int> bend;
};

// The underline of a label not to scale, inside its box, in the descent.
inline constexpr double kUnderlineDrop = 0.9;  // below the baseline, points
inline constexpr double kUnderlineWidth = 0.4;

struct Sketch {
  std::vector<Stroke> strokes;
  std::vector<Label> labels;
  // The drawing piece by piece, each leg, arc, parabola, dimension line and
  // hook on its own, as the labels name them.
  std::vector<Polyline> parts;
  std::vector<bool> barParts;  // true for a part of the bar or a hook
  double barWidth = 1.2;       // the bar's line, points
  double helperWidth = 0.4;    // dimension lines
  bool fits = true;            // every label found a place clear of the rest
  int strays = 0;              // labels that found one only well away from what they label
  Box bounds() const;          // ink of everything drawn, line widths included
  void shift(Point d);
};

// True when the piece from `from` is a straight line.
bool straightPiece(Point from, const Cubic& q);

// The points a stroke passes through, close enough for overlap tests.
Polyline flatten(const Stroke& s);
// The exact box of a stroke's centre line.
Box strokeBounds(const Stroke& s);

// Lays out the sketch of `in` inside `cell`, as large as it fits with its
// labels, and centres it there. A tidy sketch fits only with every label
// by what it labels.
Sketch layOutSketch(const SketchInput& in, const Box& cell, const LabelFont& font,
                    bool tidy = false);

// The bar types with a drawing of their own; every other number is drawn
// as a straight bar.
constexpr bool hasShape(int type) { return type >= 1 && type <= 59; }

}  // namespace takeoff::pdf
