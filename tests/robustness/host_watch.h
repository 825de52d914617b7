// What the plug-in asks of the host, seen from the test program: the program defines the host
// operations the plug-in imports (see host_watch.cpp), so the plug-in's calls reach them first.
#pragma once

namespace host_watch {

long perform_calls();               // calls of a perform routine the plug-in installed
long host_calls_in_perform();       // host operations the plug-in called from its perform routine
const char *last_call_in_perform(); // the name of the last of them, or null
long host_calls_outside_perform();
void clear();
// Runs fn as a wrapped perform routine runs: counted, and a real-time context under
// RealtimeSanitizer. For checking that the watch sees what it should.
void call_as_perform(void (*fn)());

} // namespace host_watch
