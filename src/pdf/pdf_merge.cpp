/*
 * Joins PDFs that each hold a run of pages into one file, renumbering their objects so that no two
 * clash. Each part goes through parse, which finds its objects by the cross-reference table, and
 * add, which copies them with new numbers and drops the part's catalog, information and page tree.
 * One Writer hands out the numbers, buffers the output and notes where each object begins. The new
 * page tree, bookmarks, information, catalog and table come last, in finish, once the pages are
 * known. Objects other than the page tree's root must be written in the order their numbers were
 * reserved.
 */
#include "pdf/pdf_merge.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include "records/base/card_text.h"
#include "records/ends/run_end.h"

namespace takeoff::pdf {

namespace {

// A number at `at` (digits), or nothing.
std::optional<long> numberAt(std::string_view s, std::size_t at, std::size_t* end = nullptr) {
  long v = 0;
  // from_chars skips no spaces, so `at` must be on the number itself. A number too large for a
  // long also gives nothing.
  const auto r = std::from_chars(s.data() + at, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr == s.data() + at) return std::nullopt;
  if (end != nullptr) *end = static_cast<std::size_t>(r.ptr - s.data());
  return v;
}

// The object number of the reference "N 0 R" after `key` in `dict`.
std::optional<long> referenceAfter(std::string_view dict, std::string_view key) {
  const std::size_t at = dict.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  // Moves past the key, then past any spaces, since numberAt does not skip them: "/Root 12 0 R"
  // gives 12. Only the first occurrence of the key is looked at.
  std::size_t p = at + key.size();
  while (p < dict.size() && dict[p] == ' ') ++p;
  return numberAt(dict, p);
}

// What may stand on either side of a reference. Without this test, digits that end a name or
// follow a decimal point could be taken for an object number.
bool delimiter(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '/' || c == '[' || c == ']' ||
         c == '<' || c == '>' || c == '(' || c == ')';
}

// A PDF as cairo writes it: its objects by number, where its pages are.
struct Part {
  std::string_view bytes;
  // Views into the bytes given to parse, so that string must stay alive and unchanged for as long
  // as they are used.
  std::map<long, std::string_view> objects;  // whole "N 0 obj ... endobj"
  // Object numbers within the part. An info of 0 means there is none, and no object in use has
  // that number.
  long catalog = 0, info = 0, pages = 0;
  std::vector<long> kids;
};

// Works from the end of the file, as the format intends: startxref gives the table, the table
// gives the objects, the trailer gives the catalog, and the catalog gives the page tree. False as
// soon as a step does not hold; `part` may then be half filled.
bool parse(std::string_view pdf, Part& part) {
  part.bytes = pdf;
  // The last occurrence counts, as the same word could turn up earlier in a stream's data.
  const std::size_t sx = pdf.rfind("startxref");
  if (sx == std::string_view::npos) return false;
  std::size_t p = sx + 9;
  while (p < pdf.size() && (pdf[p] == '\n' || pdf[p] == '\r' || pdf[p] == ' ')) ++p;
  const auto xref = numberAt(pdf, p);
  if (!xref || *xref <= 0 || static_cast<std::size_t>(*xref) >= pdf.size()) return false;
  const std::size_t x = static_cast<std::size_t>(*xref);
  if (pdf.compare(x, 5, "xref\n") != 0) return false;
  std::size_t q = x + 5;
  // The table must be a single section starting at object 0, so that an entry's index is its
  // object number.
  const auto first = numberAt(pdf, q, &q);
  if (!first || *first != 0) return false;
  const auto count = numberAt(pdf, q + 1, &q);
  if (!count || *count < 1) return false;
  while (q < pdf.size() && pdf[q] != '\n') ++q;
  ++q;
  std::vector<std::pair<std::size_t, long>> starts;
  // Entries are 20 bytes each: a ten-digit offset, a space, a five-digit generation, a space, then
  // at index 17 the letter for in use or free, and a two-byte line end.
  for (long i = 0; i < *count; ++i, q += 20) {
    if (q + 20 > pdf.size()) return false;
    if (pdf[q + 17] != 'n') continue;  // the free entry of object 0
    const auto offset = numberAt(pdf, q);
    if (!offset) return false;
    starts.emplace_back(static_cast<std::size_t>(*offset), i);
  }
  // Objects need not lie in the file in the order of their numbers. Sorted by offset, each one
  // runs to the start of the next and the last to the table: starts at 15 and 300 with the table
  // at 900 give 285 and 600 bytes.
  std::sort(starts.begin(), starts.end());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t from = starts[k].first;
    const std::size_t to = k + 1 < starts.size() ? starts[k + 1].first : x;
    // Fails when two entries share an offset or one points at or past the table.
    if (from >= to || to > pdf.size()) return false;
    part.objects[starts[k].second] = pdf.substr(from, to - from);
  }
  // q is now just past the last entry, so the keys are looked for in the trailer and not in the
  // objects.
  const std::string_view trailer = pdf.substr(q);
  const auto root = referenceAfter(trailer, "/Root");
  const auto info = referenceAfter(trailer, "/Info");
  if (!root || !part.objects.contains(*root)) return false;
  part.catalog = *root;
  part.info = info.value_or(0);
  const auto pages = referenceAfter(part.objects[*root], "/Pages");
  if (!pages || !part.objects.contains(*pages)) return false;
  part.pages = *pages;
  const std::string_view tree = part.objects[*pages];
  const std::size_t kids = tree.find("/Kids");
  if (kids == std::string_view::npos) return false;
  std::size_t k = tree.find('[', kids);
  const std::size_t end = tree.find(']', kids);
  if (k == std::string_view::npos || end == std::string_view::npos) return false;
  // Reads "[ 5 0 R 8 0 R ]" as 5 and 8. After each number it jumps past the R, or the generation 0
  // would be read as another page. The kids are taken as the pages themselves, not as further
  // levels of a tree.
  for (++k; k < end;) {
    if (tree[k] < '0' || tree[k] > '9') {
      ++k;
      continue;
    }
    std::size_t after = 0;
    const auto n = numberAt(tree, k, &after);
    if (!n) return false;
    part.kids.push_back(*n);
    k = tree.find('R', after);
    if (k == std::string_view::npos || k > end) return false;
    ++k;
  }
  return !part.kids.empty();
}

// `text` with every reference "N 0 R" renumbered by `map`.
void renumbered(std::string_view text, const std::map<long, long>& map, std::string& out) {
  // With 5 mapped to 12, "/Parent 5 0 R" becomes "/Parent 12 0 R", while the 5 in "/F5" is copied
  // as it is. A reference whose number is not in the map keeps it.
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c >= '0' && c <= '9' && (i == 0 || delimiter(text[i - 1]))) {
      std::size_t end = 0;
      const auto n = numberAt(text, i, &end);
      if (n && text.compare(end, 4, " 0 R") == 0 &&
          (end + 4 == text.size() || delimiter(text[end + 4]))) {
        const auto it = map.find(*n);
        out.append(std::to_string(it != map.end() ? it->second : *n)).append(" 0 R");
        i = end + 4;
        continue;
      }
      // A number that is no reference is copied from the text, not printed again, so leading zeros
      // stay.
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    out.push_back(c);
    ++i;
  }
}

// A text string: PDFDocEncoding for plain ASCII, else UTF-16BE from the
// UTF-8 (a byte that is not UTF-8 taken as Latin-1).
std::string pdfString(std::string_view s) {
  // The casts matter where char is signed: bytes from 0x80 up would otherwise compare as negative.
  const bool ascii = std::all_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (ascii) {
    std::string out = "(";
    for (char c : s) {
      // Parentheses and backslashes would end or alter a literal string, so each gets a backslash
      // before it. An empty text gives "()".
      if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back(')');
    return out;
  }
  static const char* const kHex = "0123456789ABCDEF";
  // FEFF is the byte order mark that tells a reader the string is UTF-16BE. A lone é comes out as
  // <FEFF00E9>.
  std::string out = "<FEFF";
  auto unit = [&](std::uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0xF]);
  };
  for (std::size_t i = 0; i < s.size();) {
    const records::CardCharacter ch = records::cardCharacterAt(s, i);
    std::uint32_t cp = ch.code;
    const std::size_t n = ch.length;
    // Control characters become spaces.
    if (cp < 0x20 || cp == 0x7F) cp = ' ';
    // Beyond 16 bits a character takes two surrogates: 1F600 less 10000 is F600, whose upper bits
    // 3D give D83D and lower ten bits 200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
    i += n;
  }
  out.push_back('>');
  return out;
}

}  // namespace

// The joined file: objects numbered from 1 in the order written, but for
// the page tree's root (1), written last.
class PdfJoiner::Writer {
 public:
  explicit Writer(const PdfBytes& write) : write_(write) {}
  long reserve() { return next_++; }
  void object(long number, std::string_view text) {
    place(number);
    out.append(std::to_string(number)).append(" 0 obj\n").append(text).append("\nendobj\n");
    flushIfFull();
  }
  // For text that already has its own "N 0 obj" and "endobj"; `number` serves only to note the
  // offset and must match the one in the text.
  void raw(long number, std::string_view whole) {
    place(number);
    out.append(whole);
    flushIfFull();
  }
  // An object written in pieces: begun, its text appended to `out`, ended.
  void begin(long number) {
    place(number);
    out.append(std::to_string(number)).append(" 0 obj\n");
  }
  void end() {
    out.append("\nendobj\n");
    flushIfFull();
  }
  void flushIfFull() {
    if (out.size() >= (std::size_t{1} << 20)) flush();
  }
  void finish(long catalog, long info) {
    // Taken before the table is appended, because startxref must point at its first byte.
    const std::uint64_t xref = at();
    // One more than the highest number reserved, as object 0 counts too.
    const auto size = static_cast<std::size_t>(next_);
    out.append("xref\n0 ").append(std::to_string(size)).append("\n0000000000 65535 f \n");
    char entry[32];
    records::HeldList<std::uint64_t>::Reader offsets(offsets_);
    for (std::size_t i = 1; i < size; ++i) {
      const std::uint64_t offset =
          i == 1 ? root_ : (i - 2 < offsets_.size() ? offsets[i - 2] : std::uint64_t{0});
      // Ten padded digits and the space before the newline make the entry exactly 20 bytes, which
      // readers rely on to find entry i by position.
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                    static_cast<unsigned long long>(offset));
      out.append(entry);
      flushIfFull();
    }
    out.append("trailer\n<< /Size ").append(std::to_string(size));
    out.append("\n   /Root ").append(std::to_string(catalog)).append(" 0 R");
    out.append("\n   /Info ").append(std::to_string(info)).append(" 0 R\n>>\n");
    out.append("startxref\n").append(std::to_string(xref)).append("\n%%EOF\n");
    flush();
  }
  // Offsets count from this header, which is why it is in the buffer from the start. The bytes
  // above 0x7F in the second line are the customary sign of a binary file.
  std::string out = "%PDF-1.5\n%\xB5\xED\xAE\xFB\n";

 private:
  // Unchanged by a flush, which moves the buffer's size into written_.
  std::uint64_t at() const { return written_ + out.size(); }
  // Where object `number` begins; every object but the root's comes in
  // the order of its number.
  void place(long number) {
    // The root is written after objects with higher numbers, so its offset is kept apart. The
    // others go at index number - 2, object 5 at index 3, with zeros filling in for numbers passed
    // over.
    if (number == 1) {
      root_ = at();
      return;
    }
    while (offsets_.size() + 2 < static_cast<std::size_t>(number)) offsets_.push_back(0);
    offsets_.push_back(at());
  }
  void flush() {
    write_(out);
    written_ += out.size();
    out.clear();
  }

  // A reference, not a copy: the function given to PdfJoiner must outlive it.
  const PdfBytes& write_;
  std::uint64_t written_ = 0;  // before `out`
  long next_ = 1;
  std::uint64_t root_ = 0;
  records::HeldList<std::uint64_t> offsets_;  // of objects 2 on
};

PdfJoiner::PdfJoiner(const PdfBytes& write) : w_(std::make_unique<Writer>(write)) {
  w_->reserve();  // the page tree's root, 1
}

// Defined here because unique_ptr can destroy a Writer only where its definition is known.
PdfJoiner::~PdfJoiner() = default;

bool PdfJoiner::add(std::vector<std::string>& parts) {
  // All parts are parsed before the first is written, so a part that parse rejects leaves the
  // output untouched.
  std::vector<Part> parsed(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parse(parts[i], parsed[i])) return false;
  Writer& w = *w_;
  constexpr long root = 1;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    Part& p = parsed[i];
    // Each kept object a number of its own; the part's page tree is the
    // document's.
    std::map<long, long> map;
    // Each page's /Parent names its part's page tree, so mapping that to the root hangs the pages
    // on the joined tree.
    map[p.pages] = root;
    // Numbers are reserved for the whole part before any object is written, since an object may
    // refer to a later one. Both loops go through the same sorted map, which keeps the writing in
    // number order.
    for (const auto& [n, text] : p.objects)
      if (n != p.catalog && n != p.info && n != p.pages) map[n] = w.reserve();
    for (long kid : p.kids) pages_.push_back(map.at(kid));
    std::string text;
    std::size_t looked = 0;
    for (const auto& [n, whole] : p.objects) {
      if (++looked % 4096 == 0) records::stopIfInterrupted();
      if (n == p.catalog || n == p.info || n == p.pages) continue;
      // The old number is cut off with the 6 characters of " 0 obj", and the new one is put in its
      // place.
      const std::size_t head = whole.find(" 0 obj");
      if (head == std::string_view::npos) return false;
      std::string_view body = whole.substr(head + 6);
      // A stream's data is copied as it is; only its dictionary has
      // references.
      const std::size_t stream = body.find(">>\nstream\n");
      text.clear();
      text.append(std::to_string(map.at(n))).append(" 0 obj");
      if (stream == std::string_view::npos) {
        renumbered(body, map, text);
      } else {
        renumbered(body.substr(0, stream), map, text);
        text.append(body.substr(stream));
      }
      w.raw(map.at(n), text);
    }
    // Written: the part goes.
    p.objects.clear();
    // The views into the string were dropped just above. Swapping with an empty string gives the
    // memory back, which clear() need not do.
    std::string().swap(parts[i]);
  }
  return true;
}

// To be called once, after the last add: it writes the page tree from the pages gathered so far
// and ends with the table and trailer.
void PdfJoiner::finish(const Bookmarks& bookmarks, const DocumentInfo& info) {
  Writer& w = *w_;
  const std::size_t pageCount = pages_.size();
  {
    w.begin(1);
    w.out.append("<< /Type /Pages\n   /Kids [");
    records::HeldList<long>::Reader pages(pages_);
    for (std::size_t k = 0; k < pageCount; ++k) {
      w.out.append(" ").append(std::to_string(pages[k])).append(" 0 R");
      // The list of pages may be long, so the buffer can be passed on in the middle of the object;
      // the offset was already noted by begin.
      w.flushIfFull();
    }
    w.out.append(" ]\n   /Count ").append(std::to_string(pageCount)).append("\n>>");
    w.end();
  }

  // Bookmarks: each under the last one a level up. Their places in the
  // tree, by index: the parent, the siblings before and after, the first
  // and last child and the number of children.
  long outlines = 0;
  const std::size_t n = bookmarks.size();
  if (n > 0) {
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Place {
      std::uint32_t parent = kNone, prev = kNone, next = kNone, first = kNone, last = kNone;
      std::uint32_t children = 0;
    };
    std::vector<Place> places(n);
    std::vector<std::uint32_t> open;  // the last item at each depth, from the top
    std::uint32_t firstTop = kNone, lastTop = kNone;
    {
      Bookmarks::Reader read(bookmarks);
      for (std::size_t i = 0; i < n; ++i) {
        // `open` is the path from the top to the last bookmark. Depths 0, 1, 1, 0 make bookmarks 1
        // and 2 children of 0, with 2 after 1, and bookmark 3 the sibling after 0. A negative
        // depth counts as 0.
        const auto depth = static_cast<std::size_t>(std::max(read[i].depth, 0));
        const auto self = static_cast<std::uint32_t>(i);
        // The sibling before: the last item at its depth since the last
        // one above; the parent: the last one above.
        const std::uint32_t before = open.size() > depth ? open[depth] : kNone;
        // A depth that skips levels is brought down to one below the last bookmark: depth 3
        // straight after a top item makes it that item's child.
        const std::size_t above = std::min(depth, open.size());
        const std::uint32_t parent = above == 0 ? kNone : open[above - 1];
        open.resize(above);
        Place& pl = places[i];
        pl.parent = parent;
        // A sibling shares the parent.
        if (before != kNone && places[before].parent == parent) {
          pl.prev = before;
          places[before].next = self;
        }
        if (parent != kNone) {
          if (places[parent].first == kNone) places[parent].first = self;
          places[parent].last = self;
          ++places[parent].children;
        } else {
          if (firstTop == kNone) firstTop = self;
          lastTop = self;
        }
        open.push_back(self);
      }
    }
    // All the numbers are taken before any bookmark is written, because /Next, /First and /Last
    // point forward. With base 40, bookmark 2 is object 42.
    outlines = w.reserve();
    const long base = w.reserve();  // bookmark i is base + i
    for (std::size_t i = 1; i < n; ++i) w.reserve();
    auto number = [&](std::uint32_t i) { return std::to_string(base + static_cast<long>(i)); };
    std::string o = "<< /Type /Outlines\n   /First ";
    o.append(number(firstTop)).append(" 0 R\n   /Last ").append(number(lastTop));
    o.append(" 0 R\n   /Count ").append(std::to_string(n)).append("\n>>");
    w.object(outlines, o);
    Bookmarks::Reader read(bookmarks);
    auto pages = std::make_unique<records::HeldList<long>::Reader>(pages_);
    std::uint64_t lastPage = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Bookmark& b = read[i];
      const Place& pl = places[i];
      std::string t = "<< /Title ";
      t.append(pdfString(b.title.view()));
      t.append("\n   /Parent ")
          .append(pl.parent == kNone ? std::to_string(outlines) : number(pl.parent))
          .append(" 0 R");
      if (pl.prev != kNone) t.append("\n   /Prev ").append(number(pl.prev)).append(" 0 R");
      if (pl.next != kNone) t.append("\n   /Next ").append(number(pl.next)).append(" 0 R");
      if (pl.children > 0) {
        t.append("\n   /First ").append(number(pl.first)).append(" 0 R");
        t.append("\n   /Last ").append(number(pl.last)).append(" 0 R");
        t.append("\n   /Count ").append(std::to_string(pl.children));
      }
      // A page past the end opens the last page.
      const std::uint64_t at = std::min<std::uint64_t>(b.page, pageCount - 1);
      // A fresh reader whenever a bookmark goes back to an earlier page, so that no reader is
      // asked to step backwards.
      if (at < lastPage) pages = std::make_unique<records::HeldList<long>::Reader>(pages_);
      lastPage = at;
      // The nulls and the zero leave the reader's position and zoom as they are; only the page
      // changes.
      t.append("\n   /Dest [")
          .append(std::to_string((*pages)[static_cast<std::size_t>(at)]))
          .append(" 0 R /XYZ null null 0]\n>>");
      w.object(base + static_cast<long>(i), t);
    }
  }
  const long infoObject = w.reserve();
  std::string i = "<< /Producer ";
  i.append(pdfString(info.producer)).append("\n   /Title ").append(pdfString(info.title));
  i.append("\n   /Creator ").append(pdfString(info.creator));
  if (!info.created.empty()) i.append("\n   /CreationDate ").append(pdfString(info.created));
  i.append("\n>>");
  w.object(infoObject, i);
  const long catalog = w.reserve();
  std::string cat = "<< /Type /Catalog\n   /Pages 1 0 R";
  // 0 means there were no bookmarks, and the catalog then names no outline.
  if (outlines != 0) cat.append("\n   /Outlines ").append(std::to_string(outlines)).append(" 0 R");
  cat.append("\n>>");
  w.object(catalog, cat);
  w.finish(catalog, infoObject);
}

}  // namespace takeoff::pdf
