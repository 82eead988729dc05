// The page's engine as a WebAssembly module: run(deck bytes, name, day,
// month, year, hours, minutes, seconds, with the schedule, first sheet,
// sheets, kept) gives the sections of driver::runForPage as bytes, valid
// until the next call; sheets(first, count) more of the schedule pages of
// the last run kept, as SVG; hover(line, column) what the deck model of that
// run says there. A run not kept (a test's) leaves the page's run alone.
// Bound by embind without eval (-sDYNAMIC_EXECUTION=0), so that the page's
// content policy can forbid it.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <string>

#include "driver/page_engine.h"

namespace {

// What the module keeps between calls: the last run's bytes and what the
// engine keeps of it.
struct Session {
  std::string bytes;
  std::string sheets;
  takeoff::driver::PageSession page;
};
Session session;

emscripten::val view(const std::string& bytes) {
  return emscripten::val(emscripten::typed_memory_view(
      bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
}

// Sheet numbers come as JavaScript numbers; a negative or huge one is held
// to the schedule's range.
takeoff::driver::SheetWindow windowOf(double first, double count) {
  return {first > 0 ? static_cast<std::size_t>(std::min(first, 1e9)) : 0,
          count > 0 ? static_cast<std::size_t>(std::min(count, 1e9)) : 0};
}

emscripten::val run(const std::string& deck, const std::string& name, int day, int month, int year,
                    int hours, int minutes, int seconds, bool withSchedule, double first,
                    double count, bool kept) {
  using namespace takeoff::driver;
  session.bytes =
      runForPage(deck, name, pageDate(day, month, year), pageTime(hours, minutes, seconds),
                 kept ? &session.page : nullptr, withSchedule, windowOf(first, count));
  return view(session.bytes);
}

emscripten::val sheets(double first, double count) {
  session.sheets = takeoff::driver::sheetsOf(session.page, windowOf(first, count));
  return view(session.sheets);
}

std::string hover(int line, int column) { return session.page.model.hover(line, column); }

}  // namespace

EMSCRIPTEN_BINDINGS(takeoff_page) {
  emscripten::function("run", &run);
  emscripten::function("sheets", &sheets);
  emscripten::function("hover", &hover);
}
