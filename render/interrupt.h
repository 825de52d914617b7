// SIGINT, SIGTERM and SIGHUP end bounce-render without leaving the output's temporary file: it is
// removed and the program exits with 128 + the signal's number, the status a shell reports for a
// program the signal ended.
#pragma once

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

} // namespace render
