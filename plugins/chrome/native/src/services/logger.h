// The diagnostic log: one entry per call, "[pid]YYYY/MM/DD HH:MM:SS message",
// to standard error and, once attached, to the log file as well. A message
// of our own may span lines ("...: %v\nTerminating...\n"): only its first
// line carries the stamp, and a reader takes a line without one as the
// continuation of the line before. What a message quotes from outside goes
// through log_text.h's loggedValue, which escapes line feeds, so no text
// from outside can begin a line.
#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "byte_stream.h"
#include "local_time.h"

namespace docbridge {

// The whole line, ending in exactly one line feed unless the message
// already ends in one.
std::string formatLogLine(std::string_view prefix, const platform::LocalTime& when, std::string_view message);

// The length of the head "[pid]YYYY/MM/DD HH:MM:SS " that begins an entry;
// 0 for a line without one, which continues the entry before it.
std::size_t logEntryHeadLength(std::string_view line);

class Logger {
 public:
  using Clock = platform::LocalTime (*)();

  Logger(ByteSink& standardError, std::string prefix, Clock clock = platform::localTimeNow)
      : standardError_(standardError), prefix_(std::move(prefix)), clock_(clock) {}

  // From now on every line goes to standard error first, then to `file`.
  void attachFile(std::unique_ptr<ByteSink> file);

  // The message as given; a line feed is added when it does not end in one.
  void log(std::string_view message);
  // The parts joined by single spaces, then a line feed.
  void println(std::initializer_list<std::string_view> parts);

 private:
  ByteSink& standardError_;
  std::string prefix_;
  Clock clock_;
  std::mutex mutex_;
  std::unique_ptr<ByteSink> file_;
};

}  // namespace docbridge
