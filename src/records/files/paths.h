// Path spelling, as std::filesystem::path spells it on this system, for the
// few places that take a name apart. The program itself does without
// std::filesystem: linked statically, its locale and wide-string machinery
// would be mapped in and started on every run, a twentieth of a small
// deck's time.
#pragma once

#include <string>
#include <string_view>

namespace takeoff::records {

// The last part of a path: empty when the path ends with a separator.
std::string_view fileName(std::string_view path);
// The path without its last part and the separators before it; a path of
// one relative part has none (empty), the root is its own parent.
std::string_view parentPath(std::string_view path);
// The file name's extension from its last dot ("" for ".profile", "." and
// ".."), and the file name without it.
std::string_view extension(std::string_view path);
std::string_view stem(std::string_view path);
// `leaf` (a relative path) under `folder`, with one separator between.
std::string joinPath(std::string_view folder, std::string_view leaf);
// Without "." parts, "x/.." pairs and repeated separators; "." for a path
// that comes to nothing.
std::string lexicallyNormal(std::string_view path);
// The path from the root: a relative one joined to the working folder, or
// empty when that cannot be found.
std::string absolutePath(std::string_view path);

}  // namespace takeoff::records
