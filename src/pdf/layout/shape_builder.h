// The drawing of a bar type as a turtle walks it: legs, bends, arcs,
// inclined legs and parabolas in the bar's own coordinates (inches, y up),
// each dimension asking for its label. Lengths are drawn in proportion
// while they stay within a quarter of the longest; shorter ones are drawn
// longer than they are, so that a 6-inch leg beside a 40-foot one can still
// be seen and labelled.
#pragma once

#include <string>
#include <vector>

#include "pdf/layout/geometry.h"
#include "pdf/layout/sketch.h"

namespace takeoff::pdf {

// A label asked for: its text beside the segment a-b, on the side given
// (+1 to the left going from a to b, -1 to the right, 0 the outer side of
// the bar), at the fraction `t` of the segment if it can stand there.
struct LabelWish {
  std::string text;
  Point a, b;
  int side = 0;
  double t = 0.5;
  bool notToScale = false;  // it labels a length drawn longer than in proportion
  int part = -1;            // the part it names (ShapeBuilder::parts); -1 a note
  // An angle: its vertex, the directions of its legs from there, and the
  // parts of its bend.
  bool angle = false;
  Point vertex{}, leg1{}, leg2{};
  std::vector<int> bend{};
  // Where the angle's label may start out from the vertex: past the arc.
  double clearOfVertex = 0;
};

// A hook at an end (first or second): the side it turns to (+1 left of the
// direction pointing out of the bar, -1 right, 0 toward the bar), the angle
// of its bend and whether its tail reaches into a closed tie.
struct HookWish {
  bool first = true;
  int side = 0;
  double bend = 180;
  std::string text;
  bool intoTie = false;
  double length = 0;  // the extension, inches; 0 when not known
};

class ShapeBuilder {
 public:
  // In the measuring walk every length is taken as it is and only the
  // longest is kept; the drawing walk compresses by it.
  ShapeBuilder(const SketchInput& in, double longest, bool measuring)
      : in_(in), longest_(longest), measuring_(measuring) {}

  const SketchInput& input() const { return in_; }
  double dim(int d) const { return in_.dim[static_cast<std::size_t>(d - 1)]; }
  const std::string& text(int d) const { return in_.dimText[static_cast<std::size_t>(d - 1)]; }

  // A length as drawn.
  double drawn(double raw);
  // True when `raw` is drawn longer than in proportion, to be seen.
  bool notToScale(double raw) const;
  // True when the dimension a label shows is drawn longer than in
  // proportion.
  bool labelNotToScale(const std::string& label) const;

  // The turtle: where it stands and where it heads (degrees, 0 along +x).
  Point at() const { return p_; }
  double heading() const { return heading_; }
  void turn(double degrees) { heading_ += degrees; }
  void setHeading(double degrees) { heading_ = degrees; }

  // A straight leg of dimension d, or of a length with its own label. A
  // leg of no length is not drawn.
  void leg(int d, int side = 0) { legOf(dim(d), labelOf(d, 'L'), side); }
  void legOf(double raw, const std::string& label, int side = 0);
  // The same leg again (a repeated part): drawn, not labelled.
  void repeatLeg(int d) { legOf(dim(d), std::string(), 0); }
  // An inclined leg of offsets: `run` along the heading and `rise` to the
  // left (side +1) or right (-1); the heading is kept. Its offsets are shown
  // as dimension lines.
  void incline(int run, int rise, int side, bool labels = true);
  void inclineOf(double run, double rise, int side, const std::string& runText,
                 const std::string& riseText);
  // A leg at `degrees` from the heading whose run along the heading is
  // dimension `run`; the heading is kept. Labelled, it shows its run and
  // its angle.
  void slopedRun(int run, double degrees, const std::string& angleText, bool label);
  // An arc of radius `raw`, turning through `sweep` degrees (left when
  // positive).
  void arc(double raw, double sweep, const std::string& radiusText);
  // Half parabolas of horizontal run `run` and rise `rise`: from the vertex,
  // where the bar heads as the turtle does, or toward it; `bend` is the way
  // the bar turns (+1 left, -1 right).
  void fromVertex(int run, int rise, int bend, bool labels = true);
  void toVertex(int run, int rise, int bend, bool labels = true);
  void fromVertexOf(double run, double rise, int bend, const std::string& runText,
                    const std::string& riseText);
  void toVertexOf(double run, double rise, int bend, const std::string& runText,
                  const std::string& riseText);
  // Moves without drawing (a gap in a repeated series).
  void jump(double raw);
  // Pieces whose sizes are already as drawn: a line by `delta` in the bar's
  // coordinates, an arc of drawn radius, a smooth curve through points.
  void lineBy(Point delta, const std::string& label = {}, int side = 0);
  void arcOfDrawn(double radius, double sweep, const std::string& radiusText);
  void curveThrough(const std::vector<Point>& points);
  // The angle (degrees) at which a half parabola of this run and rise,
  // as drawn, leaves the heading of its vertex.
  double vertexSlope(double run, double rise);
  // The last arc's middle, along its tangent: where its radius is
  // labelled (outside).
  Point arcMidA, arcMidB;
  // The last bend made by arc(): where it starts and ends, the headings in
  // and out and its part (-1 for a bend of no radius).
  struct Bend {
    Point from, to;
    double in = 0, out = 0;
    int part = -1;
  } lastBend;
  // The angle between the leg before the last bend (part `before`) and the
  // leg after it (part `after`), labelled inside the bend.
  void angleOfBend(const std::string& text, int before, int after);
  // The last part of the bar drawn, -1 before the first.
  int lastBarPart() const { return lastBarPart_; }

  // A dashed dimension line from a to b (bar coordinates) with its label.
  void dimensionLine(Point a, Point b, const std::string& label, int side, bool notToScale = false);
  // A label by a segment of the bar.
  void note(const std::string& label, Point a, Point b, int side, double t = 0.5);
  // A hook at the first end or the last, where the type has one; it is
  // placed at the bar's end and turned by its end's direction.
  void hookAtStart(int side = 0, double bend = 180);
  void hookAtEnd(int side = 0, double bend = 180);
  // The hooks of a closed tie, bent at 135 degrees into it.
  void tieHooks();

  // The label of dimension d in a role (L a leg, R a radius, H a run, V a
  // rise, W a width), or nothing when that label was given already.
  std::string labelOf(int d, char role);
  std::string radiusLabel(int d) { return radiusText(labelOf(d, 'R')); }
  static std::string radiusText(const std::string& t) {
    return t.empty() ? t : std::string("R ").append(t);
  }

  // What the walk made.
  std::vector<Stroke> bar;      // the bar, one stroke per unbroken run
  std::vector<Stroke> helpers;  // dimension lines
  std::vector<LabelWish> labels;
  std::vector<HookWish> hooks;
  // Every leg, arc, parabola and dimension line on its own, as drawn.
  std::vector<Polyline> parts;
  std::vector<bool> barParts;
  double longestSeen = 0;  // the measuring walk's result

 private:
  Stroke& current();
  void lineTo(Point q);
  void arcFrom(double r, double sweep, const std::string& radiusText);
  void see(double raw);
  // What the bar drew since `mark` (its last stroke's piece count then, or
  // the stroke it began) as one part.
  struct Mark {
    Point from;
    std::size_t strokes, pieces;
  };
  Mark mark() const;
  int barPart(const Mark& m);
  int helperPart(Point a, Point b);
  int lastBarPart_ = -1;

  const SketchInput& in_;
  double longest_;
  bool measuring_;
  Point p_{0, 0};
  double heading_ = 0;
  bool penDown_ = false;
  std::vector<std::string> given_;
};

// Walks the drawing of `type` (1 to 59) with `b`.
void walkShape(int type, ShapeBuilder& b);

}  // namespace takeoff::pdf
