// --check: each deck named is read by the first pass with the deck check as
// its only consumer; nothing is written but the diagnostics, nothing asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check/diagnostic.h"
#include "check/rules.h"
#include "driver/options.h"
#include "records/files/files.h"
#include "reports/events.h"

namespace takeoff::driver {

// How the check of one deck ended.
struct DeckChecked {
  std::int64_t errors = 0;  // error diagnostics shown
  int status = 0;           // a failure's status, 0 when the deck could be read
  std::string message;      // the failure's diagnostic
};

// Checks the deck read from `source`, its diagnostics into `out` under
// `name`; a failed read ends the check of the deck as it ends a run.
// `also`, when given, takes the same pass's events after the check.
DeckChecked checkDeck(const std::string& name, std::unique_ptr<records::ByteSource> source,
                      const check::RuleSet& rules, check::DiagnosticWriter& out,
                      reports::PassEvents* also = nullptr);
// The same for a deck held in memory, read where it stands.
DeckChecked checkDeck(const std::string& name, std::string_view bytes, const check::RuleSet& rules,
                      check::DiagnosticWriter& out, reports::PassEvents* also = nullptr);

// Checks every deck of `options.names` in turn and returns the exit status,
// the worst of the decks': each deck's is 0, 1 for an error, or the number
// of the failure that kept it from being read (its diagnostic on standard
// error, the other decks still checked), and the highest of them counts.
int checkRun(const Options& options);

}  // namespace takeoff::driver
