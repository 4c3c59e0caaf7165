// Start-up, the main loop and the dispatch of messages by type.
#pragma once

#include "byte_stream.h"
#include "logger.h"
#include "message.h"

namespace docbridge {

// The process-wide objects, made once at start-up and used by the main
// thread (the logger by any thread).
struct Host {
  BufferedReader& reader;
  BufferedWriter& writer;
  Logger& logger;
};

// Sends a reply; when that fails, logs why and ends the process.
void Send(Host& host, const Message& msg);

void handleTestMsg(Host& host, const Message& msg);

// Reads and dispatches messages until the input ends or cannot be read.
void runMainLoop(Host& host);

// The whole host: start-up, log file, main loop. Returns the exit status.
int runHost();

}  // namespace docbridge
