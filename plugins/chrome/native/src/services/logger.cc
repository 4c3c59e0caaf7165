#include "logger.h"

#include <cstdio>

namespace docbridge {

std::string formatLogLine(std::string_view prefix, const platform::LocalTime& when, std::string_view message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", when.year, when.month, when.day, when.hour,
                when.minute, when.second);
  std::string line;
  line.reserve(prefix.size() + 20 + message.size() + 1);
  line.append(prefix).append(stamp).append(message);
  if (!line.ends_with('\n')) line.push_back('\n');
  return line;
}

void Logger::attachFile(std::unique_ptr<ByteSink> file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

void Logger::log(std::string_view message) {
  std::lock_guard lock(mutex_);
  const std::string line = formatLogLine(prefix_, clock_(), message);
  // A host started by a browser often has no usable standard error; the
  // file still gets the line then.
  (void)standardError_.writeAll(line);
  if (file_) (void)file_->writeAll(line);
}

void Logger::println(std::initializer_list<std::string_view> parts) {
  std::string message;
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) message.push_back(' ');
    message.append(part);
    first = false;
  }
  message.push_back('\n');
  log(message);
}

}  // namespace docbridge
