// SIGINT and SIGTERM stop a run between two cards rather than in the middle
// of a record: the handler only notes the signal, the deck's next read ends
// the run (records::RunEnd::interrupted), every channel is closed with the
// whole records it holds, and the process then ends by the signal itself.
// A second signal a second or more after the first ends the process at once,
// for a run stuck on a file that takes no more bytes; one sooner is the same
// request sent twice.
#pragma once

namespace takeoff::records {

// Installs the handlers; SIGXFSZ is ignored too, so that a file-size limit is
// a failed write (status 38) rather than the end of the process.
void catchInterrupts();

// The signal that asked the run to stop, or 0. The one process-wide value of
// the program: a signal handler can reach nothing else.
int interruptedBy();

// Ends the process by `sig` with its default action, as if never caught.
[[noreturn]] void endBySignal(int sig);

}  // namespace takeoff::records
