#include "pdf/canvas.h"

#include <cairo-ft.h>
#include <unistd.h>

namespace takeoff::pdf {

namespace {

// The folders fonts-dejavu-core and the other systems' packages use.
constexpr const char* kFontFolders[] = {
    "/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",   "/usr/share/fonts/TTF/",
    "/usr/local/share/fonts/",           "/usr/share/fonts/truetype/",
};

// The code point of the UTF-8 sequence at s[i], with its length; 0 for a
// byte that starts no valid sequence.
char32_t decodeUtf8(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  length = 1;
  int more = 0;
  char32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + static_cast<std::size_t>(more) >= s.size()) return 0;
  for (int k = 1; k <= more; ++k) {
    const unsigned char t = b(i + static_cast<std::size_t>(k));
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  length = static_cast<std::size_t>(more) + 1;
  return cp;
}

}  // namespace

Face::~Face() {
  if (cairo_ != nullptr) cairo_font_face_destroy(cairo_);
  if (ft_ != nullptr) FT_Done_Face(ft_);
}

bool Face::load(FT_Library library, const std::string& path) {
  if (path.empty() || FT_New_Face(library, path.c_str(), 0, &ft_) != 0) {
    ft_ = nullptr;
    return false;
  }
  cairo_ = cairo_ft_font_face_create_for_ft_face(ft_, 0);
  for (unsigned c = 0; c < 256; ++c) latin_[c] = FT_Get_Char_Index(ft_, c);
  path_ = path;
  return true;
}

unsigned Face::glyph(char32_t c) {
  if (c < 256) return latin_[c];
  return ft_ != nullptr ? FT_Get_Char_Index(ft_, c) : 0;
}

std::string findDejaVu(const std::string& file) {
  for (const char* folder : kFontFolders) {
    const std::string p = std::string(folder) + file;
    if (::access(p.c_str(), R_OK) == 0) return p;
  }
  return {};
}

Fonts::Library::Library() {
  if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
}

Fonts::Library::~Library() {
  if (handle != nullptr) FT_Done_FreeType(handle);
}

Fonts::Fonts() {
  if (library_.handle == nullptr ||
      !regular.load(library_.handle, findDejaVu("DejaVuSansMono.ttf")))
    missing_ = "DejaVuSansMono.ttf";
  else if (!bold.load(library_.handle, findDejaVu("DejaVuSansMono-Bold.ttf")))
    missing_ = "DejaVuSansMono-Bold.ttf";
}

void TextSetter::columns(cairo_t* cr, Face& face, double size, double x0, double baseline,
                         double pitch, std::string_view bytes) {
  glyphs_.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    char32_t cp = 0;
    if (c > 0x20 && c < 0x7F)
      cp = c;
    else if (c >= 0x80 && (cp = decodeUtf8(bytes, i, length)) == 0 && c >= 0xA0)
      cp = c;  // Latin-1
    if (cp != 0) {
      const unsigned g = face.glyph(cp);
      if (g != 0) glyphs_.push_back({g, x0 + static_cast<double>(i) * pitch, baseline});
    }
    i += length;
  }
  if (glyphs_.empty()) return;
  cairo_set_font_face(cr, face.cairo());
  cairo_set_font_size(cr, size);
  cairo_show_glyphs(cr, glyphs_.data(), static_cast<int>(glyphs_.size()));
}

void TextSetter::text(cairo_t* cr, Face& face, double size, Point baseline, std::string_view utf8) {
  glyphs_.clear();
  const double pitch = LabelFont::kAdvance * size;
  std::size_t k = 0;
  for (std::size_t i = 0; i < utf8.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 1;
    char32_t cp = c < 0x80 ? c : decodeUtf8(utf8, i, length);
    if (cp > 0x20 && cp != 0x7F) {
      const unsigned g = face.glyph(cp);
      if (g != 0) glyphs_.push_back({g, baseline.x + static_cast<double>(k) * pitch, baseline.y});
    }
    i += length;
  }
  if (glyphs_.empty()) return;
  cairo_set_font_face(cr, face.cairo());
  cairo_set_font_size(cr, size);
  cairo_show_glyphs(cr, glyphs_.data(), static_cast<int>(glyphs_.size()));
}

void drawSketch(cairo_t* cr, const Sketch& sketch, Face& face, const LabelFont& font,
                TextSetter& text) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int pass = 0; pass < 2; ++pass) {
    // Dimension lines first, thin and dashed; the bar over them.
    const bool helpers = pass == 0;
    if (helpers) {
      const double dash[] = {1.8, 1.4};
      cairo_set_dash(cr, dash, 2, 0);
      cairo_set_line_width(cr, sketch.helperWidth);
      cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    } else {
      cairo_set_dash(cr, nullptr, 0, 0);
      cairo_set_line_width(cr, sketch.barWidth);
      cairo_set_source_rgb(cr, 0, 0, 0);
    }
    bool any = false;
    for (const Stroke& s : sketch.strokes) {
      if (s.helper != helpers || s.pieces.empty()) continue;
      cairo_move_to(cr, s.from.x, s.from.y);
      for (const Cubic& q : s.pieces)
        cairo_curve_to(cr, q.c1.x, q.c1.y, q.c2.x, q.c2.y, q.to.x, q.to.y);
      any = true;
    }
    if (any) cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const Label& l : sketch.labels) text.text(cr, face, font.size, l.baseline, l.text);
  cairo_restore(cr);
}

}  // namespace takeoff::pdf
