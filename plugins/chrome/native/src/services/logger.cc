#include "logger.h"

#include <cstdio>

#include "ascii.h"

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

std::size_t logEntryHeadLength(std::string_view line) {
  if (!line.starts_with('[')) return 0;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos || close == 1) return 0;
  for (char c : line.substr(1, close - 1)) {
    if (!isAsciiDigit(c)) return 0;
  }
  constexpr std::string_view shape = "0000/00/00 00:00:00 ";
  const std::string_view stamp = line.substr(close + 1, shape.size());
  if (stamp.size() != shape.size()) return 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0' ? !isAsciiDigit(stamp[i]) : stamp[i] != shape[i]) return 0;
  }
  return close + 1 + shape.size();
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
