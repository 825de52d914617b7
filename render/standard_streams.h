// Standard input, output and error as bounce-render starts. A descriptor among 0, 1 and 2 that is
// closed is opened on /dev/null, so that no file the program opens later takes its number: the
// output would otherwise take descriptor 2, say, and receive the console lines.
#pragma once

namespace render {

struct standard_streams {
    bool closed[3] = {false, false, false}; // as the program found them
    bool ok = true;                         // false: /dev/null could not be opened on one
};

// Once, first thing. On Windows, which keeps its own three, it changes nothing.
standard_streams open_missing_standard_streams();

} // namespace render
