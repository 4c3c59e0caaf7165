// The whole host: start-up, the log file, and the main loop that reads one
// message at a time and hands it to the handler for its type.
#pragma once

namespace docbridge {

// Returns the exit status: 0 once the input has ended or could not be read.
int runHost();

// The copy of the host started to make one call to the desktop shell
// (platform::shellCallArgument): makes it and exits 0, or writes why it
// failed to standard error and exits 1.
int runShellCall(int argc, char** argv);

}  // namespace docbridge
