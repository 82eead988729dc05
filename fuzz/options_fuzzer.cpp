// libFuzzer target: the command line. The input is the arguments, one per
// NUL-ended piece. Besides crashes and undefined behaviour it fails on a
// parse that is not the same when made twice, and on a refused command line
// without its diagnostic.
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
  using takeoff::driver::Options;
  using takeoff::driver::UsageError;
  const auto first = takeoff::driver::parseCommandLine(args);
  const auto second = takeoff::driver::parseCommandLine(args);
  const char* why = nullptr;
  if (first.index() != second.index()) {
    why = "two parses of one command line differ";
  } else if (const auto* e = std::get_if<UsageError>(&first)) {
    if (e->message.empty()) why = "a refused command line without its diagnostic";
    if (e->message != std::get<UsageError>(second).message) why = "two diagnostics differ";
  } else {
    const Options& a = std::get<Options>(first);
    const Options& b = std::get<Options>(second);
    if (a.names != b.names || a.outputs != b.outputs) why = "two parses of one command line differ";
  }
  if (why != nullptr) {
    std::fprintf(stderr, "options_fuzzer: %s\n", why);
    std::abort();
  }
  return 0;
}
