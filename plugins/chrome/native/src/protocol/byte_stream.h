// Byte streams: the sources and sinks the host reads and writes, and the
// buffered reader and writer over standard input and output.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "errors.h"
#include "file.h"

namespace docbridge {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // At most dst.size() bytes; 0 means end of input.
  virtual Result<std::size_t> readSome(std::span<char> dst) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status writeAll(std::span<const char> src) = 0;
};

// A native handle the stream does not own (a standard handle) or owns
// (a file the caller handed over).
class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(platform::NativeHandle handle) : handle_(handle) {}
  Result<std::size_t> readSome(std::span<char> dst) override { return platform::readSome(handle_, dst); }

 private:
  platform::NativeHandle handle_;
};

class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(platform::NativeHandle handle) : handle_(handle) {}
  explicit HandleSink(platform::File file) : owned_(std::move(file)), handle_(owned_.handle()) {}
  Status writeAll(std::span<const char> src) override { return platform::writeAll(handle_, src); }

 private:
  platform::File owned_;
  platform::NativeHandle handle_;
};

// Bytes already in memory (which must outlive it), then end of input: a
// reply a child process wrote, read back as the host's input is read.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  Result<std::size_t> readSome(std::span<char> dst) override {
    const std::size_t n = rest_.copy(dst.data(), dst.size());
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

class BufferedReader {
 public:
  explicit BufferedReader(ByteSource& source, std::size_t bufferSize = 4096)
      : source_(source), buffer_(std::make_unique<char[]>(bufferSize)), capacity_(bufferSize) {}

  // Like ByteSource::readSome: serves buffered bytes first; a request at
  // least as large as the buffer goes straight to the source.
  Result<std::size_t> readSome(std::span<char> dst);

 private:
  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

class BufferedWriter {
 public:
  explicit BufferedWriter(ByteSink& sink, std::size_t bufferSize = 4096)
      : sink_(sink), buffer_(std::make_unique<char[]>(bufferSize)), capacity_(bufferSize) {}

  // Once a write to the sink has failed, every later write and flush
  // returns that failure; nothing is written after a lost byte.
  Status write(std::span<const char> src);
  Status flush();

 private:
  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::optional<Error> failed_;
};

}  // namespace docbridge
