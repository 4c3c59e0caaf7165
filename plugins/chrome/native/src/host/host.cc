#include "host.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "framing.h"
#include "log_text.h"
#include "open_link_handler.h"
#include "plan_link_handler.h"
#include "file.h"
#include "this_process.h"
#include "session.h"
#include "shell.h"
#include "test_handler.h"
#include "writable_file.h"

namespace docbridge {
namespace {

using Handler = void (*)(Session&, const Message&);

// Types are compared byte for byte; any other type is ignored silently.
constexpr std::array<std::pair<std::string_view, Handler>, answeredTypes.size()> dispatchTable{{
    {messageType::test, handleTestMsg},
    {messageType::openMsLink, handleOpenMsLinkMsg},
    {messageType::planLink, handlePlanLinkMsg},
    {messageType::openFolder, handleOpenFolderMsg},
    {messageType::showInFolder, handleShowInFolderMsg},
    {messageType::planFolder, handlePlanFolderMsg},
    {messageType::planShow, handlePlanShowMsg},
}};
// The client tool counts the replies it is owed by answeredTypes.
static_assert([] {
  for (std::size_t i = 0; i < dispatchTable.size(); ++i) {
    if (dispatchTable[i].first != answeredTypes[i]) return false;
  }
  return true;
}(), "dispatchTable and answeredTypes name the same types in the same order");

Handler handlerFor(std::string_view type) {
  for (const auto& [name, handler] : dispatchTable) {
    if (name == type) return handler;
  }
  return nullptr;
}

// Reads and dispatches messages until the input ends or cannot be read.
void runMainLoop(Session& session) {
  for (;;) {
    auto msg = ReadMessage(session.reader);
    if (!msg) {
      if (!isError(msg.error(), endOfInput())) {
        session.logger.log("Failed to read message: " + loggedValue(msg.error().text()) + "\n");
      }
      return;
    }
    if (Handler handler = handlerFor(msg->Type)) handler(session, *msg);
  }
}

}  // namespace

int runHost() {
  platform::prepareProcess();
  HandleSource input(platform::standardInput());
  HandleSink output(platform::standardOutput());
  HandleSink errorOutput(platform::standardError());
  BufferedReader reader(input);
  BufferedWriter writer(output);
  Logger logger(errorOutput, "[" + std::to_string(platform::currentProcessId()) + "]");
  Session session{reader, writer, logger};

  attachLogFile(logger);
  runMainLoop(session);
  return 0;
}

int runShellCall(int argc, char** argv) {
  platform::prepareProcess();
  const auto failed = [](const Error& error) {
    // Kept short: the host reads it from a pipe it does not drain while it waits.
    std::string text = error.text().substr(0, 1000) + "\n";
    (void)platform::writeAll(platform::standardError(), text);
    return 1;
  };
  auto arguments = platform::commandLineArguments(argc, argv);
  if (!arguments) return failed(arguments.error());
  // The arguments after the mode's own.
  if (arguments->empty()) return failed(Error::make("no arguments"));
  arguments->erase(arguments->begin());
  auto request = platform::shellRequestFromArguments(*arguments);
  if (!request) return failed(request.error());
  if (auto shown = platform::callShell(*request); !shown) return failed(shown.error());
  return 0;
}

}  // namespace docbridge
