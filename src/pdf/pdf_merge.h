// One PDF from several that cairo wrote for consecutive runs of its pages:
// cairo sets text at a cost per glyph that no drawing order avoids, so a
// long document is drawn in parts side by side and joined here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace takeoff::pdf {

// A bookmark: its title, the page it opens (0-based in the whole
// document) and its depth (0 at the top).
struct Bookmark {
  std::string title;
  std::size_t page = 0;
  int depth = 0;
};

struct DocumentInfo {
  std::string title;
  std::string creator;
  std::string producer;
  std::string created;  // D:YYYYMMDDHHmmSSZ, or empty
};

// Where the joined PDF goes, a piece at a time, in order.
using PdfBytes = std::function<void(std::string_view)>;

// The pages of `parts`, in order, as one PDF with the bookmarks and the
// document information given, to `write` as it is made (a mebibyte at a
// time), each part let go once it is written. Each part is a whole PDF as
// cairo writes it (a cross-reference table, one page tree, no bookmarks);
// the text of a part's dictionaries holds no strings of the run's own.
// False for a part that is not such a PDF, found before anything is
// written (but for a part whose table points into the middle of its text).
bool mergePdfParts(std::vector<std::string>& parts, const std::vector<Bookmark>& bookmarks,
                   const DocumentInfo& info, const PdfBytes& write);

}  // namespace takeoff::pdf
