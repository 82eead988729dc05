// Points, boxes and the flattened outline of a drawing, in points (1/72
// inch) on a page whose y axis runs down, as cairo's is.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "pdf/layout/angles.h"

namespace takeoff::pdf {

struct Point {
  double x = 0;
  double y = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline double norm(Point a) { return hypotenuse(a.x, a.y); }
inline Point unit(Point a) {
  const double n = norm(a);
  return n > 0 ? a * (1 / n) : Point{1, 0};
}
// The vector turned a quarter turn counter-clockwise (in y-up coordinates).
inline Point leftOf(Point a) { return {-a.y, a.x}; }

// An axis-aligned box; an empty one has x0 > x1.
struct Box {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  static Box of(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1}; }
  static Box around(Point c, double w, double h) {
    return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
  }
  bool empty() const { return x0 > x1 || y0 > y1; }
  double width() const { return empty() ? 0 : x1 - x0; }
  double height() const { return empty() ? 0 : y1 - y0; }
  Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  void add(Point p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  void add(const Box& b) {
    if (b.empty()) return;
    add(Point{b.x0, b.y0});
    add(Point{b.x1, b.y1});
  }
  Box grown(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  Box shifted(Point d) const { return {x0 + d.x, y0 + d.y, x1 + d.x, y1 + d.y}; }
  bool contains(const Box& b) const {
    return b.empty() || (b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1);
  }
  bool overlaps(const Box& b) const {
    return !empty() && !b.empty() && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
  }
};

// True when the segment a-b passes through the inside of `box`.
inline bool segmentCrosses(Point a, Point b, const Box& box) {
  // Liang-Barsky clipping of the segment against the box.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 >= t1) return false;
  }
  return true;
}

// A drawn line as the points it passes through.
using Polyline = std::vector<Point>;

inline bool polylineCrosses(const Polyline& line, const Box& box) {
  for (std::size_t i = 1; i < line.size(); ++i)
    if (segmentCrosses(line[i - 1], line[i], box)) return true;
  return line.size() == 1 && box.contains(Box::around(line[0], 0, 0));
}

// The distance from p to the segment a-b.
inline double pointSegmentDistance(Point p, Point a, Point b) {
  const Point d = b - a;
  const double len2 = dot(d, d);
  const double t = len2 > 0 ? std::clamp(dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
  return norm(p - (a + d * t));
}

// The distance from `box` to the line, 0 where the line passes through it.
inline double polylineDistance(const Polyline& line, const Box& box) {
  if (box.empty() || line.empty()) return std::numeric_limits<double>::infinity();
  auto toBox = [&](Point p) {
    const double dx = std::max({box.x0 - p.x, 0.0, p.x - box.x1});
    const double dy = std::max({box.y0 - p.y, 0.0, p.y - box.y1});
    return hypotenuse(dx, dy);
  };
  double best = toBox(line[0]);
  const Point corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  for (std::size_t i = 1; i < line.size(); ++i) {
    const Point a = line[i - 1], b = line[i];
    if (segmentCrosses(a, b, box)) return 0;
    best = std::min(best, toBox(b));
    for (const Point& c : corners) best = std::min(best, pointSegmentDistance(c, a, b));
  }
  return best;
}

}  // namespace takeoff::pdf
