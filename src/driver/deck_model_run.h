// The per-card model of a deck for an editor: one first pass with the deck
// check and the model's builder as its consumers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostic.h"
#include "check/rules.h"
#include "model/deck_model.h"

namespace takeoff::driver {

model::DeckModel modelDeck(std::string text, const check::RuleSet& rules);
// The same into a model made before, whose storage it keeps; `lineStarts`
// as DeckModel::reset takes them.
void modelDeck(model::DeckModel& into, std::string_view text, const check::RuleSet& rules,
               const std::vector<std::size_t>* lineStarts = nullptr);

// The check's diagnostics of a deck alone, as a model of it would hold
// them, into `into` (its room kept): the first pass with the check as its
// only consumer, for an editor that wants them before any card's model.
void checkDiagnostics(std::vector<check::Diagnostic>& into, std::string_view text,
                      const check::RuleSet& rules);

}  // namespace takeoff::driver
