// docbridge-client: talks to the host the way the browser does. It starts the
// host (by default the one built beside it), sends one framed message per
// command-line argument, closes the host's input and prints every reply.
//
//   docbridge-client test
//   docbridge-client test 'open-ms-link=ms-word:ofe|u|file:///C:/Docs/report.docx'
//   docbridge-client --host /path/to/zelvora-docbridge test
//   docbridge-client --host /path/to/zelvora-docbridge ARG... -- test
//   docbridge-client -- '-odd-type=payload'
//
// A message is TYPE or TYPE=PAYLOAD, or json:BODY to send BODY unchanged; a
// "--" ends the options, so one that starts with "-" goes after it.
// The exit status is 0 only when the host started, ended with status 0 and
// answered every message it answers.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "byte_stream.h"
#include "flags.h"
#include "framing.h"
#include "message.h"
#include "subprocess.h"
#include "this_process.h"

namespace docbridge {
namespace {

constexpr const char* usage =
    "usage: docbridge-client [--host PROGRAM [ARG... --]] MESSAGE... [-- MESSAGE...]\n"
    "  --host PROGRAM  the host to start (default: zelvora-docbridge beside this program);\n"
    "                  arguments for it go between PROGRAM and --\n"
    "  MESSAGE         TYPE, TYPE=PAYLOAD, or json:BODY (sent as it is); after --, one\n"
    "                  that starts with - too\n";

void print(std::string_view text) { (void)platform::writeAll(platform::standardOutput(), text); }

std::string bodyFor(std::string_view spec) {
  if (spec.starts_with("json:")) return std::string(spec.substr(5));
  std::size_t eq = spec.find('=');
  if (eq == std::string_view::npos) return encodeMessage(Message{std::string(spec), ""});
  return encodeMessage(Message{std::string(spec.substr(0, eq)), std::string(spec.substr(eq + 1))});
}

// How many replies the host owes for these bodies: one for each answered
// type, up to the first body it cannot read, where it stops.
int repliesOwed(const std::vector<std::string>& bodies) {
  int owed = 0;
  for (const auto& body : bodies) {
    if (body.size() > maxMessageLength) break;
    auto msg = decodeMessage(body);
    if (!msg) break;
    if (std::ranges::find(answeredTypes, msg->Type) != answeredTypes.end()) ++owed;
  }
  return owed;
}

Result<std::string> resolveProgram(const std::string& program) {
  bool bare = program.find_first_of("/\\") == std::string::npos;
  return bare ? platform::findInPath(program) : Result<std::string>(program);
}

// --host's arguments for the host end with a "--", which also ends the
// options: a message that starts with "-" comes after a "--".
const std::vector<FlagSpec> flagSpecs = {{"--host", true, true}};

int run(const std::vector<std::string>& args) {
  // A host that ended early makes our writes fail rather than end us.
  platform::prepareProcess();
  auto parsed = parseFlags(args, flagSpecs);
  if (auto status = helpOrUsageError(parsed, "docbridge-client", usage)) return *status;
  if (parsed->words.empty()) {
    std::fprintf(stderr, "docbridge-client: no message to send\n%s", usage);
    return 2;
  }
  const std::optional<std::string> program = parsed->last("--host");
  auto resolved = program ? resolveProgram(*program) : platform::programBesideThisOne("zelvora-docbridge");
  if (!resolved) {
    std::fprintf(stderr, "docbridge-client: %s\n", resolved.error().text().c_str());
    return 1;
  }
  std::vector<std::string> bodies;
  for (const auto& spec : parsed->words) bodies.push_back(bodyFor(spec));

  auto in = platform::makePipe();
  auto out = platform::makePipe();
  if (!in || !out) {
    std::fprintf(stderr, "docbridge-client: %s\n", (in ? out.error() : in.error()).text().c_str());
    return 1;
  }
  // The host's log lines go to our standard error, as they would to the
  // browser's.
  platform::StartRequest request{*resolved, parsed->argumentsPassedOn("--host"), in->read.handle(), out->write.handle(),
                                 platform::standardError(), std::nullopt};
  auto host = platform::startProcess(request);
  if (!host) {
    std::fprintf(stderr, "docbridge-client: %s\n", host.error().text().c_str());
    return 1;
  }
  in->read.close();
  out->write.close();

  // "->" for each message the host's input took, all before the first "<-".
  std::atomic<bool> allWritten = false;
  std::thread writer([&] {
    for (const auto& body : bodies) {
      if (auto sent = platform::writeAll(in->write.handle(), frame(body)); !sent) {
        std::fprintf(stderr, "docbridge-client: the host took no more messages: %s\n", sent.error().text().c_str());
        break;
      }
      print("-> " + body + "\n");
    }
    in->write.close();  // end of input: the host answers what it has and ends
    allWritten = true;
  });

  HandleSource source(out->read.handle());
  BufferedReader reader(source);
  std::vector<std::string> waiting;  // replies that came before the writer was done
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
    waiting.push_back("<- " + encodeMessage(*reply) + "\n");
    if (!allWritten) continue;
    for (const auto& line : waiting) print(line);
    waiting.clear();
  }
  writer.join();
  for (const auto& line : waiting) print(line);
  auto code = host->wait();
  if (!code) {
    std::fprintf(stderr, "docbridge-client: %s\n", code.error().text().c_str());
    return 1;
  }
  print("host exited with status " + std::to_string(*code) + " after " + std::to_string(replies) +
        (replies == 1 ? " reply\n" : " replies\n"));
  const int owed = repliesOwed(bodies);
  if (replies < owed) {
    std::fprintf(stderr, "docbridge-client: expected %d %s, got %d\n", owed, owed == 1 ? "reply" : "replies", replies);
  }
  return *code == 0 && replies >= owed ? 0 : 1;
}

}  // namespace
}  // namespace docbridge

int main(int argc, char** argv) {
  return docbridge::runWithArguments("docbridge-client", argc, argv, docbridge::run);
}
