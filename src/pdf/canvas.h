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
  // Made before the faces and gone after them.
  struct Library {
    FT_Library handle = nullptr;
    Library();
    ~Library();
  } library_;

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

// Where a font file of DejaVu is found on this system, or empty.
std::string findDejaVu(const std::string& file);

// Sets text on a fixed pitch: character k of `text` at x0 + k x pitch,
// blanks and control characters left empty. `bytes` is one column a byte,
// as the reports are; a UTF-8 sequence is drawn as its character in its
// first column, any other byte above 127 as the Latin-1 character.
class TextSetter {
 public:
  void columns(cairo_t* cr, Face& face, double size, double x0, double baseline, double pitch,
               std::string_view bytes);
  // UTF-8 text on the monospaced pitch of `size`.
  void text(cairo_t* cr, Face& face, double size, Point baseline, std::string_view utf8);

 private:
  std::vector<cairo_glyph_t> glyphs_;
};

// Draws a sketch: the bar, its hooks, its dimension lines and labels.
void drawSketch(cairo_t* cr, const Sketch& sketch, Face& face, const LabelFont& font,
                TextSetter& text);

}  // namespace takeoff::pdf
