/*
 * Takes paths apart, joins them and normalises them purely as text; only absolutePath() asks the
 * system, for the working folder. The functions that take a path apart return views into the
 * caller's string, which must outlive them, while the others build new strings. stem() relies on
 * extension() and both on fileName(), so they agree on where a name divides.
 */
#include "records/files/paths.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace takeoff::records {

namespace {

// The root's separators at the front of an absolute path.
std::size_t rootLength(std::string_view path) {
  std::size_t n = 0;
  while (n < path.size() && path[n] == '/') ++n;
  return n;
}

}  // namespace

std::string_view fileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "a//b" is cut after its last separator and then trimmed to "a"; "a/b/" loses only its trailing
// separator and gives "a/b".
std::string_view parentPath(std::string_view path) {
  const std::size_t root = rootLength(path);
  if (root == path.size()) return path;  // empty, or the root alone
  std::size_t end = path.size();
  if (path[end - 1] != '/') {  // drop the last part itself
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    end = slash + 1;
  }
  while (end > root && path[end - 1] == '/') --end;  // and the separators before it
  // When trimming stops at the root, one separator stands for it: "//a" gives "/".
  return path.substr(0, end > root ? end : (root > 0 ? 1 : 0));
}

std::string_view extension(std::string_view path) {
  const std::string_view name = fileName(path);
  if (name == "." || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string_view stem(std::string_view path) {
  const std::string_view name = fileName(path);
  return name.substr(0, name.size() - extension(path).size());
}

// An empty folder adds no separator, so a relative leaf stays relative.
std::string joinPath(std::string_view folder, std::string_view leaf) {
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += leaf;
  return joined;
}

// Links are not consulted, so where x is a link, dropping "x/.." can name another folder.
// "a/./b/../c/" collects a, then b, drops b at "..", adds c and gives "a/c/".
std::string lexicallyNormal(std::string_view path) {
  if (path.empty()) return {};
  const bool absolute = path[0] == '/';
  std::vector<std::string_view> parts;
  bool folderOnly = false;  // ends as a folder: a trailing separator to keep
  std::size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && path[at] == '/') ++at;
    if (at == path.size()) {
      folderOnly = true;
      break;
    }
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    at = end;
    if (part == ".") {
      folderOnly = true;
    } else if (part == "..") {
      // A ".." cancels only a named part; in a relative path, leading ones pile up, so "../../x"
      // is unchanged.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        folderOnly = true;
      } else if (absolute) {
        folderOnly = true;  // nothing above the root
      } else {
        parts.push_back(part);
        folderOnly = false;
      }
    } else {
      parts.push_back(part);
      folderOnly = false;
    }
  }
  if (parts.empty()) return absolute ? "/" : ".";
  std::string normal = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) normal += '/';
    normal += parts[k];
  }
  // A final ".." takes no separator: "a/../../" gives "..".
  if (folderOnly && parts.back() != "..") normal += '/';
  return normal;
}

std::string absolutePath(std::string_view path) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return {};
  // The result is not normalised, and an empty path gives the working folder with a separator at
  // its end.
  return joinPath(cwd, path);
}

}  // namespace takeoff::records
