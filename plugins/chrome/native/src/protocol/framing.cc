#include "framing.h"

#include <algorithm>
#include <array>
#include <string>

namespace docbridge {
namespace {

struct ReadOutcome {
  std::size_t count;
  Status status;
};

// Reads dst.size() bytes, repeating short reads.
ReadOutcome readFull(BufferedReader& reader, std::span<char> dst, std::size_t alreadyRead) {
  std::size_t count = 0;
  while (count < dst.size()) {
    auto got = reader.readSome(dst.subspan(count));
    if (!got) return {count, fail(got.error())};
    if (*got == 0) {
      bool nothingYet = alreadyRead + count == 0;
      return {count, fail(nothingYet ? endOfInput() : unexpectedEndOfInput())};
    }
    count += *got;
  }
  return {count, {}};
}

// The body grows with the bytes that actually arrive, so a header that
// promises more than is sent costs no more than what was sent.
ReadOutcome readBody(BufferedReader& reader, std::string& body, std::size_t length) {
  constexpr std::size_t firstChunk = 64 * 1024;
  std::size_t have = 0;
  body.clear();
  while (have < length) {
    std::size_t target = std::min(length, std::max(firstChunk, have * 2));
    if (target == length && body.capacity() < decodeCapacity(length)) body.reserve(decodeCapacity(length));
    body.resize(target);
    auto part = readFull(reader, std::span<char>(body.data() + have, target - have), have);
    have += part.count;
    if (!part.status) {
      body.resize(have);
      return {have, part.status};
    }
  }
  return {have, {}};
}

}  // namespace

std::array<char, 4> encodeLength(std::uint32_t length) {
  std::array<char, 4> header{};
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return header;
}

std::uint32_t decodeLength(const std::array<char, 4>& header) {
  std::uint32_t length = 0;
  for (std::size_t i = header.size(); i-- > 0;) length = (length << 8) | static_cast<unsigned char>(header[i]);
  return length;
}

std::string frame(std::string_view body) {
  const auto header = encodeLength(static_cast<std::uint32_t>(body.size()));
  std::string framed(header.begin(), header.end());
  framed.append(body);
  return framed;
}

const Error& endOfInput() {
  static const Error err = Error::make("EOF");
  return err;
}

const Error& unexpectedEndOfInput() {
  static const Error err = Error::make("unexpected EOF");
  return err;
}

Result<Message> ReadMessage(BufferedReader& reader) {
  std::array<char, 4> lengthBuf{};
  auto header = readFull(reader, lengthBuf, 0);
  if (!header.status) {
    return fail(Error::wrap(
        "error while reading JSON length (already read " + std::to_string(header.count) + " bytes): ",
        header.status.error()));
  }
  const std::uint32_t length = decodeLength(lengthBuf);
  if (length > maxMessageLength) {
    return fail("message length " + std::to_string(length) + " exceeds the limit of " +
                std::to_string(maxMessageLength) + " bytes");
  }

  // One body buffer per thread, kept from message to message: memory touched
  // for the first time costs a page fault per 4 KiB, which for a large body
  // costs many times more than reading and decoding it. A buffer grown past
  // keptBodyCapacity is let go after its message.
  constexpr std::size_t keptBodyCapacity = 4 * 1024 * 1024;
  thread_local std::string body;
  struct Release {
    ~Release() {
      if (body.capacity() > keptBodyCapacity) std::string().swap(body);
    }
  } release;
  auto read = readBody(reader, body, length);
  if (!read.status) {
    return fail(Error::wrap("failed to read json (already read " + std::to_string(read.count) + " bytes): ",
                            read.status.error()));
  }

  auto msg = decodeMessageInPlace(body);
  if (!msg) return fail(Error::wrap("failed to parse json: ", msg.error()));
  return msg;
}

Status Send(const Message& msg, BufferedWriter& writer) {
  const std::string body = encodeMessage(msg);
  const auto length = static_cast<std::uint32_t>(body.size());
  const std::array<char, 4> lengthBuf = encodeLength(length);
  if (auto ok = writer.write(lengthBuf); !ok) return fail(Error::wrap("failed to send length of json: ", ok.error()));
  if (auto ok = writer.write(body); !ok) return fail(Error::wrap("failed to send json: ", ok.error()));
  // Only the flush error's text is taken over, not the error as a cause.
  if (auto ok = writer.flush(); !ok) return fail("failed to flush writer: " + ok.error().text());
  return {};
}

}  // namespace docbridge
