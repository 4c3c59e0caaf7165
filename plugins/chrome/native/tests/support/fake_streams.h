// In-memory byte sources and sinks for the stream, framing and logger tests.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "byte_stream.h"

namespace docbridge::test_support {

// Hands out the given chunks one read at a time (never more than asked),
// then end of input, or `failure` if one is set.
class ChunkSource final : public ByteSource {
 public:
  explicit ChunkSource(std::deque<std::string> chunks, std::optional<std::string> failure = std::nullopt)
      : chunks_(std::move(chunks)), failure_(std::move(failure)) {}

  Result<std::size_t> readSome(std::span<char> dst) override {
    ++reads;
    while (!chunks_.empty() && chunks_.front().empty()) chunks_.pop_front();
    if (chunks_.empty()) {
      if (failure_) return fail(*failure_);
      return 0;
    }
    std::string& front = chunks_.front();
    std::size_t n = std::min(dst.size(), front.size());
    front.copy(dst.data(), n);
    front.erase(0, n);
    return n;
  }

  int reads = 0;

 private:
  std::deque<std::string> chunks_;
  std::optional<std::string> failure_;
};

// Collects what is written; fails every write once `failing` is set.
class StringSink final : public ByteSink {
 public:
  Status writeAll(std::span<const char> src) override {
    ++writes;
    if (failing) return fail(*failing);
    data.append(src.data(), src.size());
    return {};
  }

  std::string data;
  int writes = 0;
  std::optional<std::string> failing;
};

}  // namespace docbridge::test_support
