// What the console dialogue shows, byte for byte.
#pragma once

#include <string>

namespace takeoff::testing {

// The three prompts: 40 characters each, their colons lined up.
inline const std::string kDeckPrompt = " ENTER INPUT FILE NAME                : ";
inline const std::string kQtyPrompt = " ENTER OUTPUT FILE NAME FOR QUANTITIES: ";
inline const std::string kTablePrompt = " ENTER OUTPUT FILE NAME FOR BAR TABLES: ";
// The overwrite question, 77 characters and the line end.
inline const std::string kOverwriteQuestion =
    " OUTPUT FILE ALREADY EXISTS.  DO YOU WISH TO DELETE IT [DEFAULT IS N]? (Y/N) \r\n";
inline const std::string kExiting = " EXITING PROGRAM\r\n";

}  // namespace takeoff::testing
