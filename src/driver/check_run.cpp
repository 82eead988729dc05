/*
 * Checks decks one after another and folds their outcomes into one exit status. For each deck the
 * run opens a source and passes it to the check, which listens to the first pass's events and
 * reports into a writer shared by all the decks. That writer is flushed after each deck and before
 * a message goes to standard error, so findings and failures come out in deck order.
 */
#include "driver/check_run.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "check/deck_check.h"
#include "deck/first_pass.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/channels.h"
#include "records/files/files.h"
#include "records/text/field_reader.h"

namespace takeoff::driver {

namespace {

using records::Failure;
using records::RunEnd;

check::RuleSet rulesOf(const Options& options) {
  check::RuleSet rules;
  for (const std::string& name : options.noWarn) {
    if (name == check::kAllRules)
      rules.turnAllOff();
    else if (const auto rule = check::ruleNamed(name))
      rules.turnOff(*rule);
  }
  // Zero or less means no length was given, and the rule set keeps its own.
  if (options.stockLength > 0) rules.stockLengthFeet = options.stockLength;
  return rules;
}

bool colored(Color color) {
  if (color == Color::Auto) return ::isatty(STDOUT_FILENO) == 1;
  return color == Color::Always;
}

}  // namespace

// The bytes are borrowed, not copied, so they must stay in place until the call returns.
DeckChecked checkDeck(const std::string& name, std::string_view bytes, const check::RuleSet& rules,
                      check::DiagnosticWriter& out, reports::PassEvents* also) {
  return checkDeck(
      name, std::make_unique<records::MemorySource>(bytes, records::MemorySource::Borrowed{}),
      rules, out, also);
}

DeckChecked checkDeck(const std::string& name, std::unique_ptr<records::ByteSource> source,
                      const check::RuleSet& rules, check::DiagnosticWriter& out,
                      reports::PassEvents* also) {
  out.setFile(name);
  check::RawLines lines;
  check::DeckCheck deckCheck(lines, rules, out);
  // The tee feeds the reader and `lines` from one read of the source, so the check has the raw
  // lines beside the pass's events.
  records::LineReader reader(4, name, std::make_unique<check::TeeSource>(std::move(source), lines));
  DeckChecked result;
  // The check is the pass's only consumer: no report is attached. The
  // clock is read for nothing, so a fixed one stands in.
  reports::EventFanOut events;
  events.add(deckCheck);
  if (also != nullptr) events.add(*also);
  records::FixedClock clock(records::formatDate(1, 1, 2000), records::formatTime(0, 0, 0));
  auto state = std::make_unique<deck::FirstPassState>();
  try {
    deck::firstPass(reader, clock, events, *state);
  } catch (const records::ConversionError&) {
    // The check is told before it is finished below, while it can still take the failure into
    // account.
    deckCheck.conversionFailed();
    const RunEnd end = RunEnd::failure(Failure::InputConversion, 4, name);
    result.status = end.status;
    result.message = end.message;
  } catch (const RunEnd& end) {
    result.status = end.status;
    result.message = end.message;
  }
  // Reached after a failed read too, so a deck that breaks off still has its check closed.
  deckCheck.finish();
  // Asked only when the pass itself ended well, so an earlier failure keeps its status and
  // message.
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
  int status = 0;  // the worst so far
  auto diagnose = [&](int failure, const std::string& message) {
    out.flush();  // what came before it shows first
    std::fprintf(stderr, "takeoff: %s\n", message.c_str());
    // The highest status wins whatever the order: decks ending 0, 1 and 0 give 1.
    status = std::max(status, failure);
  };
  for (const std::string& name : options.names) {
    std::unique_ptr<records::ByteSource> source;
    try {
      source = records::openForReading(records::channel::kDeck, name);
    } catch (const RunEnd& end) {
      diagnose(end.status, end.message);
      continue;
    }
    const DeckChecked checked = checkDeck(name, std::move(source), rules, out);
    // The number of errors does not matter here: one or fifty both count as status 1.
    if (checked.errors > 0) status = std::max(status, 1);
    if (checked.status != 0) diagnose(checked.status, checked.message);
    if (!out.flush()) break;
  }
  // A failed write returns its own status in place of the worst deck's, since the findings did not
  // all get out.
  if (!out.flush()) {
    const RunEnd end = RunEnd::failure(Failure::WriteError, 1, "stdout");
    std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
    return end.status;
  }
  return status;
}

}  // namespace takeoff::driver
