// libFuzzer target: the command line. The input is the arguments, one per
// NUL-ended piece. Besides crashes and undefined behaviour it fails on a
// refused command line without its diagnostic.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "driver/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t k = 0; k < size && args.size() < 64; ++k) {
    if (data[k] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[k]);
    }
  }
  if (!arg.empty()) args.push_back(arg);
  using takeoff::driver::UsageError;
  const auto parsed = takeoff::driver::parseCommandLine(args);
  if (const auto* e = std::get_if<UsageError>(&parsed); e != nullptr && e->message.empty()) {
    std::fprintf(stderr, "options_fuzzer: a refused command line without its diagnostic\n");
    std::abort();
  }
  return 0;
}
