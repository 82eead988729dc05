// Reads back an XLSX workbook for tests: the parts of its zip archive
// (stored or deflated, through zlib) and, from a sheet's XML, its rows of
// cells with their kind and text.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace takeoff::testing {

namespace zip {

inline std::uint32_t le(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

// Every part of the archive by name, from its central directory; nothing
// when the archive cannot be read.
inline std::optional<std::map<std::string, std::string>> parts(std::string_view z) {
  if (z.size() < 22) return std::nullopt;
  std::size_t end = z.size() - 22;
  while (end > 0 && le(z, end, 4) != 0x06054b50) --end;
  if (le(z, end, 4) != 0x06054b50) return std::nullopt;
  const std::uint32_t count = le(z, end + 10, 2);
  std::size_t at = le(z, end + 16, 4);
  std::map<std::string, std::string> out;
  for (std::uint32_t n = 0; n < count; ++n) {
    if (at + 46 > z.size() || le(z, at, 4) != 0x02014b50) return std::nullopt;
    const std::uint32_t method = le(z, at + 10, 2);
    const std::uint32_t packed = le(z, at + 20, 4);
    const std::uint32_t size = le(z, at + 24, 4);
    const std::uint32_t nameLen = le(z, at + 28, 2);
    const std::uint32_t extraLen = le(z, at + 30, 2);
    const std::uint32_t commentLen = le(z, at + 32, 2);
    const std::uint32_t local = le(z, at + 42, 4);
    const std::string name(z.substr(at + 46, nameLen));
    at += 46 + nameLen + extraLen + commentLen;
    if (local + 30 > z.size() || le(z, local, 4) != 0x04034b50) return std::nullopt;
    const std::size_t data = local + 30 + le(z, local + 26, 2) + le(z, local + 28, 2);
    if (data + packed > z.size()) return std::nullopt;
    std::string bytes(size, '\0');
    if (method == 0) {
      bytes.assign(z.substr(data, packed));
    } else if (method == 8) {
      z_stream s{};
      if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return std::nullopt;
      s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data() + data));
      s.avail_in = packed;
      s.next_out = reinterpret_cast<Bytef*>(bytes.data());
      s.avail_out = size;
      const int r = inflate(&s, Z_FINISH);
      inflateEnd(&s);
      if (r != Z_STREAM_END || s.total_out != size) return std::nullopt;
    } else {
      return std::nullopt;
    }
    out[name] = std::move(bytes);
  }
  return out;
}

}  // namespace zip

namespace xml {

// The value of attribute `name` in the start tag `tag`, or nothing.
inline std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + key.size();
  return std::string(tag.substr(from, tag.find('"', from) - from));
}

// XML's character references, then the format's _xHHHH_ escapes.
inline std::string text(std::string_view raw) {
  std::string s;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    if (raw[k] != '&') {
      s += raw[k];
      continue;
    }
    const std::size_t semi = raw.find(';', k);
    const std::string_view ref = raw.substr(k + 1, semi - k - 1);
    if (ref == "lt")
      s += '<';
    else if (ref == "gt")
      s += '>';
    else if (ref == "amp")
      s += '&';
    else if (ref == "quot")
      s += '"';
    else if (ref == "apos")
      s += '\'';
    else if (!ref.empty() && ref[0] == '#') {
      const unsigned long c = ref[1] == 'x' ? std::stoul(std::string(ref.substr(2)), nullptr, 16)
                                            : std::stoul(std::string(ref.substr(1)));
      s += static_cast<char>(c);  // only ever 7-bit here
    }
    k = semi;
  }
  std::string out;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '_' && k + 6 < s.size() && s[k + 1] == 'x' && s[k + 6] == '_') {
      const std::string hex = s.substr(k + 2, 4);
      if (hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        out += static_cast<char>(std::stoul(hex, nullptr, 16));  // 7-bit or "_"
        k += 6;
        continue;
      }
    }
    out += s[k];
  }
  return out;
}

}  // namespace xml

struct SheetCell {
  bool number = false;
  std::string text;     // a text cell's text, or a number as the sheet writes it
  std::string style;    // the s attribute, "" when none
  std::string formula;  // a formula cell's formula, its number the cached value
};

// The rows of a sheet, each its cells by column (0 = A); a row of the sheet
// absent from the XML is an empty row.
using SheetRows = std::vector<std::map<std::size_t, SheetCell>>;

inline std::size_t columnOf(std::string_view ref) {
  std::size_t c = 0;
  for (char ch : ref) {
    if (ch < 'A' || ch > 'Z') break;
    c = c * 26 + static_cast<std::size_t>(ch - 'A' + 1);
  }
  return c - 1;
}

inline SheetRows sheetRows(std::string_view sheet) {
  SheetRows rows;
  std::size_t at = 0;
  while ((at = sheet.find("<row ", at)) != std::string_view::npos) {
    const std::size_t close = sheet.find('>', at);
    const std::size_t r = std::stoul(*xml::attribute(sheet.substr(at, close - at), "r"));
    if (rows.size() < r) rows.resize(r);
    auto& row = rows[r - 1];
    const std::size_t endRow = sheet.find("</row>", close);
    std::size_t c = close;
    while ((c = sheet.find("<c ", c)) != std::string_view::npos && c < endRow) {
      const std::size_t tagEnd = sheet.find('>', c);
      const std::string_view tag = sheet.substr(c, tagEnd - c);
      SheetCell cell;
      cell.style = xml::attribute(tag, "s").value_or("");
      const std::size_t col = columnOf(*xml::attribute(tag, "r"));
      const bool empty = tag.back() == '/';
      const std::size_t cellEnd = empty ? tagEnd : sheet.find("</c>", tagEnd);
      const std::string_view body = sheet.substr(tagEnd + 1, cellEnd - tagEnd - 1);
      if (xml::attribute(tag, "t").value_or("") == "inlineStr") {
        const std::size_t t = body.find("<t");
        const std::size_t from = body.find('>', t) + 1;
        cell.text = xml::text(body.substr(from, body.find("</t>", from) - from));
      } else if (const std::size_t v = body.find("<v>"); v != std::string_view::npos) {
        cell.number = true;
        if (const std::size_t f = body.find("<f>"); f != std::string_view::npos)
          cell.formula = xml::text(body.substr(f + 3, body.find("</f>", f) - f - 3));
        cell.text = std::string(body.substr(v + 3, body.find("</v>", v) - v - 3));
      }
      if (!empty) row[col] = cell;
      c = cellEnd;
    }
    at = endRow;
  }
  return rows;
}

// The XML of each sheet by its name, through the workbook and its relations.
inline std::map<std::string, std::string> sheetsByName(
    const std::map<std::string, std::string>& parts) {
  std::map<std::string, std::string> targets;  // relation id to part
  const std::string& rels = parts.at("xl/_rels/workbook.xml.rels");
  for (std::size_t at = 0; (at = rels.find("<Relationship ", at)) != std::string::npos; ++at) {
    const std::string_view tag(rels.data() + at, rels.find('>', at) - at);
    targets[*xml::attribute(tag, "Id")] = "xl/" + *xml::attribute(tag, "Target");
  }
  std::map<std::string, std::string> sheets;
  const std::string& book = parts.at("xl/workbook.xml");
  for (std::size_t at = 0; (at = book.find("<sheet ", at)) != std::string::npos; ++at) {
    const std::string_view tag(book.data() + at, book.find('>', at) - at);
    sheets[xml::text(*xml::attribute(tag, "name"))] =
        parts.at(targets.at(*xml::attribute(tag, "r:id")));
  }
  return sheets;
}

}  // namespace takeoff::testing
