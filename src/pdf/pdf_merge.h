// One PDF from several that cairo wrote for consecutive runs of its pages:
// cairo sets text at a cost per glyph that no drawing order avoids, so a
// long document is drawn in parts side by side and joined here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/files/spool.h"

namespace takeoff::pdf {

// A bookmark: its title, the page it opens (0-based in the whole
// document) and its depth (0 at the top, one level below the one before it
// at most).
struct Bookmark {
  records::HeldText<24> title;
  std::uint64_t page = 0;
  int depth = 0;
};
using Bookmarks = records::HeldList<Bookmark>;

struct DocumentInfo {
  std::string title;
  std::string creator;
  std::string producer;
  std::string created;  // D:YYYYMMDDHHmmSSZ, or empty
};

// Where the joined PDF goes, a piece at a time, in order.
using PdfBytes = std::function<void(std::string_view)>;

// One PDF from parts added in order, written to `write` as it is made (a
// mebibyte at a time): what it keeps of a part once written is where its
// objects and pages are, in temporary files past a few thousand. Each part
// is a whole PDF as cairo writes it (a cross-reference table, one page
// tree, no bookmarks); the text of a part's dictionaries holds no strings
// of the run's own.
class PdfJoiner {
 public:
  explicit PdfJoiner(const PdfBytes& write);
  PdfJoiner(const PdfJoiner&) = delete;
  PdfJoiner& operator=(const PdfJoiner&) = delete;
  ~PdfJoiner();
  // The pages of `parts` after those added before, each part let go once
  // written. False for a part that is not such a PDF, found before any of
  // these parts is written (but for a part whose table points into the
  // middle of its text).
  bool add(std::vector<std::string>& parts);
  // The page tree, the bookmarks, the document information, the table.
  void finish(const Bookmarks& bookmarks, const DocumentInfo& info);

 private:
  class Writer;
  std::unique_ptr<Writer> w_;
  records::HeldList<long> pages_;  // the page objects, in order
};

}  // namespace takeoff::pdf
