// An owned native handle, and reading and writing through any handle. Every
// text is UTF-8.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "errors.h"
#include "native_handle.h"

namespace docbridge::platform {

// Owns one native handle and closes it when destroyed. Every handle the
// host opens is non-inheritable, so no started program gets it by accident.
class File {
 public:
  File() = default;
  explicit File(NativeHandle handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(other.release()) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.release();
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool isOpen() const { return handle_ != invalidHandle; }
  NativeHandle handle() const { return handle_; }
  NativeHandle release() {
    NativeHandle h = handle_;
    handle_ = invalidHandle;
    return h;
  }
  void close();

 private:
  NativeHandle handle_ = invalidHandle;
};

// Reads at most dst.size() bytes. 0 means end of input, which includes a pipe
// whose writing side has gone away.
Result<std::size_t> readSome(NativeHandle handle, std::span<char> dst);
// Appends everything up to the end of input to `text`; what arrived before
// a failure stays there.
Status readToEnd(NativeHandle handle, std::string& text);
// Everything up to the end of a pipe's input when it comes within `limit`,
// nullopt when the limit passes first. Read on the calling thread, so that
// nothing goes on reading once the caller has given up.
Result<std::optional<std::string>> readToEndWithin(NativeHandle handle, std::chrono::milliseconds limit);
// Writes all bytes (repeating short writes) or fails.
Status writeAll(NativeHandle handle, std::span<const char> src);

}  // namespace docbridge::platform
