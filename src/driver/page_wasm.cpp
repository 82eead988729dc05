// The page's engine as a WebAssembly module: run(deck bytes, name, day,
// month, year, hours, minutes, seconds, with the schedule) gives the sections of
// driver::runForPage as bytes, valid until the next call; hover(line,
// column) what the deck model of the last run says there.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "driver/page_engine.h"
#include "model/deck_model.h"

namespace {

// What the module keeps between calls: the last run's bytes and model.
struct Session {
  std::string bytes;
  takeoff::model::DeckModel model{std::string()};
};
Session session;

emscripten::val run(const std::string& deck, const std::string& name, int day, int month, int year,
                    int hours, int minutes, int seconds, bool withSchedule) {
  using namespace takeoff::driver;
  session.bytes = runForPage(deck, name, pageDate(day, month, year),
                             pageTime(hours, minutes, seconds), &session.model, withSchedule);
  return emscripten::val(emscripten::typed_memory_view(
      session.bytes.size(), reinterpret_cast<const unsigned char*>(session.bytes.data())));
}

std::string hover(int line, int column) { return session.model.hover(line, column); }

}  // namespace

EMSCRIPTEN_BINDINGS(takeoff_page) {
  emscripten::function("run", &run);
  emscripten::function("hover", &hover);
}
