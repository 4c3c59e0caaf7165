// What a message handler works with: the streams to the browser, the logger,
// and the one way to reply.
#pragma once

#include <chrono>

#include "byte_stream.h"
#include "file_server_policy_source.h"
#include "launcher.h"
#include "link_plan.h"
#include "logger.h"
#include "message.h"
#include "server_zone_source.h"
#include "shell.h"

namespace docbridge {

// How long the host waits at most for a launch's outcome, or the shell's
// answer, before it answers "timeout"; the launch goes on.
inline constexpr std::chrono::seconds openLinkWaitLimit{2};

// The process-wide objects, made once at start-up and used by the main
// thread (the logger by any thread).
struct Session {
  BufferedReader& reader;
  BufferedWriter& writer;
  Logger& logger;
  // The machine's policy on file servers, read for each valid link;
  // tests give their own.
  FileServerPolicySource fileServerPolicy = readFileServerPolicy;
  // The zone the system puts a file server in; tests give their own.
  ServerZoneSource serverZone = mapServerZone;
  // The program that opens a folder or shows a file in its folder; tests
  // give their own.
  ShellStart shell = platform::shellCallRequest;
  // Tests of the handlers give a longer one, so that a slow machine does not
  // turn the answer they check into a time-out.
  std::chrono::milliseconds launchWaitLimit = openLinkWaitLimit;
};

// Sends a reply through framing's Send; when that fails, logs why and ends
// the process, so it returns only when the reply went out.
void Send(Session& session, const Message& msg);

}  // namespace docbridge
