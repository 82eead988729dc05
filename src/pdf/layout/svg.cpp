/*
 * Writes a laid-out schedule page as one SVG string, which small helpers append to in turn. The
 * page's rules come first, then its text, then the sketches, because SVG paints in document order
 * and later elements cover earlier ones. Coordinates are the layout's own, unscaled, and go
 * through one number formatter.
 */
#include "pdf/layout/svg.h"

#include <cmath>

namespace takeoff::pdf {

namespace {

// Hundredths of a point, without trailing zeros: rounded half to even on
// the product, the same digits on every platform.
void number(std::string& out, double v) {
  // 0.125 becomes 12.5, which rounds to the even 12 and prints as 0.12; 0.375 becomes 37.5 and
  // prints as 0.38.
  const double h = std::nearbyint(v * 100);
  // Written as a negated test so that NaN, which fails every comparison, also ends as 0. It keeps
  // the cast below within range too.
  if (!(std::fabs(h) < 1e15)) {
    out += '0';
    return;
  }
  auto n = static_cast<long long>(h);
  // The sign is taken after rounding, so -0.001 prints as 0 and not -0.
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char digits[24];
  int k = 0;
  // Digits come out lowest first and are reversed below. The `k == 0` test forces one digit, so a
  // half prints as 0.5.
  for (long long w = n / 100; k == 0 || w > 0; w /= 10)
    digits[k++] = static_cast<char>('0' + w % 10);
  while (k > 0) out += digits[--k];
  // 1205 hundredths print as 12.05 and 1250 as 12.5.
  const int frac = static_cast<int>(n % 100);
  if (frac != 0) {
    out += '.';
    out += static_cast<char>('0' + frac / 10);
    if (frac % 10 != 0) out += static_cast<char>('0' + frac % 10);
  }
}

void point(std::string& out, Point p) {
  number(out, p.x);
  out += ',';
  number(out, p.y);
}

// Inch marks and other markup characters become entities; bytes of multi-byte UTF-8 characters
// pass through unchanged.
void escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a degree sign, two bytes long,
// counts once.
std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A run of text on the monospaced pitch the layout measured it by.
void text(std::string& out, Point baseline, double size, bool bold, std::string_view utf8,
          const char* fill = nullptr) {
  if (utf8.find_first_not_of(' ') == std::string_view::npos) return;
  out += "<text xml:space=\"preserve\" x=\"";
  number(out, baseline.x);
  out += "\" y=\"";
  number(out, baseline.y);
  out += "\" font-size=\"";
  number(out, size);
  out += "\" textLength=\"";
  // Holds the run to its measured width even when the browser falls back to another font: 10
  // characters at size 7 take 42.14.
  number(out, static_cast<double>(characters(utf8)) * LabelFont::kAdvance * size);
  out += '"';
  if (bold) out += " font-weight=\"bold\"";
  // Without a fill of its own the run inherits the black of the group around it.
  if (fill != nullptr) {
    out += " fill=\"";
    out += fill;
    out += '"';
  }
  out += '>';
  escaped(out, utf8);
  out += "</text>\n";
}

void stroke(std::string& out, const Stroke& s, double width, bool dashed, const char* colour) {
  if (s.pieces.empty()) return;
  out += "<path fill=\"none\" d=\"M";
  point(out, s.from);
  Point from = s.from;
  for (const Cubic& q : s.pieces) {
    // The test needs the piece's start, so `from` must move to the end of each piece. A straight
    // piece drops its control points and writes only its end.
    if (straightPiece(from, q)) {
      out += 'L';
    } else {
      out += 'C';
      point(out, q.c1);
      out += ' ';
      point(out, q.c2);
      out += ' ';
    }
    point(out, q.to);
    from = q.to;
  }
  out += "\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"";
  number(out, width);
  out += '"';
  if (dashed) out += " stroke-dasharray=\"1.8 1.4\"";
  out += "/>\n";
}

void sketch(std::string& out, const Sketch& sk, const LabelFont& font) {
  // Dimension lines under the bar, as on the printed page.
  for (const Stroke& s : sk.strokes)
    if (s.helper) stroke(out, s, sk.helperWidth, true, "#595959");
  for (const Stroke& s : sk.strokes)
    if (!s.helper) stroke(out, s, sk.barWidth, false, "#000");
  for (const Label& l : sk.labels) {
    text(out, l.baseline, font.size, false, l.text);
    // Underlined where not to scale, as the printed page has it.
    if (!l.notToScale) continue;
    // y grows downwards, so adding the drop puts the line under the text: a baseline at 100 gives
    // 100.9.
    const double y = l.baseline.y + kUnderlineDrop;
    out += "<line x1=\"";
    number(out, l.box.x0);
    out += "\" y1=\"";
    number(out, y);
    out += "\" x2=\"";
    number(out, l.box.x1);
    out += "\" y2=\"";
    number(out, y);
    out += "\" stroke=\"#000\" stroke-width=\"";
    number(out, kUnderlineWidth);
    out += "\"/>\n";
  }
}

// The view box and the size are equal, so one unit stays one unit. The element is left open for
// the caller to close.
void open(std::string& out, const Box& view) {
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
  number(out, view.x0);
  out += ' ';
  number(out, view.y0);
  out += ' ';
  number(out, view.width());
  out += ' ';
  number(out, view.height());
  out += "\" width=\"";
  number(out, view.width());
  out += "\" height=\"";
  number(out, view.height());
  out +=
      "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" fill=\"none\" "
      "xml:space=\"preserve\" style=\"white-space:pre\">\n";
}

}  // namespace

std::string svgOfPage(const SchedulePage& page, const PageSize& size) {
  std::string out;
  open(out, Box::of(0, 0, size.width, size.height));
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  for (const Rule& r : page.rules) {
    out += "<line x1=\"";
    number(out, r.a.x);
    out += "\" y1=\"";
    number(out, r.a.y);
    out += "\" x2=\"";
    number(out, r.b.x);
    out += "\" y2=\"";
    number(out, r.b.y);
    out += "\" stroke=\"";
    out += r.grey ? "#a6a6a6" : "#000";
    out += "\" stroke-width=\"";
    number(out, r.width);
    out += "\"/>\n";
  }
  // The root sets fill to none, so text would be invisible without this group.
  out += "<g fill=\"#000\">\n";
  for (const TextRun& t : page.texts) text(out, t.baseline, t.size, t.bold, t.text);
  // The default size must be the one the sketches were laid out with, since their label boxes are
  // already fixed.
  const LabelFont font;
  for (const SketchCell& c : page.sketches) {
    // Each sketch in a group of its own that names its cell.
    out += "<g class=\"sketch\" data-cell=\"";
    number(out, c.cell.x0);
    out += ' ';
    number(out, c.cell.y0);
    out += ' ';
    number(out, c.cell.width());
    out += ' ';
    number(out, c.cell.height());
    out += "\">\n";
    sketch(out, c.sketch, font);
    out += "</g>\n";
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace takeoff::pdf
