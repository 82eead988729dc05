#include "pdf/layout/sketch.h"

#include <algorithm>
#include <cmath>

#include "pdf/layout/angles.h"
#include "pdf/layout/feet_inches.h"
#include "pdf/layout/shape_builder.h"

namespace takeoff::pdf {

namespace {

constexpr double kPi = 3.14159265358979323846;

Point dirOf(double degrees) {
  const double r = degrees * kPi / 180;
  return {cosine(r), sine(r)};
}

Cubic straight(Point a, Point b) { return {a + (b - a) * (1.0 / 3), a + (b - a) * (2.0 / 3), b}; }

// The quadratic a-c-b as a cubic.
Cubic quadratic(Point a, Point c, Point b) {
  return {a + (c - a) * (2.0 / 3), b + (c - b) * (2.0 / 3), b};
}

Point at(const Cubic& q, Point from, double t) {
  const double u = 1 - t;
  return from * (u * u * u) + q.c1 * (3 * u * u * t) + q.c2 * (3 * u * t * t) + q.to * (t * t * t);
}

}  // namespace

bool straightPiece(Point from, const Cubic& q) {
  return std::fabs(cross(q.to - from, q.c1 - from)) < 1e-9 &&
         std::fabs(cross(q.to - from, q.c2 - from)) < 1e-9;
}

// ---------------------------------------------------------------------------
// Strokes

Polyline flatten(const Stroke& s) {
  Polyline line{s.from};
  Point from = s.from;
  for (const Cubic& q : s.pieces) {
    if (straightPiece(from, q)) {
      line.push_back(q.to);
    } else {
      constexpr int kSteps = 12;
      for (int i = 1; i <= kSteps; ++i) line.push_back(at(q, from, double(i) / kSteps));
    }
    from = q.to;
  }
  return line;
}

Box strokeBounds(const Stroke& s) {
  Box b;
  b.add(s.from);
  Point from = s.from;
  for (const Cubic& q : s.pieces) {
    b.add(q.to);
    // Extremes inside the piece: roots of the derivative, axis by axis.
    const double p0[2] = {from.x, from.y}, p1[2] = {q.c1.x, q.c1.y}, p2[2] = {q.c2.x, q.c2.y},
                 p3[2] = {q.to.x, q.to.y};
    for (int k = 0; k < 2; ++k) {
      const double a = -p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k];
      const double bb = 2 * (p0[k] - 2 * p1[k] + p2[k]);
      const double c = p1[k] - p0[k];
      double roots[2];
      int n = 0;
      if (std::fabs(a) < 1e-12) {
        if (std::fabs(bb) > 1e-12) roots[n++] = -c / bb;
      } else {
        const double disc = bb * bb - 4 * a * c;
        if (disc >= 0) {
          const double r = std::sqrt(disc);
          roots[n++] = (-bb + r) / (2 * a);
          roots[n++] = (-bb - r) / (2 * a);
        }
      }
      for (int i = 0; i < n; ++i)
        if (roots[i] > 0 && roots[i] < 1) b.add(at(q, from, roots[i]));
    }
    from = q.to;
  }
  return b;
}

Box Sketch::bounds() const {
  Box b;
  for (const Stroke& s : strokes)
    b.add(strokeBounds(s).grown((s.helper ? helperWidth : barWidth) / 2));
  for (const Label& l : labels) b.add(l.box);
  return b;
}

void Sketch::shift(Point d) {
  for (Stroke& s : strokes) {
    s.from = s.from + d;
    for (Cubic& q : s.pieces) {
      q.c1 = q.c1 + d;
      q.c2 = q.c2 + d;
      q.to = q.to + d;
    }
  }
  for (Label& l : labels) {
    l.baseline = l.baseline + d;
    l.box = l.box.shifted(d);
    l.vertex = l.vertex + d;
  }
  for (Polyline& p : parts)
    for (Point& q : p) q = q + d;
}

// ---------------------------------------------------------------------------
// The walk

void ShapeBuilder::see(double raw) { longestSeen = std::max(longestSeen, std::fabs(raw)); }

double ShapeBuilder::drawn(double raw) {
  if (measuring_) {
    see(raw);
    return raw;
  }
  const double m = std::fabs(raw);
  if (m == 0 || longest_ <= 0) return 0;
  const double r = m / longest_;
  const double d = r >= 0.25 ? m : longest_ * (0.12 + 0.52 * r);
  return raw < 0 ? -d : d;
}

bool ShapeBuilder::notToScale(double raw) const {
  const double m = std::fabs(raw);
  return !measuring_ && m != 0 && longest_ > 0 && m / longest_ < 0.25;
}

bool ShapeBuilder::labelNotToScale(const std::string& label) const {
  const std::string t = label.rfind("R ", 0) == 0 ? label.substr(2) : label;
  for (int d = 1; d <= 8; ++d)
    if (dim(d) != 0 && text(d) == t) return notToScale(dim(d));
  return false;
}

std::string ShapeBuilder::labelOf(int d, char role) {
  const std::string& t = text(d);
  if (t.empty() || dim(d) == 0) return {};
  std::string key(1, role);
  key.append(std::to_string(d));
  if (std::find(given_.begin(), given_.end(), key) != given_.end()) return {};
  given_.push_back(key);
  return t;
}

Stroke& ShapeBuilder::current() {
  if (!penDown_) {
    bar.push_back(Stroke{p_, {}, false});
    penDown_ = true;
  }
  return bar.back();
}

void ShapeBuilder::lineTo(Point q) {
  current().pieces.push_back(straight(p_, q));
  p_ = q;
}

ShapeBuilder::Mark ShapeBuilder::mark() const {
  return {p_, bar.size(), penDown_ && !bar.empty() ? bar.back().pieces.size() : 0};
}

int ShapeBuilder::barPart(const Mark& m) {
  if (measuring_ || bar.empty()) return -1;
  const Stroke& last = bar.back();
  // A stroke begun since the mark starts at its first piece.
  const std::size_t first = bar.size() > m.strokes ? 0 : m.pieces;
  if (first >= last.pieces.size()) return -1;
  Stroke piece{m.from,
               {last.pieces.begin() + static_cast<std::ptrdiff_t>(first), last.pieces.end()}};
  parts.push_back(flatten(piece));
  barParts.push_back(true);
  lastBarPart_ = static_cast<int>(parts.size() - 1);
  return lastBarPart_;
}

int ShapeBuilder::helperPart(Point a, Point b) {
  parts.push_back({a, b});
  barParts.push_back(false);
  return static_cast<int>(parts.size() - 1);
}

void ShapeBuilder::legOf(double raw, const std::string& label, int side) {
  const double len = drawn(raw);
  if (len == 0) return;
  const Point a = p_;
  const Mark m = mark();
  lineTo(p_ + dirOf(heading_) * len);
  const int part = barPart(m);
  if (!label.empty()) labels.push_back({label, a, p_, side, 0.5, notToScale(raw), part});
}

void ShapeBuilder::incline(int run, int rise, int side, bool withLabels) {
  inclineOf(dim(run), dim(rise), side, withLabels ? labelOf(run, 'H') : std::string(),
            withLabels ? labelOf(rise, 'V') : std::string());
}

void ShapeBuilder::inclineOf(double run, double rise, int side, const std::string& runText,
                             const std::string& riseText) {
  const double h = drawn(run), v = drawn(rise);
  if (h == 0 && v == 0) return;
  const Point u = dirOf(heading_);
  const Point a = p_;
  const Point corner = a + u * h;
  const Mark m = mark();
  lineTo(a + u * h + leftOf(u) * (side * v));
  barPart(m);
  // The offsets as the two legs of the incline's right triangle.
  if (!runText.empty() && h != 0) dimensionLine(a, corner, runText, -side, notToScale(run));
  if (!riseText.empty() && v != 0)
    dimensionLine(corner, p_, riseText, side > 0 ? -1 : 1, notToScale(rise));
}

void ShapeBuilder::slopedRun(int run, double degrees, const std::string& angleText, bool label) {
  const double h = drawn(dim(run));
  if (h == 0) return;
  const Point u = dirOf(heading_);
  const Point a = p_;
  // Steep angles are drawn at most three times as high as the run, and
  // shallow ones as steep as 50 degrees, so that the angle's label has room
  // between the leg and its run: either is then not to scale.
  const double kShallowest = tangent(50 * kPi / 180);
  const double slope = tangent(degrees * kPi / 180);
  const bool angleToScale = std::fabs(slope) >= kShallowest && std::fabs(slope) <= 3;
  const double v =
      slope == 0 ? 0 : h * std::copysign(std::clamp(std::fabs(slope), kShallowest, 3.0), slope);
  const int before = lastBarPart_;
  const Mark m = mark();
  lineTo(a + u * h + leftOf(u) * v);
  const int incline = barPart(m);
  if (!label) return;
  const std::string t = labelOf(run, 'H');
  const int side = v > 0 ? -1 : 1;
  // The run below (or above) the leg; the angle between the two, at the
  // foot of the leg.
  dimensionLine(a, a + u * h, t, side, notToScale(dim(run)));
  if (angleText.empty() || measuring_ || v == 0) return;
  const int runLine = static_cast<int>(parts.size() - 1);
  LabelWish w{angleText, a, p_, 0, 0.5, !angleToScale};
  w.angle = true;
  w.vertex = a;
  w.leg1 = u;
  w.leg2 = unit(p_ - a);
  w.bend = {runLine, before, incline};
  labels.push_back(w);
}

void ShapeBuilder::arc(double raw, double sweep, const std::string& radiusText) {
  arcFrom(drawn(raw), sweep, radiusText);
}

void ShapeBuilder::arcOfDrawn(double radius, double sweep, const std::string& radiusText) {
  arcFrom(measuring_ ? 0 : radius, sweep, radiusText);
}

void ShapeBuilder::arcFrom(double r, double sweep, const std::string& radiusText) {
  lastBend = {p_, p_, heading_, heading_ + sweep, -1};
  if (r == 0 || sweep == 0) {
    turn(sweep);
    return;
  }
  const Mark m = mark();
  const double sign = sweep > 0 ? 1 : -1;
  const Point centre = p_ + leftOf(dirOf(heading_)) * (sign * r);
  const double half = std::fabs(sweep) / 2;
  double done = 0;
  double left = std::fabs(sweep);
  while (left > 1e-9) {
    const double step = std::min(left, 90.0);
    const double a0 = heading_ - sign * 90;  // the radius out to the turtle
    const Point p1 = centre + dirOf(a0 + sign * step) * r;
    const double k = 4.0 / 3 * tangent(step * kPi / 180 / 4) * r;
    current().pieces.push_back(
        {p_ + dirOf(heading_) * k, p1 - dirOf(heading_ + sign * step) * k, p1});
    if (done <= half && done + step >= half) {
      const double am = a0 + sign * (half - done);
      arcMidA = centre + dirOf(am) * r;
      arcMidB = arcMidA + dirOf(am + sign * 90);
    }
    done += step;
    heading_ += sign * step;
    p_ = p1;
    left -= step;
  }
  lastBend.to = p_;
  lastBend.part = barPart(m);
  // The radius is labelled outside the bend.
  if (!radiusText.empty())
    labels.push_back({radiusText, arcMidA, arcMidB, static_cast<int>(-sign), 0.5,
                      labelNotToScale(radiusText), lastBend.part});
}

void ShapeBuilder::angleOfBend(const std::string& text, int before, int after) {
  const Bend& b = lastBend;
  const double turned = std::fabs(b.out - b.in);
  if (measuring_ || text.empty() || turned >= 180 - 1e-9) return;
  // The legs' lines meet where a bend of no radius would stand: as far
  // from the arc's ends as the tangent of half its turn.
  const Point d1 = dirOf(b.in), d2 = dirOf(b.out);
  const double reach = norm(b.to - b.from) / 2 / std::max(cosine(turned / 2 * kPi / 180), 1e-9);
  LabelWish w{text, b.from, b.to, 0, 0.5};
  w.angle = true;
  w.vertex = b.from + d1 * reach;
  w.leg1 = d1 * -1.0;
  w.leg2 = d2;
  w.bend = {before, b.part, after};
  // Past the arc's middle, seen from the vertex.
  w.clearOfVertex = b.part < 0 ? 0 : norm(arcMidA - w.vertex);
  labels.push_back(w);
}

void ShapeBuilder::lineBy(Point delta, const std::string& label, int side) {
  if (measuring_ || (delta.x == 0 && delta.y == 0)) return;
  const Point a = p_;
  const Mark m = mark();
  lineTo(p_ + delta);
  const int part = barPart(m);
  heading_ = arcTangent2(delta.y, delta.x) * 180 / kPi;
  if (!label.empty()) labels.push_back({label, a, p_, side, 0.5, labelNotToScale(label), part});
}

void ShapeBuilder::curveThrough(const std::vector<Point>& points) {
  if (measuring_ || points.size() < 2) return;
  // Catmull-Rom through the points, as cubic pieces.
  const Mark m = mark();
  Stroke& s = current();
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
    const Point p3 = points[i + 2 < points.size() ? i + 2 : i + 1];
    s.pieces.push_back({p1 + (p2 - p0) * (1.0 / 6), p2 - (p3 - p1) * (1.0 / 6), p2});
  }
  const Point d = points.back() - points[points.size() - 2];
  heading_ = arcTangent2(d.y, d.x) * 180 / kPi;
  p_ = points.back();
  barPart(m);
}

double ShapeBuilder::vertexSlope(double run, double rise) {
  const double s = drawn(run), h = drawn(rise);
  return s == 0 ? 0 : arcTangent2(2 * h, s) * 180 / kPi;
}

void ShapeBuilder::fromVertex(int run, int rise, int bend, bool withLabels) {
  fromVertexOf(dim(run), dim(rise), bend, withLabels ? labelOf(run, 'H') : std::string(),
               withLabels ? labelOf(rise, 'V') : std::string());
}

void ShapeBuilder::toVertex(int run, int rise, int bend, bool withLabels) {
  toVertexOf(dim(run), dim(rise), bend, withLabels ? labelOf(run, 'H') : std::string(),
             withLabels ? labelOf(rise, 'V') : std::string());
}

void ShapeBuilder::fromVertexOf(double run, double rise, int bend, const std::string& runText,
                                const std::string& riseText) {
  const double s = drawn(run), h = drawn(rise);
  if (s == 0) return;
  const Point u = dirOf(heading_), v = leftOf(u);
  const Point vertex = p_;
  const Point end = vertex + u * s + v * (bend * h);
  const Mark m = mark();
  current().pieces.push_back(quadratic(vertex, vertex + u * (s / 2), end));
  p_ = end;
  barPart(m);
  heading_ += bend * arcTangent2(2 * h, s) * 180 / kPi;
  if (!runText.empty()) dimensionLine(vertex, vertex + u * s, runText, -bend);
  if (!riseText.empty() && h != 0) dimensionLine(vertex + u * s, end, riseText, bend > 0 ? -1 : 1);
}

void ShapeBuilder::toVertexOf(double run, double rise, int bend, const std::string& runText,
                              const std::string& riseText) {
  const double s = drawn(run), h = drawn(rise);
  if (s == 0) return;
  // The heading is the one the bar has at the vertex.
  const Point u = dirOf(heading_), v = leftOf(u);
  const Point start = p_;
  const Point vertex = start + u * s - v * (bend * h);
  const Mark m = mark();
  current().pieces.push_back(quadratic(start, vertex - u * (s / 2), vertex));
  p_ = vertex;
  barPart(m);
  if (!runText.empty()) dimensionLine(vertex - u * s, vertex, runText, bend);
  if (!riseText.empty() && h != 0)
    dimensionLine(start, vertex - u * s, riseText, bend > 0 ? 1 : -1);
}

void ShapeBuilder::jump(double raw) {
  p_ = p_ + dirOf(heading_) * drawn(raw);
  penDown_ = false;
}

void ShapeBuilder::dimensionLine(Point a, Point b, const std::string& label, int side,
                                 bool notToScale) {
  if (measuring_) return;
  helpers.push_back(Stroke{a, {straight(a, b)}, true});
  const int part = helperPart(a, b);
  if (!label.empty())
    labels.push_back({label, a, b, side, 0.5, notToScale || labelNotToScale(label), part});
}

void ShapeBuilder::note(const std::string& label, Point a, Point b, int side, double t) {
  if (!label.empty()) labels.push_back({label, a, b, side, t});
}

void ShapeBuilder::hookAtStart(int side, double bend) {
  if (in_.hook1) hooks.push_back({true, side, bend, in_.hook1Text, false, in_.hook1Length});
}

void ShapeBuilder::hookAtEnd(int side, double bend) {
  if (in_.hook2) hooks.push_back({false, side, bend, in_.hook2Text, false, in_.hook2Length});
}

void ShapeBuilder::tieHooks() {
  if (in_.hook1) hooks.push_back({true, 0, 135, in_.hook1Text, true, in_.hook1Length});
  if (in_.hook2) hooks.push_back({false, 0, 135, in_.hook2Text, true, in_.hook2Length});
}

// ---------------------------------------------------------------------------
// Layout on the page

namespace {

// A hook's bend radius and tail in proportion: the shape a hook has where
// it is drawn to scale, and its size where it is not (the smallest that
// can still be read as a hook).
constexpr double kHookRadius = 2.6;  // points
constexpr double kHookTail = 4.5;
constexpr double kTieHookTail = 10;
constexpr double kLabelClear = 1.0;  // between a label and anything else

// The bend radius, in points, of a hook of `extension` drawn at `scale`
// points an inch: its bend and tail take the extension in the proportion
// of the hook's shape.
double hookRadiusAtScale(double extension, double bend, double tail, double scale) {
  return extension * scale / (bend * kPi / 180 + tail / kHookRadius);
}

struct Transform {
  Point centre;  // of the cell
  Point origin;  // bar coordinates drawn at the centre
  double scale;
  Point apply(Point m) const {
    return {centre.x + (m.x - origin.x) * scale, centre.y - (m.y - origin.y) * scale};
  }
  // A direction, y turned down.
  static Point direction(Point d) { return {d.x, -d.y}; }
};

Stroke transformed(const Stroke& s, const Transform& tf) {
  Stroke t{tf.apply(s.from), {}, s.helper};
  for (const Cubic& q : s.pieces)
    t.pieces.push_back({tf.apply(q.c1), tf.apply(q.c2), tf.apply(q.to)});
  return t;
}

// A hook in page coordinates: the bend of `radius` from the end point
// toward `n`, then its tail.
Stroke hookStroke(Point at, Point out, Point n, double bend, double radius, double tail) {
  Stroke s{at, {}, false};
  const Point centre = at + n * radius;
  // Angles measured in page coordinates with the usual orientation maths:
  // the arc runs from `at` around `centre`, turning toward n.
  const Point r0 = at - centre;
  const double turnSign = cross(out, n) > 0 ? 1 : -1;
  double left = bend;
  double a0 = arcTangent2(r0.y, r0.x) * 180 / kPi;
  Point p = at;
  Point dir = out;
  while (left > 1e-9) {
    const double step = std::min(left, 90.0);
    const double a1 = a0 + turnSign * step;
    const Point p1 = centre + Point{cosine(a1 * kPi / 180), sine(a1 * kPi / 180)} * radius;
    const double k = 4.0 / 3 * tangent(step * kPi / 180 / 4) * radius;
    const double c = cosine(turnSign * step * kPi / 180), sn = sine(turnSign * step * kPi / 180);
    const Point dir1{dir.x * c - dir.y * sn, dir.x * sn + dir.y * c};
    s.pieces.push_back({p + dir * k, p1 - dir1 * k, p1});
    p = p1;
    dir = dir1;
    a0 = a1;
    left -= step;
  }
  s.pieces.push_back(straight(p, p + dir * tail));
  return s;
}

struct Obstacles {
  std::vector<Polyline> lines;
  std::vector<double> halfWidths;
  std::vector<Box> labels;
  const std::vector<Polyline>* parts = nullptr;
  bool clear(const Box& b) const {
    for (const Box& l : labels)
      if (l.overlaps(b.grown(kLabelClear))) return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (polylineCrosses(lines[i], b.grown(halfWidths[i] + kLabelClear))) return false;
    return true;
  }
  // True when no part of the drawing is nearer to `b` than part `k` (or
  // than the nearest of the parts `ks`): a label there is read as naming it.
  bool nearest(const Box& b, const std::vector<int>& ks) const {
    if (parts == nullptr || ks.empty()) return true;
    double named = std::numeric_limits<double>::infinity();
    for (int k : ks)
      if (k >= 0)
        named = std::min(named, polylineDistance((*parts)[static_cast<std::size_t>(k)], b));
    for (std::size_t j = 0; j < parts->size(); ++j) {
      if (std::find(ks.begin(), ks.end(), static_cast<int>(j)) != ks.end()) continue;
      if (polylineDistance((*parts)[j], b) < named - 1e-6) return false;
    }
    return true;
  }
};

Label labelAt(const std::string& text, Point centre, const LabelFont& font) {
  const double w = font.width(glyphCount(text)), h = font.height();
  Label l;
  l.text = text;
  l.box = Box::around(centre, w, h);
  l.baseline = {l.box.x0, l.box.y0 + LabelFont::kAscent * font.size};
  return l;
}

// Places a label by the segment a-b (page coordinates) on the side whose
// normal is `n`, or elsewhere along it, or failing that anywhere around
// the segment's middle, nearest first; a label that names parts of the
// drawing stands nearer to them than to any other part. False when no
// place is clear.
bool place(const std::string& text, Point a, Point b, Point n, double tFirst, const LabelFont& font,
           const Box& cell, Obstacles& obs, Label& out, int& strays,
           const std::vector<int>& named = {}) {
  const double w = font.width(glyphCount(text)), h = font.height();
  const Box inside = cell.grown(-0.5);
  auto tryAt = [&](Point centre) {
    const Label l = labelAt(text, centre, font);
    if (!inside.contains(l.box) || !obs.clear(l.box) || !obs.nearest(l.box, named)) return false;
    out = l;
    obs.labels.push_back(l.box);
    return true;
  };
  auto reach = [&](Point d) { return std::fabs(d.x) * w / 2 + std::fabs(d.y) * h / 2; };
  const double ts[] = {tFirst, 0.5, 0.3, 0.7, 0.15, 0.85, 0.0, 1.0};
  for (double gap : {1.6, 4.0})
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex)
      for (double t : ts) {
        const Point nn = sideIndex == 0 ? n : n * -1.0;
        if (tryAt(a + (b - a) * t + nn * (gap + reach(nn)))) return true;
      }
  const Point m = a + (b - a) * tFirst;
  for (double gap : {3.0, 6.0, 10.0, 15.0, 21.0, 28.0})
    for (int k = 0; k < 16; ++k) {
      // Round from the preferred side, both ways at once.
      const int steps = (k + 1) / 2;  // 0, 1, 1, 2, 2, ...
      const double turn = (k % 2 == 0 ? 1 : -1) * steps * (kPi / 8);
      const Point d{n.x * cosine(turn) - n.y * sine(turn), n.x * sine(turn) + n.y * cosine(turn)};
      if (tryAt(m + d * (gap + reach(d)))) {
        // A label this far from its segment has strayed from it.
        if (gap > 3.0) ++strays;
        return true;
      }
    }
  return false;
}

// True when every corner of `b` lies within the angle at `v` between the
// directions d1 and d2 (less than a half turn apart).
bool insideAngle(const Box& b, Point v, Point d1, Point d2) {
  const double s = cross(d1, d2) >= 0 ? 1 : -1;
  for (const Point c : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x1, b.y1}, Point{b.x0, b.y1}})
    if (s * cross(d1, c - v) < 0 || s * cross(c - v, d2) < 0) return false;
  return true;
}

// Places an angle's label inside it: out from the vertex along the middle
// of the angle (past `from`, the arc of the bend), or to either side of
// it, the nearest place first; its box nearer to the bend's parts than to
// any other part of the bar.
bool placeAngle(const std::string& text, Point v, Point d1, Point d2, double from,
                const std::vector<int>& bend, const LabelFont& font, const Box& cell,
                Obstacles& obs, Label& out) {
  const double w = font.width(glyphCount(text)), h = font.height();
  const Box inside = cell.grown(-0.5);
  const Point mid = unit(d1 + d2);
  const double half = arcCosine(std::clamp(dot(d1, d2), -1.0, 1.0)) / 2;
  const double longest = norm(Point{cell.width(), cell.height()});
  for (double r = from + 1.0; r < from + longest; r += 1.0) {
    // Across the angle at this distance, the middle first.
    for (const double f : {0.0, 0.3, -0.3, 0.6, -0.6, 0.85, -0.85}) {
      const double a = f * half;
      const Point d{mid.x * cosine(a) - mid.y * sine(a), mid.x * sine(a) + mid.y * cosine(a)};
      const Label l = labelAt(text, v + d * (r + hypotenuse(w, h) / 2), font);
      if (!inside.contains(l.box) || !insideAngle(l.box, v, d1, d2) || !obs.clear(l.box) ||
          !obs.nearest(l.box, bend))
        continue;
      out = l;
      obs.labels.push_back(l.box);
      return true;
    }
  }
  return false;
}

struct Walk {
  std::vector<Stroke> bar, helpers;
  std::vector<LabelWish> labels;
  std::vector<HookWish> hooks;
  std::vector<Polyline> parts;
  std::vector<bool> barParts;
  Box box;         // of the bar and its dimension lines
  Point centroid;  // of the bar's points
};

Walk walk(const SketchInput& in) {
  ShapeBuilder measure(in, 0, true);
  const int type = hasShape(in.type) ? in.type : 0;
  walkShape(type, measure);
  ShapeBuilder b(in, measure.longestSeen, false);
  walkShape(type, b);
  Walk w{std::move(b.bar),
         std::move(b.helpers),
         std::move(b.labels),
         std::move(b.hooks),
         std::move(b.parts),
         std::move(b.barParts),
         {},
         {}};
  double n = 0;
  for (const Stroke& s : w.bar) {
    w.box.add(strokeBounds(s));
    for (const Point& p : flatten(s)) {
      w.centroid = w.centroid + p;
      n += 1;
    }
  }
  for (const Stroke& s : w.helpers) w.box.add(strokeBounds(s));
  if (n > 0) w.centroid = w.centroid * (1 / n);
  // A hook drawn to scale reaches out from its end by about its bend's
  // diameter.
  if (!w.bar.empty() && !w.bar.front().pieces.empty()) {
    for (const HookWish& h : w.hooks) {
      const Point end = h.first ? w.bar.front().from : w.bar.back().pieces.back().to;
      const double r = hookRadiusAtScale(h.length, h.bend, h.intoTie ? kTieHookTail : kHookTail, 1);
      if (r > 0) w.box.add(Box::around(end, 4 * r, 4 * r));
    }
  }
  return w;
}

// The sketch at one scale; fits is false when a label found no place or
// the drawing leaves the cell.
Sketch atScale(const Walk& w, double scale, const Box& cell, const LabelFont& font) {
  Sketch sk;
  const Transform tf{cell.center(), w.box.empty() ? Point{} : w.box.center(), scale};
  Obstacles obs;
  for (const Stroke& s : w.bar) sk.strokes.push_back(transformed(s, tf));
  for (const Stroke& s : w.helpers) sk.strokes.push_back(transformed(s, tf));
  for (const Polyline& part : w.parts) {
    Polyline p;
    for (const Point& q : part) p.push_back(tf.apply(q));
    sk.parts.push_back(std::move(p));
  }
  sk.barParts = w.barParts;
  const Point centroid = tf.apply(w.centroid);

  // Hooks to scale where that is large enough to be read, else at the
  // smallest size that is, their labels then marked as not to scale.
  struct PlacedHook {
    Point at, out;
    Box box;
    std::string text;
    bool notToScale;
    int part;
  };
  std::vector<PlacedHook> hooks;
  const std::size_t barStrokes = w.bar.size();
  for (const HookWish& h : w.hooks) {
    if (barStrokes == 0) break;
    // The end and the direction out of the bar there, from the bar itself.
    Point at, out;
    if (h.first) {
      const Stroke& s = sk.strokes.front();
      if (s.pieces.empty()) continue;
      const Cubic& q = s.pieces.front();
      at = s.from;
      out = at - (norm(q.c1 - at) > 1e-9 ? q.c1 : q.to);
    } else {
      const Stroke& s = sk.strokes[barStrokes - 1];
      if (s.pieces.empty()) continue;
      const Cubic& q = s.pieces.back();
      const Point before = s.pieces.size() > 1 ? s.pieces[s.pieces.size() - 2].to : s.from;
      at = q.to;
      out = at - (norm(at - q.c2) > 1e-9 ? q.c2 : before);
    }
    out = unit(out);
    // Left of `out` in the bar's coordinates is the page's right-hand turn.
    const Point left{out.y, -out.x};
    Point n = left;
    if (h.side < 0) n = left * -1.0;
    if (h.side == 0) {
      const Point toBar = centroid - at;
      n = dot(toBar, left) >= 0 ? left : left * -1.0;
      // A straight bar has no inside: its hooks turn up the page.
      if (std::fabs(dot(unit(toBar), left)) < 1e-6) n = left.y <= 0 ? left : left * -1.0;
    }
    const double tail = h.intoTie ? kTieHookTail : kHookTail;
    const double r = hookRadiusAtScale(h.length, h.bend, tail, scale);
    const bool toScale = r >= kHookRadius;
    Stroke hs = toScale ? hookStroke(at, out, n, h.bend, r, tail * r / kHookRadius)
                        : hookStroke(at, out, n, h.bend, kHookRadius, tail);
    hs.hookAt = h.first ? 1 : 2;
    sk.parts.push_back(flatten(hs));
    sk.barParts.push_back(true);
    hooks.push_back({at, out, strokeBounds(hs), h.text, !toScale && h.length > 0,
                     static_cast<int>(sk.parts.size() - 1)});
    sk.strokes.push_back(std::move(hs));
  }

  for (const Stroke& s : sk.strokes) {
    obs.lines.push_back(flatten(s));
    obs.halfWidths.push_back((s.helper ? sk.helperWidth : sk.barWidth) / 2);
  }
  obs.parts = &sk.parts;

  // Hook labels first: they have the least room.
  for (const PlacedHook& h : hooks) {
    if (h.text.empty()) continue;
    Label l;
    const Point c = h.box.center();
    const std::vector<int> named{h.part};
    if (!place(h.text, c, c + h.out, h.out, 0.0, font, cell, obs, l, sk.strays, named) &&
        !place(h.text, c, c + Point{h.out.y, -h.out.x}, Point{h.out.y, -h.out.x}, 0.0, font, cell,
               obs, l, sk.strays, named)) {
      sk.fits = false;
      continue;
    }
    l.notToScale = h.notToScale;
    l.names = Names::Part;
    l.part = h.part;
    sk.labels.push_back(l);
  }
  for (const LabelWish& lw : w.labels) {
    const Point a = tf.apply(lw.a), b = tf.apply(lw.b);
    Label l;
    if (lw.angle) {
      const Point v = tf.apply(lw.vertex);
      const Point d1 = unit(Transform::direction(lw.leg1)),
                  d2 = unit(Transform::direction(lw.leg2));
      if (!placeAngle(lw.text, v, d1, d2, lw.clearOfVertex * scale, lw.bend, font, cell, obs, l)) {
        sk.fits = false;
        continue;
      }
      l.names = Names::Angle;
      l.notToScale = lw.notToScale;
      l.vertex = v;
      l.leg1 = d1;
      l.leg2 = d2;
      l.bend = lw.bend;
      sk.labels.push_back(l);
      continue;
    }
    const Point d = unit(b - a);
    // Left of a-b in the bar's coordinates, as a page direction.
    const Point left{d.y, -d.x};
    Point n = left;
    if (lw.side < 0) n = left * -1.0;
    if (lw.side == 0) {
      const Point mid = a + (b - a) * 0.5;
      const double s = dot(mid - centroid, left);
      if (std::fabs(s) > 1e-6)
        n = s > 0 ? left : left * -1.0;
      else
        n = left.y < 0 || (left.y == 0 && left.x > 0) ? left : left * -1.0;
    }
    std::vector<int> named;
    if (lw.part >= 0) named.push_back(lw.part);
    if (!place(lw.text, a, b, n, lw.t, font, cell, obs, l, sk.strays, named)) {
      sk.fits = false;
      continue;
    }
    l.notToScale = lw.notToScale;
    if (lw.part >= 0) {
      l.names = Names::Part;
      l.part = lw.part;
    }
    sk.labels.push_back(l);
  }
  if (!cell.contains(sk.bounds())) sk.fits = false;
  return sk;
}

}  // namespace

Sketch layOutSketch(const SketchInput& in, const Box& cell, const LabelFont& font, bool tidy) {
  const Walk w = walk(in);
  // Room kept around the bar for its labels and hooks.
  const double padX = std::min(cell.width() * 0.12, 36.0);
  const double padY = font.height() + 4.5;
  const double mw = w.box.width(), mh = w.box.height();
  const double room = 1e6;
  double scale = std::min(mw > 1e-9 ? (cell.width() - 2 * padX) / mw : room,
                          mh > 1e-9 ? (cell.height() - 2 * padY) / mh : room);
  if (scale == room || !(scale > 0)) scale = 1;
  // The largest scale at which everything fits; failing that, the attempt
  // that left the fewest labels out.
  Sketch best;
  std::size_t bestPlaced = 0;
  for (int attempt = 0; attempt < 10; ++attempt, scale *= 0.85) {
    Sketch sk = atScale(w, scale, cell, font);
    if (tidy && sk.strays > 0) sk.fits = false;
    if (sk.fits) {
      best = std::move(sk);
      break;
    }
    if (attempt == 0 || (cell.contains(sk.bounds()) && sk.labels.size() > bestPlaced)) {
      bestPlaced = sk.labels.size();
      best = std::move(sk);
    }
  }
  const Box b = best.bounds();
  if (!b.empty()) best.shift(cell.center() - b.center());
  if (!cell.contains(best.bounds())) best.fits = false;
  return best;
}

}  // namespace takeoff::pdf
