#include "host.h"

#include <array>
#include <string_view>
#include <utility>

#include "framing.h"
#include "open_link_handler.h"
#include "writable_file.h"

namespace docbridge {
namespace {

using Handler = void (*)(Host&, const Message&);

// Types are compared byte for byte; any other type is ignored silently.
constexpr std::array<std::pair<std::string_view, Handler>, 2> dispatchTable{{
    {"test", handleTestMsg},
    {"open-ms-link", handleOpenMsLinkMsg},
}};

Handler handlerFor(std::string_view type) {
  for (const auto& [name, handler] : dispatchTable) {
    if (name == type) return handler;
  }
  return nullptr;
}

}  // namespace

void Send(Host& host, const Message& msg) {
  if (auto sent = msg.Send(host.writer); !sent) {
    host.logger.log("Failed to send message: " + sent.error().text() + "\nTerminating...\n");
    platform::exitProcess(1);
  }
}

void handleTestMsg(Host& host, const Message&) {
  host.logger.log("Received test message");
  Send(host, Message{"success", "v1"});
}

void runMainLoop(Host& host) {
  for (;;) {
    auto msg = ReadMessage(host.reader);
    if (!msg) {
      if (!isError(msg.error(), endOfInput())) {
        host.logger.log("Failed to read message: " + msg.error().text() + "\n");
      }
      return;
    }
    if (Handler handler = handlerFor(msg->Type)) handler(host, *msg);
  }
}

int runHost() {
  platform::prepareProcess();
  HandleSource input(platform::standardInput());
  HandleSink output(platform::standardOutput());
  HandleSink errorOutput(platform::standardError());
  BufferedReader reader(input);
  BufferedWriter writer(output);
  Logger logger(errorOutput, "[" + std::to_string(platform::currentProcessId()) + "]");
  Host host{reader, writer, logger};

  attachLogFile(logger);
  runMainLoop(host);
  return 0;
}

}  // namespace docbridge
