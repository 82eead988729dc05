/*
 * Builds a deck model by running the deck check with a model builder listening to the same pass,
 * so that the model and its diagnostics come from one reading.
 */
#include "driver/deck_model_run.h"

#include "check/diagnostic.h"
#include "driver/check_run.h"

namespace takeoff::driver {

namespace {

void build(model::DeckModel& m, const check::RuleSet& rules) {
  model::ModelBuilder builder(m);
  // The check's diagnostics are kept as it shows them; their laid-out text
  // is not wanted.
  check::DiagnosticWriter out(check::Format::Text, false);
  out.keep(&m.diagnostics);
  const DeckChecked checked = checkDeck("deck", m.text(), rules, out, &builder);
  // Called after the pass whether or not the read failed, so a broken deck still gives a finished
  // model, with the failure recorded beside it.
  builder.finish();
  m.status = checked.status;
  m.failure = checked.message;
}

}  // namespace

model::DeckModel modelDeck(std::string text, const check::RuleSet& rules) {
  model::DeckModel m(std::move(text));
  build(m, rules);
  return m;
}

void modelDeck(model::DeckModel& into, std::string_view text, const check::RuleSet& rules,
               const std::vector<std::size_t>* lineStarts) {
  into.reset(text, lineStarts);
  build(into, rules);
}

void checkDiagnostics(std::vector<check::Diagnostic>& into, std::string_view text,
                      const check::RuleSet& rules) {
  // Findings of an earlier call are dropped; the deck's status is not passed on.
  into.clear();
  check::DiagnosticWriter out(check::Format::Text, false);
  out.keep(&into);
  checkDeck("deck", text, rules, out);
}

}  // namespace takeoff::driver
