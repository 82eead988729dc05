#include "driver/check_run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "check/deck_check.h"
#include "deck/first_pass.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/copy_sink.h"
#include "records/files/files.h"
#include "records/text/field_reader.h"

namespace takeoff::driver {

namespace {

using records::Failure;
using records::RunEnd;

// The deck's bytes, read once: the pass reads its lines from them and the
// check sees each line whole.
class ViewSource : public records::ByteSource {
 public:
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  long read(char* data, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  bool rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

std::string readWhole(const std::string& name) {
  const std::unique_ptr<records::ByteSource> source = records::openForReading(4, name);
  std::string bytes;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kChunk);
    const long n = source->read(bytes.data() + at, kChunk);
    if (n < 0) throw RunEnd::failure(Failure::ReadError, 4, name);
    bytes.resize(at + static_cast<std::size_t>(n));
    if (n == 0) return bytes;
  }
}

check::RuleSet rulesOf(const Options& options) {
  check::RuleSet rules;
  for (const std::string& name : options.noWarn) {
    if (name == check::kAllRules)
      rules.turnAllOff();
    else if (const auto rule = check::ruleNamed(name))
      rules.turnOff(*rule);
  }
  return rules;
}

bool colored(Color color) {
  if (color == Color::Auto) return ::isatty(STDOUT_FILENO) == 1;
  return color == Color::Always;
}

}  // namespace

DeckChecked checkDeck(const std::string& name, std::string_view bytes, const check::RuleSet& rules,
                      check::DiagnosticWriter& out) {
  out.setFile(name);
  check::DeckCheck deckCheck(bytes, rules, out);
  records::LineReader reader(4, name, std::make_unique<ViewSource>(bytes));
  DeckChecked result;
  // No report is attached: the pass writes to nothing.
  records::OutputChannel nowhere1(1, "", records::Carriage::Plain,
                                  std::make_unique<records::DiscardSink>());
  records::OutputChannel nowhere2(2, "", records::Carriage::PrinterControl,
                                  std::make_unique<records::DiscardSink>());
  records::OutputChannel nowhere3(3, "", records::Carriage::Plain,
                                  std::make_unique<records::DiscardSink>());
  records::Channels ch{&nowhere1, &nowhere2, &nowhere3, &reader};
  records::FixedClock clock(records::formatDate(1, 1, 2000), records::formatTime(0, 0, 0));
  deck::BarStore store;
  deck::ProblemMarks marks;
  auto state = std::make_unique<deck::FirstPassState>();
  try {
    deck::firstPass(ch, clock, store, marks, *state);
    deckCheck.passEnded();
  } catch (const records::ConversionError&) {
    deckCheck.conversionFailed();
    const RunEnd end = RunEnd::failure(Failure::InputConversion, 4, name);
    result.status = end.status;
    result.message = end.message;
  } catch (const RunEnd& end) {
    result.status = end.status;
    result.message = end.message;
  }
  deckCheck.finish();
  if (result.status == 0 && deckCheck.listingFails()) {
    const RunEnd end = RunEnd::failure(Failure::InputConversion, 4, name);
    result.status = end.status;
    result.message = end.message;
  }
  result.errors = deckCheck.errors();
  return result;
}

int checkRun(const Options& options) {
  // A closed pipe on standard output is a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const check::RuleSet rules = rulesOf(options);
  check::DiagnosticWriter out(
      options.format == CheckFormat::Json ? check::Format::Json : check::Format::Text,
      colored(options.color));
  out.setOutput(STDOUT_FILENO);
  int failure = 0;
  bool anyError = false;
  auto diagnose = [&](int status, const std::string& message) {
    out.flush();  // what came before it shows first
    std::fprintf(stderr, "takeoff: %s\n", message.c_str());
    if (failure == 0) failure = status;
  };
  for (const std::string& name : options.names) {
    std::string bytes;
    try {
      bytes = readWhole(name);
    } catch (const RunEnd& end) {
      diagnose(end.status, end.message);
      continue;
    }
    const DeckChecked checked = checkDeck(name, bytes, rules, out);
    if (checked.errors > 0) anyError = true;
    if (checked.status != 0) diagnose(checked.status, checked.message);
    if (!out.flush()) break;
  }
  if (!out.flush()) {
    const RunEnd end = RunEnd::failure(Failure::WriteError, 1, "stdout");
    std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
    return end.status;
  }
  if (failure != 0) return failure;
  return anyError ? 1 : 0;
}

}  // namespace takeoff::driver
