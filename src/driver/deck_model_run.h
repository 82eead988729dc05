// The per-card model of a deck for an editor: one first pass with the deck
// check and the model's builder as its consumers.
#pragma once

#include <string>

#include "check/rules.h"
#include "model/deck_model.h"

namespace takeoff::driver {

model::DeckModel modelDeck(std::string text, const check::RuleSet& rules);

}  // namespace takeoff::driver
