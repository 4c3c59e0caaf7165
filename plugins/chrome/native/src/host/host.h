// The whole host: start-up, the log file, and the main loop that reads one
// message at a time and hands it to the handler for its type.
#pragma once

namespace docbridge {

// Returns the exit status: 0 once the input has ended or could not be read.
int runHost();

}  // namespace docbridge
