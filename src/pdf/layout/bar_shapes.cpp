// The drawing of every bar type, read from what its length formula
// measures: legs, inclined legs of two offsets, arcs of a radius through an
// angle, parabolas of a run and a rise. Where the formula only sums legs
// and leaves their bends unsaid (the legs-only types, and the legs beside
// the curves of several others), the legs are drawn in the order the
// dimensions are numbered, with square bends turning alternately left and
// right; the guide calls those sketches schematic.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "pdf/layout/angles.h"
#include "pdf/layout/shape_builder.h"

namespace takeoff::pdf {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Legs joined by square bends, turning left, right, left...
void legsInTurn(ShapeBuilder& b, std::initializer_list<int> dims) {
  int k = 0;
  for (int d : dims) {
    if (k > 0) b.turn(k % 2 == 1 ? 90 : -90);
    b.leg(d);
    ++k;
  }
}

// A leg, an arc of radius `radius` and a leg, the arc turning through
// 180 - `degrees` (left when `way` is +1): `degrees` is the angle between
// the legs (0 folds them back, a hairpin), labelled inside the bend where
// it is not 0.
void bendBetweenLegs(ShapeBuilder& b, int leg1, int radius, int leg2, double degrees,
                     const std::string& text, int way) {
  if (leg1 != 0) b.leg(leg1);
  const int before = b.lastBarPart();
  b.arc(b.dim(radius), way * (180 - degrees), b.radiusLabel(radius));
  b.leg(leg2);
  if (degrees != 0) b.angleOfBend(text, before, b.lastBarPart());
}

// Two straight legs joined by an arc of radius D2 through 180 - ANGLE.
void legsAboutArc(ShapeBuilder& b) {
  const SketchInput& in = b.input();
  bendBetweenLegs(b, 1, 2, 3, in.angle, in.angleText, +1);
}

// A series of bends (types 42 to 44). Types 42 and 43: N - 1 periods of an
// inclined leg up, a top D3 and an inclined leg down, with a bottom D2
// between periods. Type 44: an inclined leg up, then N - 1 periods of a top
// D3, an inclined leg down, a bottom D2 and an inclined leg up. Beyond four
// periods only the first two and the last are drawn, a dashed gap standing
// for the rest.
template <typename Rise>
void bentSeries(ShapeBuilder& b, bool endsHigh, Rise rise) {
  const SketchInput& in = b.input();
  const int periods = std::max(1, static_cast<int>(in.N) - 1);
  auto top = [&](bool first) {
    if (!first) return b.repeatLeg(3);
    const Point a = b.at();
    b.leg(3);
    b.note(in.nText, a, b.at(), -1, 0.5);  // the count, under the first top
  };
  auto bottom = [&](bool first) { first ? b.leg(2) : b.repeatLeg(2); };
  if (endsHigh) rise(+1, true);
  for (int k = 0; k < periods; ++k) {
    if (periods > 4 && k >= 2 && k < periods - 1) {
      if (k == 2) {
        const Point from = b.at();
        b.jump(b.dim(2) + 2 * b.dim(1) + b.dim(3));
        b.dimensionLine(from, b.at(), std::string(), 0);
      }
      continue;
    }
    if (endsHigh) {
      top(k == 0);
      rise(-1, false);
      bottom(k == 0);
      rise(+1, false);
    } else {
      if (k > 0) bottom(k == 1);
      rise(+1, k == 0);
      top(k == 0);
      rise(-1, false);
    }
  }
}

// The overall horizontal length of a series, below its lowest leg.
// It is to scale only where every part of it is.
void overall(ShapeBuilder& b, Point from, Point to, double below) {
  const bool drawnAsLong = std::fabs((to.x - from.x) - b.dim(6)) <= 0.005 * b.dim(6);
  b.dimensionLine({from.x, below}, {to.x, below}, b.labelOf(6, 'W'), -1, !drawnAsLong);
}

void spiral(ShapeBuilder& b) {
  const SketchInput& in = b.input();
  const double height = b.drawn(b.dim(1));
  const double diameter = b.drawn(b.dim(3));
  b.drawn(b.dim(2));
  if (height == 0 || diameter == 0) return;
  const double turns = b.dim(2) > 0 ? b.dim(1) / b.dim(2) : 1;
  const int drawnTurns = std::clamp(static_cast<int>(std::ceil(turns - 1e-9)), 1, 8);
  const double pitch = height / drawnTurns;
  const int flat = std::clamp(static_cast<int>(std::lround(in.N)), 0, 4);
  const int flatBefore = (flat + 1) / 2, flatAfter = flat / 2;
  const double flatPitch = pitch * 0.18;
  // The coil seen from the side: a turn of the helix, with a little depth
  // so that it reads as a coil and not a wave.
  const double r = diameter / 2, depth = std::min(r * 0.45, pitch * 0.9);
  std::vector<Point> pts;
  double x = 0;
  auto turn = [&](double p) {
    constexpr int kSteps = 12;
    for (int i = 0; i < kSteps; ++i) {
      const double f = 2 * kPi * i / kSteps;
      pts.push_back({x + p * i / kSteps - depth * sine(f), r * cosine(f)});
    }
    x += p;
  };
  for (int i = 0; i < flatBefore; ++i) turn(flatPitch);
  const double coilFrom = x;
  for (int i = 0; i < drawnTurns; ++i) turn(pitch);
  const double coilTo = x;
  for (int i = 0; i < flatAfter; ++i) turn(flatPitch);
  pts.push_back({x, r});
  b.curveThrough(pts);
  const double top = r + depth * 0.2, bottom = -r - depth * 0.2;
  const std::string h = b.labelOf(1, 'L');
  if (!h.empty())
    b.dimensionLine({coilFrom, bottom - r * 0.35}, {coilTo, bottom - r * 0.35}, h, -1);
  const std::string d = b.labelOf(3, 'W');
  if (!d.empty()) b.dimensionLine({-depth - r * 0.3, -r}, {-depth - r * 0.3, r}, d, +1);
  // The pitch, over the first turn of the coil.
  const std::string p = b.labelOf(2, 'H');
  if (!p.empty())
    b.dimensionLine({coilFrom, top + r * 0.3}, {coilFrom + pitch, top + r * 0.3}, p, +1,
                    std::fabs(pitch - b.dim(2)) > 0.005 * b.dim(2));
  if (!in.nText.empty() && flat > 0)
    b.note(in.nText, {coilTo, bottom}, {x + depth, bottom}, -1, 0.5);
}

// The symmetric bar of type 52: widths D1, D2 and D3 (D3 the diameter of
// the half circle at its top), the heights D6 and D7 of the inclined legs
// between them, an inclined leg of offsets D4 and D8 and a leg D5 on each
// side.
void taperedBar(ShapeBuilder& b) {
  const double w1 = b.drawn(b.dim(1)), w2 = b.drawn(b.dim(2)), w3 = b.drawn(b.dim(3));
  const double h7 = b.drawn(b.dim(7)), h6 = b.drawn(b.dim(6));
  const double o4 = b.drawn(b.dim(4)), o8 = b.drawn(b.dim(8)), l5 = b.drawn(b.dim(5));
  const double p = (w2 - w3) / 2, q = (w1 - w2) / 2;
  // Up the left side from the foot of D5, over the top, down the right.
  const std::string t5 = b.labelOf(5, 'L');
  b.lineBy({0, l5}, t5, +1);
  const Point a48 = b.at();
  b.lineBy({o4, o8});
  const Point b48 = b.at();
  b.lineBy({q, h6});
  const Point b6 = b.at();
  b.lineBy({p, h7});
  const Point b7 = b.at();
  b.setHeading(90);
  b.arcOfDrawn(w3 / 2, -180, std::string());
  b.lineBy({p, -h7});
  b.lineBy({q, -h6});
  b.lineBy({o4, -o8});
  b.lineBy({0, -l5});
  // The widths below the feet (D1, then D2) and over the top (D3); the heights in a column beside
  // the right side, clear of the bar, where their labels have room.
  const double top = b7.y + w3 / 2;
  const double gap = 0.1 * std::max(top, w1);
  const double right = std::max({2 * o4 + w1, o4 + q + w2, o4 + q + p + w3});
  b.dimensionLine({b48.x, -gap}, {b48.x + w1, -gap}, b.labelOf(1, 'W'), -1);
  const double under = gap + 0.28 * std::max(top, w1);
  b.dimensionLine({b6.x, -under}, {b6.x + w2, -under}, b.labelOf(2, 'W'), -1);
  b.dimensionLine({b7.x, top + gap}, {b7.x + w3, top + gap}, b.labelOf(3, 'W'), +1);
  const double column = right + gap;
  b.dimensionLine({column, a48.y}, {column, b48.y}, b.labelOf(8, 'V'), -1);
  b.dimensionLine({column, b48.y}, {column, b6.y}, b.labelOf(6, 'V'), -1);
  b.dimensionLine({column, b6.y}, {column, b7.y}, b.labelOf(7, 'V'), -1);
  b.dimensionLine(a48, {a48.x + o4, a48.y}, b.labelOf(4, 'H'), -1);
}

// A symmetric parabolic arch of span D2 and rise D3 from the turtle's
// place; labelled when `labels`.
void arch(ShapeBuilder& b, bool labels) {
  const double half = b.dim(2) / 2;
  const Point spring = b.at();
  b.setHeading(0);
  b.toVertexOf(half, b.dim(3), -1, std::string(), std::string());
  const Point crown = b.at();
  b.fromVertexOf(half, b.dim(3), -1, std::string(), std::string());
  if (!labels) return;
  const Point other = b.at();
  b.dimensionLine(spring, other, b.labelOf(2, 'W'), -1);
  b.dimensionLine(crown, {crown.x, spring.y}, b.labelOf(3, 'V'), +1);
}

}  // namespace

void walkShape(int type, ShapeBuilder& b) {
  const SketchInput& in = b.input();
  switch (type) {
    case 0:
    case 1:
    case 12:
      b.legOf(in.length, in.lengthText);
      return;
    case 2:
    case 7:
    case 8:
    case 23:
    case 24:
      legsInTurn(b, {1, 2, 3});
      return;
    case 3:
    case 4:
    case 5:
      legsInTurn(b, {1, 2});
      return;
    case 6:
    case 28:
      legsInTurn(b, {1, 2, 3, 4});
      return;
    case 9:
      b.hookAtStart();
      b.leg(1);
      return;
    case 10:
      b.hookAtStart();
      b.leg(1);
      b.hookAtEnd();
      return;
    case 11:
      legsAboutArc(b);
      return;
    case 13: {
      // A circular arc of chord D1 and radius D2, chord level.
      const double r = b.dim(2), c = b.dim(1);
      const double sweep = r > 0 ? 2 * arcSine(std::clamp(c / (2 * r), 0.0, 1.0)) * 180 / kPi : 0;
      b.setHeading(sweep / 2);
      const Point a = b.at();
      b.arc(r, -sweep, b.radiusLabel(2));
      b.dimensionLine(a, b.at(), b.labelOf(1, 'W'), -1);
      return;
    }
    case 14:
    case 40:
      legsInTurn(b, {1, 2, 3, 4, 5});
      return;
    case 15:
      // Legs D1, D3, D5 with an inclined leg down and one back up between
      // them, both of offsets D2 and D4; then D6.
      b.hookAtStart();
      b.leg(1);
      b.incline(2, 4, -1);
      b.leg(3);
      b.incline(2, 4, +1, false);
      b.leg(5);
      b.turn(-90);
      b.leg(6);
      return;
    case 16:
      b.hookAtStart();
      b.leg(1);
      b.incline(2, 3, -1);
      b.leg(4);
      b.incline(2, 3, +1, false);
      b.leg(5);
      b.hookAtEnd();
      return;
    case 17:
      legsAboutArc(b);
      b.hookAtEnd();
      return;
    case 18:
      // Two arcs turning opposite ways: D2 through 180 - ANGLE, D4 through
      // 180 - N.
      bendBetweenLegs(b, 1, 2, 3, in.angle, in.angleText, +1);
      bendBetweenLegs(b, 0, 4, 5, in.N, in.nText, -1);
      return;
    case 19: {
      // Legs D1 and D3 joined by a half circle of radius D4, across D2.
      b.setHeading(-90);
      b.leg(1);
      const Point a = b.at();
      const double r = b.drawn(b.dim(4));
      b.arcOfDrawn(r, 180, ShapeBuilder::radiusText(b.labelOf(4, 'R')));
      const Point c = b.at();
      b.leg(3);
      // As wide as the half circle is drawn.
      b.dimensionLine({a.x, a.y - r}, {c.x, c.y - r}, b.labelOf(2, 'W'), -1,
                      std::fabs(2 * r - b.dim(2)) > 0.005 * b.dim(2));
      return;
    }
    case 20:
      b.hookAtStart();
      legsInTurn(b, {1, 2});
      b.hookAtEnd();
      return;
    case 21:
    case 41:
      b.hookAtStart();
      legsInTurn(b, {1, 2});
      return;
    case 22:
      b.leg(1);
      b.turn(90);
      b.leg(2);
      b.turn(-90);
      b.incline(3, 4, +1);
      b.hookAtEnd();
      return;
    case 25:
      // A closed tie D1 by D2, both hooks bent into it at one corner.
      b.leg(1);
      b.turn(-90);
      b.leg(2);
      b.turn(-90);
      b.repeatLeg(1);
      b.turn(-90);
      b.repeatLeg(2);
      b.tieHooks();
      return;
    case 26:
      // Legs D1, D2, D3 twice round: a closed six-sided tie.
      b.leg(1);
      b.turn(60);
      b.leg(2);
      b.turn(60);
      b.leg(3);
      b.turn(60);
      b.repeatLeg(1);
      b.turn(60);
      b.repeatLeg(2);
      b.turn(60);
      b.repeatLeg(3);
      return;
    case 27: {
      // Round a loop of straight legs D1 and half circles of radius D2,
      // then on along the first leg for D3 (the lap), just inside it.
      b.leg(1);
      const double r = b.drawn(b.dim(2));
      b.arcOfDrawn(r, -180, ShapeBuilder::radiusText(b.labelOf(2, 'R')));
      b.repeatLeg(1);
      b.arcOfDrawn(r * 0.88, -180, std::string());
      b.leg(3);
      return;
    }
    case 29:
      b.leg(1);
      b.arc(b.dim(2), 180, b.radiusLabel(2));
      b.leg(3);
      return;
    case 30:
    case 31:
    case 32:
      b.hookAtStart();
      legsInTurn(b, {1, 2, 3});
      b.hookAtEnd();
      return;
    case 33:
      // A full circle of radius D2, then the straight D1 on from it.
      b.arc(b.dim(2), 360, b.radiusLabel(2));
      b.leg(1);
      return;
    case 34:
      b.hookAtStart();
      b.leg(1);
      b.incline(2, 4, +1);
      b.leg(3);
      return;
    case 35:
      b.hookAtStart();
      b.incline(1, 5, +1);
      b.incline(2, 4, -1);
      b.incline(3, 6, +1);
      b.hookAtEnd();
      return;
    case 36:
    case 37:
      b.incline(1, 6, +1);
      b.incline(2, 5, -1);
      b.incline(3, 4, +1);
      b.leg(7);
      return;
    case 38:
      // The inclined leg runs back over the length of the leg D2 before it.
      b.hookAtStart();
      b.leg(1);
      b.turn(-90);
      b.leg(2);
      b.turn(90);
      b.incline(2, 3, +1);
      b.leg(4);
      b.hookAtEnd();
      return;
    case 39:
      // Up D2, across D1, down D2, across D3, and the same again.
      b.setHeading(90);
      b.hookAtStart();
      b.leg(2);
      b.turn(-90);
      b.leg(1);
      b.turn(-90);
      b.repeatLeg(2);
      b.turn(90);
      b.leg(3);
      b.turn(90);
      b.repeatLeg(2);
      b.turn(-90);
      b.repeatLeg(1);
      b.turn(-90);
      b.repeatLeg(2);
      b.hookAtEnd();
      return;
    case 42:
    case 43:
    case 44: {
      // Inclined legs of run D1 at ANGLE (42, 44) or of rise D5 (43); end
      // legs D4 and D5 (D4 at both ends for 43); extensions D7 and D8 turned
      // up at the ends (D7 turned down at the high end of 44).
      auto rise = [&](int way, bool first) {
        if (type == 43)
          b.incline(1, 5, way, first);
        else
          b.slopedRun(1, way * in.angle, first ? in.angleText : std::string(), first);
      };
      if (type != 44) {
        b.setHeading(-90);
        b.leg(7);
      }
      b.setHeading(0);
      const Point start = b.at();
      b.leg(4);
      bentSeries(b, type == 44, rise);
      if (type == 43)
        b.repeatLeg(4);
      else
        b.leg(5);
      const Point end = b.at();
      if (type == 44) {
        b.turn(-90);
        b.leg(7);
      } else {
        b.turn(90);
        b.leg(8);
      }
      // Low enough below the series that a bottom leg's label fits between.
      const double drop = std::max(b.drawn(b.dim(1)) * 0.45, (end.x - start.x) * 0.08);
      overall(b, start, end, std::min(start.y, end.y) - drop);
      return;
    }
    case 45:
      spiral(b);
      return;
    case 46:
      legsInTurn(b, {1, 2, 3});
      b.incline(4, 5, +1);
      return;
    case 47:
      b.leg(1);
      b.incline(2, 5, +1);
      b.leg(3);
      b.turn(-90);
      b.leg(4);
      b.turn(90);
      b.leg(6);
      return;
    case 48:
      legsInTurn(b, {1, 2, 3, 4, 5, 6, 7});
      return;
    case 49:
      b.hookAtStart();
      legsInTurn(b, {1, 2, 3, 4, 5, 6});
      b.hookAtEnd();
      return;
    case 50:
      b.hookAtStart();
      b.leg(1);
      b.incline(2, 4, +1);
      b.leg(3);
      b.turn(90);
      b.leg(5);
      b.turn(-90);
      b.leg(6);
      b.hookAtEnd();
      return;
    case 51:
      b.hookAtStart();
      b.leg(1);
      b.arc(b.dim(2), 90, b.radiusLabel(2));
      b.leg(3);
      b.turn(-90);
      b.leg(4);
      b.turn(-90);
      b.leg(5);
      b.hookAtEnd();
      return;
    case 52:
      taperedBar(b);
      return;
    case 53:
      // A leg, then a half parabola rising from its vertex.
      b.hookAtStart();
      b.leg(1);
      b.fromVertex(2, 3, +1);
      b.hookAtEnd();
      return;
    case 54:
      // Two half parabolas meeting at their common vertex, the crown.
      b.hookAtStart();
      b.setHeading(0);
      b.toVertex(1, 4, -1);
      b.fromVertex(2, 3, -1);
      b.hookAtEnd();
      return;
    case 55:
      // Legs D6 and D7 on along the ends, D5 the crown between the vertices.
      b.setHeading(b.vertexSlope(b.dim(1), b.dim(4)));
      b.leg(6);
      b.setHeading(0);
      b.toVertex(1, 4, -1);
      b.leg(5);
      b.fromVertex(2, 3, -1);
      b.leg(7);
      return;
    case 56:
      b.hookAtStart();
      b.setHeading(0);
      b.toVertex(1, 4, -1);
      b.leg(5);
      b.fromVertex(2, 3, -1);
      b.hookAtEnd();
      return;
    case 57:
    case 58: {
      // Down a half parabola (D1, D4) to its vertex, over the arch (one for
      // 57, two with D8 between for 58), up a half parabola (D5, D6) from
      // its vertex; legs D7 (57: and D8) on along the ends.
      b.setHeading(-b.vertexSlope(b.dim(1), b.dim(4)));
      b.hookAtStart();
      b.leg(7);
      b.setHeading(0);
      b.toVertex(1, 4, +1);
      arch(b, true);
      if (type == 58) {
        b.setHeading(0);
        b.leg(8);
        arch(b, false);
      }
      b.setHeading(0);
      b.fromVertex(5, 6, +1);
      if (type == 58)
        b.repeatLeg(7);
      else
        b.leg(8);
      b.hookAtEnd();
      return;
    }
    case 59:
      b.hookAtStart();
      b.leg(1);
      b.incline(2, 8, +1);
      b.leg(4);
      b.incline(3, 5, -1);
      b.leg(6);
      b.turn(-90);
      b.leg(7);
      b.hookAtEnd();
      return;
    default:
      b.legOf(in.length, in.lengthText);
      return;
  }
}

}  // namespace takeoff::pdf
