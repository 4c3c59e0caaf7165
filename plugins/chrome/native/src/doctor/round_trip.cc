#include "round_trip.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "byte_stream.h"
#include "framing.h"
#include "message.h"
#include "subprocess.h"
#include "this_process.h"
#include "utf8_path.h"
#include "waits.h"

namespace docbridge::doctor {
namespace {

namespace fs = std::filesystem;

// The temporary folder the round trip runs the host in.
Result<std::string> makeScratchFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return fail("no temporary folder: " + ec.message());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = base / ("zelvora-doctor-" + std::to_string(platform::currentProcessId()) + "-" +
                              std::to_string(attempt));
    if (fs::create_directory(folder, ec)) return utf8FromPath(folder);
    if (ec) return fail("create " + utf8FromPath(folder) + ": " + ec.message());
  }
  return fail("no free temporary folder name");
}

RoundTrip noAnswer(Finding why) { return {{std::move(why)}, "", {}}; }

}  // namespace

RoundTrip roundTrip(const std::string& hostPath, const std::vector<std::string>& arguments) {
  auto folder = makeScratchFolder();
  if (!folder) return noAnswer(finding(Code::hostNoReply, "could not start the host: " + folder.error().text()));
  auto removeFolder = [&] {
    std::error_code ec;
    fs::remove_all(pathFromUtf8(*folder), ec);
  };
  auto in = platform::makePipe();
  auto out = platform::makePipe();
  auto nullDevice = platform::openNullDevice();
  if (!in || !out || !nullDevice) {
    removeFolder();
    return noAnswer(finding(Code::hostNoReply, "could not make pipes for the host"));
  }
  platform::StartRequest request{hostPath, arguments, in->read.handle(), out->write.handle(), nullDevice->handle(), *folder};
  auto host = platform::startProcess(request);
  in->read.close();
  out->write.close();
  nullDevice->close();
  if (!host) {
    removeFolder();
    return noAnswer(finding(Code::hostNoReply, "the host " + hostPath + " does not start: " + host.error().text()));
  }
  (void)platform::writeAll(in->write.handle(), frame(encodeMessage(Message{"test", ""})));
  in->write.close();

  const auto started = std::chrono::steady_clock::now();
  auto output = platform::outputWithin(std::move(out->read), std::move(*host), roundTripWait);
  // The host has ended by now: it answered, or it was ended.
  removeFolder();
  if (!output) {
    return noAnswer(finding(Code::hostNoReply, "the host " + hostPath + " did not answer a test message within " +
                                                   durationText(roundTripWait) + ": run it by hand and read its log"));
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  MemorySource bytes(*output);
  BufferedReader reader(bytes);
  auto message = ReadMessage(reader);
  if (!message && isError(message.error(), endOfInput())) {
    return noAnswer(finding(Code::hostNoReply, "the host " + hostPath + " ended without answering a test message: read its log"));
  }
  if (!message || message->Type != messageType::success) {
    return noAnswer(finding(Code::hostWrongReply, "the host " + hostPath + " answered a test message with something other than "
                                      "success: is it zelvora-docbridge?"));
  }
  return {{}, encodeMessage(*message), took};
}

}  // namespace docbridge::doctor
