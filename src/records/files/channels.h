// The open channels of one run, by their fixed numbers.
#pragma once

#include "records/files/files.h"
#include "records/files/output_channel.h"

namespace takeoff::records {

// The fixed number of each channel, as the diagnostics name it ("unit 2").
namespace channel {
inline constexpr int kConsole = 1;     // prompts, ERROR 19 and ERROR 20
inline constexpr int kQuantities = 2;  // the quantities report, printer control
inline constexpr int kTable = 3;       // the bar table listing
inline constexpr int kDeck = 4;        // the takeoff deck
}  // namespace channel

struct Channels {
  OutputChannel* console = nullptr;  // channel::kConsole
  OutputChannel* qty = nullptr;      // channel::kQuantities
  OutputChannel* table = nullptr;    // channel::kTable
  LineReader* deck = nullptr;        // channel::kDeck
};

}  // namespace takeoff::records
