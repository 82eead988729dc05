// Reads the how-to-mend texts out of the deck-writing guide and writes them
// as a C++ header, so that the notes of the deck check are the guide's own
// words, kept in one place (the guide).
//
//   guide_notes docs/deck-format.md OUT.h
//
// From the table of section "Errors": each numbered row's last cell, keyed by
// its number, and the rows of PREMATURE END OF FILE ("premature") and of the
// input conversion error ("conversion"). From section "Checking a deck":
// each row whose first cell is a rule name in backticks, keyed by the name,
// its last cell. From section "Bar types": each type's "Dimensions" cell,
// keyed "type N". Markdown is turned into plain text: `code` becomes 'code',
// emphasis marks go, a link keeps its text.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::size_t from = 1;
  for (std::size_t bar = row.find('|', from); bar != std::string::npos; bar = row.find('|', from)) {
    out.push_back(trim(row.substr(from, bar - from)));
    from = bar + 1;
  }
  return out;
}

std::string plainText(const std::string& md) {
  std::string out;
  for (std::size_t i = 0; i < md.size(); ++i) {
    const char c = md[i];
    if (c == '`') {
      const std::size_t end = md.find('`', i + 1);
      if (end != std::string::npos) {
        out += '\'';
        out += md.substr(i + 1, end - i - 1);
        out += '\'';
        i = end;
        continue;
      }
    }
    if (c == '*') continue;
    if (c == '[') {
      const std::size_t close = md.find("](", i);
      const std::size_t end = close == std::string::npos ? close : md.find(')', close);
      if (end != std::string::npos) {
        out += plainText(md.substr(i + 1, close - i - 1));
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string literal(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", c);
      out += oct;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

bool isNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: guide_notes GUIDE.md OUT.h\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "guide_notes: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> notes;
  std::string heading;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) {
      heading = line.substr(3);
      continue;
    }
    if (line.size() < 3 || line[0] != '|') continue;
    const std::vector<std::string> c = cells(line);
    if (c.size() < 3) continue;
    if (heading == "Errors") {
      if (isNumber(c[0]))
        notes.emplace_back(c[0], plainText(c.back()));
      else if (c[1].find("PREMATURE END OF FILE") != std::string::npos)
        notes.emplace_back("premature", plainText(c.back()));
      else if (c[1].find("input conversion error") != std::string::npos)
        notes.emplace_back("conversion", plainText(c.back()));
    } else if (heading == "Bar types") {
      // What each type's dimensions describe, its name in an editor's help.
      if (isNumber(c[0]) && c.size() >= 5) notes.emplace_back("type " + c[0], plainText(c[4]));
    } else if (heading == "Checking a deck") {
      if (c[0].size() > 2 && c[0].front() == '`' && c[0].back() == '`')
        notes.emplace_back(c[0].substr(1, c[0].size() - 2), plainText(c.back()));
    }
  }

  std::ostringstream out;
  out << "// Generated from docs/deck-format.md by cmake/guide_notes.cpp: edit the guide.\n"
         "#pragma once\n\n#include <array>\n#include <string_view>\n\n"
         "namespace takeoff::check::guide {\n\n"
         "struct Note {\n  std::string_view key;\n  std::string_view text;\n};\n\n"
         "inline constexpr std::array<Note, "
      << notes.size() << "> kNotes = {{\n";
  for (const auto& [key, text] : notes)
    out << "    {" << literal(key) << ", " << literal(text) << "},\n";
  out << "}};\n\n}  // namespace takeoff::check::guide\n";

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) {
    std::cerr << "guide_notes: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
