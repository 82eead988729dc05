// A file written whole under a temporary name in its own folder and put in
// place by a rename once every byte is written and checked: a failed or
// interrupted run leaves the former file, or none, exactly as it was. A name
// that is not a regular file (/dev/stdout, a pipe) is written directly.
//
// The temporary name is the file's own (".NAME.takeoff-new", or a short one
// made from the name where that would be too long for the folder), and it is
// locked for the run together with the former file: a second run that names
// the same file is refused at once and touches nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace takeoff::records {

class ReplacementFile {
 public:
  // Makes the temporary file; `role` names the file in diagnostics ("CSV
  // export"). A failure ends the run with the open failure of its error;
  // a file another run is writing, with "cannot overwrite" (10).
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
  // Writes what is buffered, makes it durable and closes the file, so that
  // commit() has only the rename left: files that belong together are all
  // completed before any of them is committed. A failure ends the run
  // (status 38).
  void complete();
  // Completes the file when that is not done yet, and renames it over its
  // name. A failure at any step ends the run (status 38) and leaves the
  // former file as it was.
  void commit();
  // True when the name is not a regular file and is written directly.
  bool direct() const { return direct_; }

  const std::string& name() const { return name_; }

 private:
  friend void commitAll(std::span<ReplacementFile* const> files);
  void flush();
  [[noreturn]] void fail(int err);
  // Renames the temporary file over the target, keeping the former file
  // under its aside name; false (with errno) when the rename failed and
  // nothing moved.
  bool putInPlace();
  // Undoes putInPlace(): the former file back under its name, or no file.
  void takeBack();
  // Lets go of the former file kept aside, once every file is in place.
  void dropFormer();

  std::string name_;  // the final name, as given
  std::string role_;
  std::string target_;  // the file the rename replaces: the name, links followed
  std::string path_;    // the temporary file, or the target when written directly
  std::string aside_;   // where the former file is kept while the set goes in place
  int fd_ = -1;
  int formerLock_ = -1;  // the former file, held for the run
  bool exists_ = false;  // a former file is there
  bool direct_ = false;
  bool completed_ = false;
  bool committed_ = false;
  bool placed_ = false;       // renamed in, not yet confirmed
  bool keptAside_ = false;    // the former file is under aside_
  bool linkedAside_ = false;  // ... as a second name (else moved there)
  std::string buffer_;
};

// Puts every file of the set in place, or none: a failed rename, or a
// signal that comes while they go in, takes the ones already in place back,
// so that every former file is as it was, and ends the run (the failure, or
// the signal). No temporary file is left either way.
void commitAll(std::span<ReplacementFile* const> files);

// The temporary name beside `leaf` in its folder, ending in `suffix`
// ("new", "old"): short enough for the folder's longest name.
std::string temporaryLeaf(std::string_view leaf, std::string_view suffix, std::size_t longest);

}  // namespace takeoff::records
