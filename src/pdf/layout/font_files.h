// Where the PDF's fonts are: DejaVu Sans Mono, regular and bold, from
// fonts-dejavu-core or another system's package of the same fonts.
#pragma once

#include <string>

namespace takeoff::pdf {

inline constexpr const char* kMonoFile = "DejaVuSansMono.ttf";
inline constexpr const char* kMonoBoldFile = "DejaVuSansMono-Bold.ttf";

// The path of a DejaVu font file on this system, or empty.
std::string findDejaVu(const std::string& file);

}  // namespace takeoff::pdf
