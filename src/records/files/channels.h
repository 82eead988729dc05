// The open channels of one run, by their fixed numbers.
#pragma once

#include "records/files/files.h"
#include "records/files/output_channel.h"

namespace takeoff::records {

struct Channels {
  OutputChannel* console = nullptr;  // 1: prompts, ERROR 19 and ERROR 20
  OutputChannel* qty = nullptr;      // 2: the quantities report, printer control
  OutputChannel* table = nullptr;    // 3: the bar table listing
  LineReader* deck = nullptr;        // 4: the takeoff deck
};

}  // namespace takeoff::records
