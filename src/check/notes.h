// How to mend each fault, in the words of the deck-writing guide
// (docs/deck-format.md), which the build reads them from.
#pragma once

#include <string_view>

#include "check/rules.h"

namespace takeoff::check {

std::string_view errorNote(int error);  // ERROR 1 to 20
std::string_view prematureEndNote();
std::string_view conversionNote();  // a number that cannot be read ends the run
std::string_view ruleNote(Rule rule);
// What a bar type's dimensions describe: "three legs D1, D2, D3".
std::string_view barTypeName(int type);

}  // namespace takeoff::check
