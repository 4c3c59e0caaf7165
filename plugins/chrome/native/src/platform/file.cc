/*
 * Reads a handle in 4096-byte chunks until readSome reports end of input.
 */
#include "file.h"

namespace docbridge::platform {

Status readToEnd(NativeHandle handle, std::string& text) {
  char buffer[4096];
  for (;;) {
    const std::size_t n = TRY(readSome(handle, buffer));
    if (n == 0) return {};
    text.append(buffer, n);
  }
}

}  // namespace docbridge::platform
