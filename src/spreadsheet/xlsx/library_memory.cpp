#include "spreadsheet/xlsx/library_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "records/ends/interrupt.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define TAKEOFF_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAKEOFF_SANITIZER_ALLOCATOR 1
#endif

namespace takeoff::spreadsheet {

namespace {

// Calls into the library on this thread, and whether one of them was
// given memory from the reserve.
thread_local int depth = 0;
thread_local bool reserveServed = false;

#if !defined(TAKEOFF_SANITIZER_ALLOCATOR)

std::atomic<std::size_t> used{0};

// Enough for what is left of one call once the system refuses memory: the
// largest is the workbook's close, its zip stream and a part's buffers.
constexpr std::size_t kReserve = std::size_t{16} << 20;
// Each block starts behind a header that holds its size, for realloc.
constexpr std::size_t kHeader = 16;
alignas(16) char reserve[kReserve];

bool inReserve(const void* p) {
  const auto* c = static_cast<const char*>(p);
  return c >= reserve && c < reserve + kReserve;
}

std::size_t sizeInReserve(const void* p) {
  std::size_t n;
  std::memcpy(&n, static_cast<const char*>(p) - kHeader, sizeof n);
  return n;
}

// A block of the reserve (never given back: the run ends once the call is
// over), zeroed as the reserve's pages are; the one line and status 41 at
// once when it is used up.
void* fromReserve(std::size_t size) {
  const std::size_t take = kHeader + ((size + 15) & ~std::size_t{15});
  const std::size_t at = used.fetch_add(take);
  if (take > kReserve || at > kReserve - take) records::endForWantOfMemory();
  char* block = reserve + at + kHeader;
  std::memcpy(block - kHeader, &size, sizeof size);
  reserveServed = true;
  return block;
}

#endif

}  // namespace

LibraryCall::LibraryCall() { ++depth; }

LibraryCall::~LibraryCall() noexcept(false) {
  if (--depth > 0 || !reserveServed) return;
  reserveServed = false;
  if (std::uncaught_exceptions() == uncaught_) throw std::bad_alloc();
}

}  // namespace takeoff::spreadsheet

#if !defined(TAKEOFF_SANITIZER_ALLOCATOR)

// The C library's allocator, which these pass every call on to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace {

using namespace takeoff::spreadsheet;

bool withReserve() { return depth > 0; }

}  // namespace

extern "C" void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  if (p == nullptr && withReserve()) p = fromReserve(size);
  return p;
}

extern "C" void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  if (p == nullptr && withReserve() && (size == 0 || n <= SIZE_MAX / size))
    p = fromReserve(n * size);
  return p;
}

extern "C" void* realloc(void* p, std::size_t size) {
  if (p != nullptr && inReserve(p)) {
    if (size <= sizeInReserve(p)) return p;
    void* q = malloc(size);
    if (q != nullptr) std::memcpy(q, p, sizeInReserve(p));
    return q;
  }
  void* q = __libc_realloc(p, size);
  if (q == nullptr && size > 0 && withReserve()) {
    // The former block stays the caller's until it is copied.
    q = fromReserve(size);
    if (p != nullptr) {
      std::memcpy(q, p, std::min(size, malloc_usable_size(p)));
      __libc_free(p);
    }
  }
  return q;
}

extern "C" void free(void* p) {
  if (p != nullptr && !inReserve(p)) __libc_free(p);
}

#endif
