// A file written whole under a temporary name in its own folder and put in
// place by a rename once every byte is written and checked: a failed or
// interrupted run leaves the former file, or none, exactly as it was. A name
// that is not a regular file (/dev/stdout, a pipe) is written directly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace takeoff::records {

class ReplacementFile {
 public:
  // Makes the temporary file; `role` names the file in diagnostics ("CSV
  // export"). A failure ends the run with the open failure of its error.
  ReplacementFile(std::string name, std::string role);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();

  // Appends bytes; a failed write ends the run (status 38) at once.
  void write(std::string_view bytes);
  // Where a library that writes by name (libxlsxwriter, cairo) puts the
  // bytes instead of write(): the temporary file, or the name itself when it
  // is not a regular file.
  const std::string& path() const { return path_; }
  // Writes what is buffered and closes the file, so that commit() has only
  // the rename left: files that belong together are all completed before
  // any of them is committed. A failure ends the run (status 38).
  void complete();
  // Completes the file when that is not done yet, and renames it over its
  // name. A failure at any step ends the run (status 38) and leaves the
  // former file as it was.
  void commit();
  // True when the name is not a regular file and is written directly.
  bool direct() const { return direct_; }

  const std::string& name() const { return name_; }

 private:
  void flush();
  [[noreturn]] void fail(int err);

  std::string name_;  // the final name, as given
  std::string role_;
  std::string target_;  // the file the rename replaces: the name, links followed
  std::string path_;    // the temporary file, or the target when written directly
  int fd_ = -1;
  bool direct_ = false;
  bool completed_ = false;
  bool committed_ = false;
  std::string buffer_;
};

}  // namespace takeoff::records
