// Signals end bounce-render without leaving the output's temporary file: every signal that ends a
// program by default and that a user or the system sends (SIGHUP, SIGINT, SIGQUIT, SIGALRM,
// SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM) removes it, and the program exits with 128 + the
// signal's number, the status a shell reports for a program the signal ended. SIGPIPE and SIGXFSZ
// are ignored instead: the write they stand for then fails (EPIPE, EFBIG) and takes the error path
// with its message, and a console line that cannot be written is only lost.
#pragma once

#include <functional>

namespace render {

// Once, at the start of the program.
void install_interrupt_handlers();

// The file to remove when a signal comes (copied), or nullptr for none. The writer names its
// temporary file before creating it and clears the name after renaming it, so that no moment
// leaves one behind.
void remove_on_interrupt(const char *path);

// On POSIX the handler removes the file and exits itself. Where it cannot (Windows, which runs the
// handler on another thread and cannot remove a file that is open), it records the signal and the
// render stops at its next block: the signal's number, or 0 when none came.
int pending_interrupt();

// Called with the output complete and in place: from then on a signal ends the program with exit
// 0, since the render it would report failed has succeeded.
void output_in_place();

// Runs `step` with the signals above held back (POSIX), so that none falls inside it: a rename
// and the forgetting of the hidden name are one step to a signal. A signal that came meanwhile
// is handled once it returns. Returns what `step` returns.
bool uninterrupted(const std::function<bool()> &step);

} // namespace render
