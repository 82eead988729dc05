#include "pdf/layout/font_files.h"

#include <unistd.h>

namespace takeoff::pdf {

namespace {

// The folders fonts-dejavu-core and the other systems' packages use.
constexpr const char* kFontFolders[] = {
    "/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",   "/usr/share/fonts/TTF/",
    "/usr/local/share/fonts/",           "/usr/share/fonts/truetype/",
};

}  // namespace

std::string findDejaVu(const std::string& file) {
  for (const char* folder : kFontFolders) {
    const std::string p = std::string(folder) + file;
    if (::access(p.c_str(), R_OK) == 0) return p;
  }
  return {};
}

}  // namespace takeoff::pdf
