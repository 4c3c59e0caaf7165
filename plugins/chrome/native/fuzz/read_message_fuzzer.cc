// Frame reading and message decoding from arbitrary bytes, as the host reads
// its standard input: ReadMessage over a BufferedReader over an in-memory
// source. The first input byte decides how the stream is cut into reads, the
// reader's buffer size and whether the input ends cleanly or with a read
// failure; the rest is the stream.
//
// Checked against a plain walk over the same bytes: every whole frame gives
// exactly what decodeMessage gives for its body alone (a bad body costs that
// frame only, the next one is read in step), and the stream ends with the
// error that fits where it stopped: a clean end only at a frame boundary, an
// unexpected end inside a header or body, the size limit above 64 MiB.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "framing.h"
#include "fuzz_check.h"
#include "message.h"
#include "support/fake_streams.h"

namespace {

using docbridge::BufferedReader;
using docbridge::testing::ChunkSource;

constexpr std::size_t bufferSizes[4] = {4096, 1, 3, 64};
const std::string injectedFailure = "read: injected failure";

std::deque<std::string> cutIntoReads(std::string_view stream, std::uint8_t shape) {
  std::deque<std::string> chunks;
  const unsigned spread = shape & 0x0F;
  if (spread == 0) {
    chunks.emplace_back(stream);
    return chunks;
  }
  // Chunk lengths from a small generator: 1 to 8*spread bytes each.
  std::uint32_t state = shape * 2654435761U + 1;
  while (!stream.empty()) {
    state = state * 1103515245U + 12345U;
    const std::size_t length = 1 + (state >> 16) % (8 * spread);
    chunks.emplace_back(stream.substr(0, length));
    stream.remove_prefix(std::min(length, stream.size()));
  }
  return chunks;
}

std::uint32_t littleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return value;
}

// How the read ended where the input ran out after `already` bytes of a part.
void checkEnd(const docbridge::Error& err, const std::string& prefix, std::size_t already, bool failing) {
  FUZZ_CHECK(err.text().starts_with(prefix + "(already read " + std::to_string(already) + " bytes): "));
  if (failing) {
    FUZZ_CHECK(err.text().ends_with(injectedFailure));
    FUZZ_CHECK(!isError(err, docbridge::endOfInput()));
    FUZZ_CHECK(!isError(err, docbridge::unexpectedEndOfInput()));
  } else {
    FUZZ_CHECK(isError(err, docbridge::endOfInput()) == (already == 0));
    FUZZ_CHECK(isError(err, docbridge::unexpectedEndOfInput()) == (already != 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t shape = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool failing = (shape & 0x80) != 0;

  ChunkSource source(cutIntoReads(stream, shape),
                     failing ? std::optional<std::string>(injectedFailure) : std::nullopt);
  BufferedReader reader(source, bufferSizes[(shape >> 4) & 0x03]);

  std::size_t pos = 0;
  for (;;) {
    const auto got = docbridge::ReadMessage(reader);
    const std::string_view rest = stream.substr(pos);

    if (rest.size() < 4) {
      FUZZ_CHECK(!got.has_value());
      checkEnd(got.error(), "error while reading JSON length ", rest.size(), failing);
      return 0;
    }
    const std::uint32_t length = littleEndian(rest);
    if (length > docbridge::maxMessageLength) {
      FUZZ_CHECK(!got.has_value());
      FUZZ_CHECK(got.error().text() == "message length " + std::to_string(length) +
                                           " exceeds the limit of 67108864 bytes");
      return 0;
    }
    if (rest.size() - 4 < length) {
      FUZZ_CHECK(!got.has_value());
      checkEnd(got.error(), "failed to read json ", rest.size() - 4, failing);
      return 0;
    }

    const auto expected = docbridge::decodeMessage(rest.substr(4, length));
    if (expected) {
      FUZZ_CHECK(got.has_value());
      FUZZ_CHECK(*got == *expected);
    } else {
      FUZZ_CHECK(!got.has_value());
      FUZZ_CHECK(got.error().text() == "failed to parse json: " + expected.error().text());
    }
    pos += 4 + length;
  }
}
