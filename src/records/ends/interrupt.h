// SIGHUP, SIGINT and SIGTERM stop a run between two cards rather than in the middle
// of a record: the handler only notes the signal, the deck's next read ends
// the run (records::RunEnd::interrupted), every channel is closed with the
// whole records it holds, and the process then ends by the signal itself.
// A second signal a second or more after the first ends the process at once,
// for a run stuck on a file that takes no more bytes, and removes the
// temporary files first; one sooner is the same request sent twice.
#pragma once

namespace takeoff::records {

// Installs the handlers; SIGXFSZ is ignored too, so that a file-size limit is
// a failed write (status 38) rather than the end of the process.
void catchInterrupts();

// The signal that asked the run to stop, or 0. The one process-wide value of
// the program: a signal handler can reach nothing else.
int interruptedBy();

// The temporary files a second signal removes before the process ends.
// `path` must stay as it is until it is forgotten; a full list of them
// (more than kMaxTemporaries) is not an error, the run's own end removes
// them all the same.
inline constexpr int kMaxTemporaries = 32;
void noteTemporary(const char* path);
void forgetTemporary(const char* path);

// While the exports are put in place a second signal waits for that to be
// done or undone: the files go into place all or none.
void holdSecondSignal(bool hold);

// Memory ran out where the run cannot be ended in order (a library that
// cannot be given back control): the temporary files are removed, the one
// line of out of memory written, and the process ends with status 41 at
// once, allocating nothing.
[[noreturn]] void endForWantOfMemory();

// Ends the process by `sig` with its default action, as if never caught.
[[noreturn]] void endBySignal(int sig);

}  // namespace takeoff::records
