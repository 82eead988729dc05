// The page's engine as a WebAssembly module: run(deck bytes, name, day,
// month, year, hours, minutes, seconds) gives the sections of
// driver::runForPage as bytes, valid until the next call.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "driver/page_engine.h"

namespace {

std::string lastRun;

emscripten::val run(const std::string& deck, const std::string& name, int day, int month,
                    int year, int hours, int minutes, int seconds) {
  using namespace takeoff::driver;
  lastRun = runForPage(deck, name, pageDate(day, month, year), pageTime(hours, minutes, seconds));
  return emscripten::val(emscripten::typed_memory_view(
      lastRun.size(), reinterpret_cast<const unsigned char*>(lastRun.data())));
}

}  // namespace

EMSCRIPTEN_BINDINGS(takeoff_page) { emscripten::function("run", &run); }
