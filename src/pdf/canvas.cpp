#include "pdf/canvas.h"

#include <cairo-ft.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "pdf/layout/font_files.h"
#include "records/base/card_text.h"

namespace takeoff::pdf {

namespace {

// The character drawn for card text at s[i], 0 for none (a blank or a
// control), with the bytes it takes.
char32_t drawnAt(std::string_view s, std::size_t i, std::size_t& length) {
  const records::CardCharacter ch = records::cardCharacterAt(s, i);
  length = ch.length;
  return ch.code == ' ' || records::controlCharacter(ch.code) ? 0 : ch.code;
}

}  // namespace

namespace {

// cairo may hold a font face in its caches after its last use here: the
// FreeType face goes with the cairo face, whenever cairo lets it go.
const cairo_user_data_key_t kFreeTypeFace{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

Face::~Face() {
  if (cairo_ != nullptr) cairo_font_face_destroy(cairo_);
}

bool Face::load(FT_Library library, const std::string& path) {
  if (path.empty() || FT_New_Face(library, path.c_str(), 0, &ft_) != 0) {
    ft_ = nullptr;
    return false;
  }
  cairo_ = cairo_ft_font_face_create_for_ft_face(ft_, 0);
  if (cairo_font_face_set_user_data(cairo_, &kFreeTypeFace, ft_, doneFace) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairo_);
    FT_Done_Face(ft_);
    cairo_ = nullptr;
    ft_ = nullptr;
    return false;
  }
  for (unsigned c = 0; c < 256; ++c) latin_[c] = FT_Get_Char_Index(ft_, c);
  path_ = path;
  return true;
}

unsigned Face::glyph(char32_t c) {
  if (c < 256) return latin_[c];
  return ft_ != nullptr ? FT_Get_Char_Index(ft_, c) : 0;
}

namespace {

// A FreeType library for each set of fonts, so that threads drawing parts
// of a document at once share none; kept for the process, as cairo may
// hold the faces it made in its caches after their last use.
FT_Library newFreeType() {
  static std::mutex mutex;
  static auto* const libraries = new std::vector<FT_Library>;
  FT_Library l = nullptr;
  if (FT_Init_FreeType(&l) != 0) return nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  libraries->push_back(l);
  return l;
}

}  // namespace

Fonts::Fonts() {
  FT_Library library = newFreeType();
  if (library == nullptr || !regular.load(library, findDejaVu(kMonoFile)))
    missing_ = kMonoFile;
  else if (!bold.load(library, findDejaVu(kMonoBoldFile)))
    missing_ = kMonoBoldFile;
}

Ink::Glyphs& Ink::glyphsFor(Face& face, double size, double grey) {
  for (Glyphs& g : glyphs_)
    if (g.face == &face && g.size == size && g.grey == grey) return g;
  glyphs_.push_back({&face, size, grey, {}});
  return glyphs_.back();
}

Ink::Path& Ink::pathFor(double width, bool dashed, double grey) {
  for (Path& p : paths_)
    if (p.width == width && p.dashed == dashed && p.grey == grey) return p;
  paths_.push_back({width, dashed, grey, {}});
  return paths_.back();
}

void Ink::columns(Face& face, double size, double x0, double baseline, double pitch,
                  std::string_view bytes, double grey) {
  std::vector<cairo_glyph_t>* out = nullptr;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    const char32_t cp = c > 0x20 && c < 0x7F ? c : drawnAt(bytes, i, length);
    if (cp != 0) {
      const unsigned g = face.glyph(cp);
      if (g != 0) {
        if (out == nullptr) out = &glyphsFor(face, size, grey).glyphs;
        out->push_back({g, x0 + static_cast<double>(i) * pitch, baseline});
      }
    }
    i += length;
  }
}

void Ink::text(Face& face, double size, Point baseline, std::string_view utf8, double grey) {
  const double pitch = LabelFont::kAdvance * size;
  std::vector<cairo_glyph_t>* out = nullptr;
  std::size_t k = 0;
  for (std::size_t i = 0; i < utf8.size(); ++k) {
    std::size_t length = 1;
    if (const char32_t cp = drawnAt(utf8, i, length); cp != 0) {
      const unsigned g = face.glyph(cp);
      if (g != 0) {
        if (out == nullptr) out = &glyphsFor(face, size, grey).glyphs;
        out->push_back({g, baseline.x + static_cast<double>(k) * pitch, baseline.y});
      }
    }
    i += length;
  }
}

void Ink::stroke(const Stroke& s, double width, bool dashed, double grey) {
  if (!s.pieces.empty()) pathFor(width, dashed, grey).strokes.push_back(s);
}

void Ink::line(Point a, Point b, double width, double grey) {
  Stroke s{a, {{a, b, b}}, false};
  pathFor(width, false, grey).strokes.push_back(s);
}

void Ink::sketch(const Sketch& sk, Face& face, const LabelFont& font) {
  for (const Stroke& s : sk.strokes)
    stroke(s, s.helper ? sk.helperWidth : sk.barWidth, s.helper, s.helper ? 0.35 : 0);
  for (const Label& l : sk.labels) {
    text(face, font.size, l.baseline, l.text);
    if (l.notToScale) {
      const double y = l.baseline.y + kUnderlineDrop;
      line({l.box.x0, y}, {l.box.x1, y}, kUnderlineWidth, 0);
    }
  }
}

void Ink::draw(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Dashed and grey lines first: the bars and the rules over them.
  std::stable_sort(paths_.begin(), paths_.end(), [](const Path& a, const Path& b) {
    return (a.dashed ? 0 : 1) < (b.dashed ? 0 : 1) || (a.dashed == b.dashed && a.grey > b.grey);
  });
  for (const Path& p : paths_) {
    if (p.dashed) {
      const double dash[] = {1.8, 1.4};
      cairo_set_dash(cr, dash, 2, 0);
    } else {
      cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_set_line_width(cr, p.width);
    cairo_set_source_rgb(cr, p.grey, p.grey, p.grey);
    for (const Stroke& s : p.strokes) {
      cairo_move_to(cr, s.from.x, s.from.y);
      Point from = s.from;
      for (const Cubic& q : s.pieces) {
        // A straight piece as a line: a third of the numbers in the file.
        if (straightPiece(from, q))
          cairo_line_to(cr, q.to.x, q.to.y);
        else
          cairo_curve_to(cr, q.c1.x, q.c1.y, q.c2.x, q.c2.y, q.to.x, q.to.y);
        from = q.to;
      }
    }
    cairo_stroke(cr);
  }
  for (const Glyphs& g : glyphs_) {
    if (g.glyphs.empty()) continue;
    cairo_set_source_rgb(cr, g.grey, g.grey, g.grey);
    cairo_set_font_face(cr, g.face->cairo());
    cairo_set_font_size(cr, g.size);
    cairo_show_glyphs(cr, g.glyphs.data(), static_cast<int>(g.glyphs.size()));
  }
  cairo_restore(cr);
  glyphs_.clear();
  paths_.clear();
}

}  // namespace takeoff::pdf
