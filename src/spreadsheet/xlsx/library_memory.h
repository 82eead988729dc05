// Memory for libxlsxwriter when the system has none left. The library does
// not check every allocation (it writes through a null pointer where one
// fails), so a failed allocation must never reach it: while a call into it
// is made, an allocation the system refuses is served from a reserve set
// aside when the program was loaded, and once the call is back the run ends
// as out of memory (std::bad_alloc), its files removed as at any failure.
// A reserve used up is the same end at once, with the one line and status
// 41. The allocator's functions are the program's own (found before the C
// library's by the dynamic linker, as lxw_tmpfile is), passing every call on
// to the C library's; a sanitizer build keeps the sanitizer's.
#pragma once

#include <exception>

namespace takeoff::spreadsheet {

// A call into the library, made while it lives on this thread. Its end
// throws std::bad_alloc when an allocation of the call had to be served
// from the reserve. Nested calls throw at the outermost's end.
class LibraryCall {
 public:
  LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
  ~LibraryCall() noexcept(false);

 private:
  int uncaught_ = std::uncaught_exceptions();
};

}  // namespace takeoff::spreadsheet
