// Drawing onto a cairo surface: the DejaVu fonts, text set glyph by glyph
// on a fixed pitch (so that a report's columns stay columns and its text
// stays real, selectable text), and the sketches of the layout.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/layout/sketch.h"

namespace takeoff::pdf {

// One font file, for cairo and for its glyph numbers.
class Face {
 public:
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face();
  // False when the file cannot be read as a font.
  bool load(FT_Library library, const std::string& path);
  cairo_font_face_t* cairo() const { return cairo_; }
  unsigned glyph(char32_t c);
  const std::string& path() const { return path_; }

 private:
  FT_Face ft_ = nullptr;
  cairo_font_face_t* cairo_ = nullptr;
  std::array<unsigned, 256> latin_{};
  std::string path_;
};

// DejaVu Sans Mono, regular and bold.
class Fonts {
 public:
  Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // Empty when both faces were loaded; else the file that was looked for.
  const std::string& missing() const { return missing_; }
  Face regular;
  Face bold;

 private:
  std::string missing_;
};

// What a page draws, gathered and then drawn at once: text by face, size
// and shade, lines by width, dash and shade. cairo's PDF surface spends
// most of its time on each drawing operation of a page, so a page is a
// dozen of them however many rows and sketches it holds.
class Ink {
 public:
  // Text on a fixed pitch: character k at x0 + k x pitch, blanks and control
  // characters left empty. `bytes` is one column a byte, as the reports are;
  // a UTF-8 sequence is its character in its first column, any other byte
  // above 127 the Latin-1 character.
  void columns(Face& face, double size, double x0, double baseline, double pitch,
               std::string_view bytes, double grey = 0);
  // UTF-8 text on the monospaced pitch of `size`; a byte above 159 that
  // starts no UTF-8 sequence is the Latin-1 character.
  void text(Face& face, double size, Point baseline, std::string_view utf8, double grey = 0);
  // A line of cubic pieces; straight pieces are drawn as lines.
  void stroke(const Stroke& s, double width, bool dashed, double grey = 0);
  void line(Point a, Point b, double width, double grey = 0);
  // The bar, hooks, dimension lines and labels of a sketch.
  void sketch(const Sketch& sketch, Face& face, const LabelFont& font);

  // Draws everything gathered, lines under text, and forgets it.
  void draw(cairo_t* cr);

 private:
  struct Glyphs {
    Face* face;
    double size;
    double grey;
    std::vector<cairo_glyph_t> glyphs;
  };
  struct Path {
    double width;
    bool dashed;
    double grey;
    std::vector<Stroke> strokes;
  };
  Glyphs& glyphsFor(Face& face, double size, double grey);
  Path& pathFor(double width, bool dashed, double grey);
  std::vector<Glyphs> glyphs_;
  std::vector<Path> paths_;
};

}  // namespace takeoff::pdf
