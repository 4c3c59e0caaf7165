// docbridge-client: talks to the host the way the browser does. It starts the
// host (by default the one built beside it), sends one framed message per
// command-line argument, closes the host's input and prints every reply.
//
//   docbridge-client test
//   docbridge-client test 'open-ms-link=ms-word:ofe|u|file:///C:/Docs/report.docx'
//   docbridge-client --host /path/to/zelvora-docbridge -- test
//
// A message is TYPE or TYPE=PAYLOAD, or json:BODY to send BODY unchanged.
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "byte_stream.h"
#include "framing.h"
#include "message.h"
#include "subprocess.h"

namespace docbridge {
namespace {

constexpr const char* usage =
    "usage: docbridge-client [--host PROGRAM [ARG...] --] MESSAGE...\n"
    "  MESSAGE  TYPE, TYPE=PAYLOAD, or json:BODY (sent as it is)\n";

void print(std::string_view text) { (void)platform::writeAll(platform::standardOutput(), text); }

std::string bodyFor(std::string_view spec) {
  if (spec.starts_with("json:")) return std::string(spec.substr(5));
  std::size_t eq = spec.find('=');
  if (eq == std::string_view::npos) return encodeMessage(Message{std::string(spec), ""});
  return encodeMessage(Message{std::string(spec.substr(0, eq)), std::string(spec.substr(eq + 1))});
}

Result<std::string> resolveProgram(const std::string& program) {
  bool bare = program.find_first_of("/\\") == std::string::npos;
  return bare ? platform::findInPath(program) : Result<std::string>(program);
}

int run(const std::vector<std::string>& args) {
  std::vector<std::string> hostArgs;
  std::string program;
  std::size_t i = 0;
  if (!args.empty() && args[0] == "--host") {
    std::size_t end = 1;
    while (end < args.size() && args[end] != "--") ++end;
    if (end == 1 || end == args.size()) {
      std::fputs(usage, stderr);
      return 2;
    }
    program = args[1];
    hostArgs.assign(args.begin() + 2, args.begin() + static_cast<std::ptrdiff_t>(end));
    i = end + 1;
  }
  if (i >= args.size() || args[i] == "--help" || args[i] == "-h") {
    std::fputs(usage, stderr);
    return 2;
  }
  auto resolved = program.empty() ? platform::programBesideThisOne("zelvora-docbridge") : resolveProgram(program);
  if (!resolved) {
    std::fprintf(stderr, "docbridge-client: %s\n", resolved.error().text().c_str());
    return 1;
  }

  std::string input;
  for (; i < args.size(); ++i) {
    std::string body = bodyFor(args[i]);
    print("-> " + body + "\n");
    input += frame(body);
  }

  auto in = platform::makePipe();
  auto out = platform::makePipe();
  if (!in || !out) {
    std::fprintf(stderr, "docbridge-client: %s\n", (in ? out.error() : in.error()).text().c_str());
    return 1;
  }
  // The host's log lines go to our standard error, as they would to the
  // browser's.
  platform::StartRequest request{*resolved, hostArgs, in->read.handle(), out->write.handle(),
                                 platform::standardError(), std::nullopt};
  auto host = platform::startProcess(request);
  if (!host) {
    std::fprintf(stderr, "docbridge-client: %s\n", host.error().text().c_str());
    return 1;
  }
  in->read.close();
  out->write.close();

  std::thread writer([&] {
    (void)platform::writeAll(in->write.handle(), input);
    in->write.close();  // end of input: the host answers what it has and ends
  });

  HandleSource source(out->read.handle());
  BufferedReader reader(source);
  int replies = 0;
  for (;;) {
    auto reply = ReadMessage(reader);
    if (!reply) {
      if (!isError(reply.error(), endOfInput())) {
        std::fprintf(stderr, "docbridge-client: bad reply: %s\n", reply.error().text().c_str());
      }
      break;
    }
    ++replies;
    print("<- " + encodeMessage(*reply) + "\n");
  }
  writer.join();
  auto code = host->wait();
  if (!code) {
    std::fprintf(stderr, "docbridge-client: %s\n", code.error().text().c_str());
    return 1;
  }
  print("host exited with status " + std::to_string(*code) + " after " + std::to_string(replies) +
        (replies == 1 ? " reply\n" : " replies\n"));
  return *code == 0 ? 0 : 1;
}

}  // namespace
}  // namespace docbridge

int main(int argc, char** argv) {
  return docbridge::run(docbridge::platform::commandLineArguments(argc, argv));
}
