#include "byte_stream.h"

#include <algorithm>
#include <cstring>

namespace docbridge {

Result<std::size_t> BufferedReader::readSome(std::span<char> dst) {
  if (dst.empty()) return 0;
  if (begin_ == end_) {
    if (dst.size() >= capacity_) return source_.readSome(dst);
    const std::size_t got = TRY(source_.readSome(std::span<char>(buffer_.get(), capacity_)));
    begin_ = 0;
    end_ = got;
    if (end_ == 0) return 0;
  }
  std::size_t n = std::min(dst.size(), end_ - begin_);
  std::memcpy(dst.data(), buffer_.get() + begin_, n);
  begin_ += n;
  return n;
}

Status BufferedWriter::write(std::span<const char> src) {
  if (failed_) return fail(*failed_);
  while (!src.empty()) {
    if (used_ == 0 && src.size() >= capacity_) {
      // Nothing buffered and a large write: skip the copy.
      if (auto ok = sink_.writeAll(src); !ok) {
        failed_ = ok.error();
        return ok;
      }
      return {};
    }
    std::size_t n = std::min(src.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, src.data(), n);
    used_ += n;
    src = src.subspan(n);
    if (used_ == capacity_) {
      TRY(flush());
    }
  }
  return {};
}

Status BufferedWriter::flush() {
  if (failed_) return fail(*failed_);
  if (used_ == 0) return {};
  auto ok = sink_.writeAll(std::span<const char>(buffer_.get(), used_));
  used_ = 0;
  if (!ok) failed_ = ok.error();
  return ok;
}

}  // namespace docbridge
