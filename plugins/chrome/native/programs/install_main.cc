// zelvora-docbridge-install: registers the host with the browsers for the
// current user (or, with --system, for every user), removes exactly that
// again with "uninstall", and with "doctor" tells what each browser would
// find and whether it would work.
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enum_table.h"
#include "doctor.h"
#include "link_explanation.h"
#include "refused_links.h"
#include "report.h"
#include "file_server_policy_source.h"
#include "flags.h"
#include "installer.h"
#include "log_text.h"
#include "package_actions.h"
#include "platform.h"
#include "registry.h"
#include "refusal.h"
#include "subprocess.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

// Printed after a usage error and for help. The write-manifests and check-ids lines are
// interleaved with their descriptions, and the help of every option starts in one column.
constexpr const char* usage =
    "usage: zelvora-docbridge-install install|uninstall [options]\n"
    "       zelvora-docbridge-install doctor [--extension-id ID]... [--firefox-id ID]... [--browser NAME]...\n"
    "                                        [--name NAME] [--json]\n"
    "       zelvora-docbridge-install doctor --link LINK [--as office|folder|show]\n"
    "       zelvora-docbridge-install doctor --refused\n"
    "       zelvora-docbridge-install write-manifests\n"
    "  write-manifests    (the package runs it as SYSTEM) rewrite the manifests beside this program with\n"
    "                     the ids the package kept in HKLM\\Software\\Zelvora\\DocBridge, and write what\n"
    "                     happened to logs\\zelvora-docbridge-manifests.log beside it; takes no options\n"
    "       zelvora-docbridge-install check-ids [--extension-ids \"ID;ID\"] [--firefox-ids \"ID;ID\"]\n"
    "  check-ids          check the ids as write-manifests would, and write the outcome to\n"
    "                     zelvora-docbridge-check-ids.log in the user's temporary folder, nothing else\n"
    "  --extension-id ID  a Chrome, Edge or Chromium extension that may use the host (repeat for more;\n"
    "                     give the ids from every store, Edge reads one manifest for all)\n"
    "  --firefox-id ID    a Firefox add-on that may use the host (repeat for more)\n"
    "  --browser NAME     chrome, chromium, edge, firefox, chrome-beta, chrome-dev, brave, vivaldi, opera or\n"
    "                     librewolf (repeat; default: Chrome, Chromium, Edge and Firefox for the ids given,\n"
    "                     and each other of these browsers that is installed)\n"
    "  --host PATH        the host executable (default: zelvora-docbridge beside this program)\n"
    "  --dir FOLDER       write the manifest into FOLDER only, e.g. <user-data-dir>/NativeMessagingHosts\n"
    "  --name NAME        the host's name (default com.zelvora.docbridge)\n"
    "  --system           for every user of the machine (Windows: HKLM; needs administrator rights);\n"
    "                     the host must be under Program Files (Linux: in folders only root can change)\n"
    "  --force            replace a manifest file this installer did not write; with --system, register\n"
    "                     a host that is elsewhere\n"
    "  --json             doctor: one JSON object instead of the report\n"
    "  --link LINK        doctor: what the host would do with LINK, without doing it\n"
    "  --as KIND          doctor --link: LINK is an Office link (office, the default), the file URL of a\n"
    "                     folder to open (folder) or of a file to show in its folder (show)\n"
    "  --refused          doctor: the links the host beside this program refused lately, from its log\n";

// The options of install, uninstall and doctor, parsed together; the bool tells the parser whether
// an option takes a value. run and runDoctor then refuse the options the chosen command does not
// take.
const std::vector<FlagSpec> flagSpecs = {
    {"--extension-id", true}, {"--firefox-id", true}, {"--browser", true}, {"--host", true},
    {"--dir", true},          {"--name", true},       {"--system", false}, {"--force", false},
    {"--json", false},        {"--link", true},       {"--refused", false}, {"--as", true},
};

// --as's words, as the messages the host answers are named by them.
constexpr std::pair<std::string_view, LinkKind> linkKindWords[] = {
    {"office", LinkKind::office}, {"folder", LinkKind::folder}, {"show", LinkKind::showInFolder}};

// A linear search over linkKindWords. A word not in the table gives nullopt, which runDoctor
// reports as a usage error.
std::optional<LinkKind> linkKindNamed(std::string_view word) {
  for (const auto& [name, kind] : linkKindWords) {
    if (name == word) return kind;
  }
  return std::nullopt;
}

// check-ids has parser specs of its own: each option takes one list, written "ID;ID" in the usage,
// and none of the shared flags is known to this parse.
const std::vector<FlagSpec> checkIdsFlagSpecs = {{"--extension-ids", true}, {"--firefox-ids", true}};

// The installer's refusals in this program's words: the flags that answer
// each, around the library's text.
struct Phrasing {
  Refusal why;
  std::string_view before;
  std::string_view after;
};
// Holds one entry per Refusal, in the enum's order, so phrased finds an entry by the refusal's
// numeric value. A new Refusal without an entry, or an entry out of order, fails the asserts below
// at build time.
constexpr auto phrasings = std::to_array<Phrasing>({
    {Refusal::noIds, "", " (--extension-id, --firefox-id)"},
    {Refusal::missingExtensionIds, "", " (--extension-id)"},
    {Refusal::missingAddonIds, "", " (--firefox-id)"},
    {Refusal::mixedKindsInOneFolder, "--dir: ", " with --browser"},
    {Refusal::foreignManifest, "", "; use --force to replace it"},
    {Refusal::machineWideHostExposed, "--system: ", "; use --force to register it anyway"},
});
static_assert(phrasings.size() == refusalCount, "every refusal is phrased");
static_assert(inEnumOrder<&Phrasing::why>(phrasings),
              "phrasings are in the order of Refusal");

// An error that is no refusal keeps its text. A refusal is looked up by index: a
// machineWideHostExposed error with text T becomes "--system: T; use --force to register it
// anyway".
std::string phrased(const Error& err) {
  const std::optional<Refusal> why = refusalOf(err);
  if (!why) return err.text();
  const Phrasing& phrasing = phrasings[static_cast<std::size_t>(*why)];
  return std::string(phrasing.before) + err.text() + std::string(phrasing.after);
}

// Resolves a command-line path against the current folder. On a filesystem error the path is
// returned as given, so this step never fails a command.
std::string absolute(const std::string& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(pathFromUtf8(path), ec);
  return ec ? path : utf8FromPath(full);
}

// `text` may quote an argument, such as an id pasted from a web page: it is
// escaped as doctor escapes what it prints.
int usageError(const std::string& text) {
  // Exit status 2 marks a usage mistake. The full usage text follows the message so the user sees
  // the accepted forms.
  std::fprintf(stderr, "zelvora-docbridge-install: %s\n%s", escapedText(text).c_str(), usage);
  return 2;
}

// Reads the --browser values in order. The first unknown name fails the whole list, and an absent
// --browser gives an empty list.
Result<std::vector<Browser>> browsersOf(const ParsedFlags& flags) {
  std::vector<Browser> browsers;
  for (const auto& name : flags.all("--browser")) {
    auto browser = browserNamed(name);
    if (!browser) return fail("unknown browser \"" + name + "\"");
    browsers.push_back(*browser);
  }
  return browsers;
}

// The outcome of a package action: on its standard output or error, which
// reach no MSI log, and into its own log file, made anew (never written
// through whatever was at its name). A log that cannot be written does not
// change the outcome.
int reportPackageAction(const Result<std::vector<std::string>>& done, const Result<std::string>& log) {
  // On success the text is the lines, one per line; on failure it is a single prefixed line. The
  // same text goes both to the stream and to the log.
  std::string text;
  if (done) {
    for (const auto& line : *done) text += line + "\n";
  } else {
    text = "zelvora-docbridge-install: " + done.error().text() + "\n";
  }
  std::fputs(text.c_str(), done ? stdout : stderr);
  // A log path that could not be worked out is treated as a failed write, so both cases print the
  // message below.
  Status written = log ? platform::writeNewFileReplacing(*log, text) : Status(fail(log.error()));
  if (!written) std::fprintf(stderr, "zelvora-docbridge-install: no log written: %s\n", written.error().text().c_str());
  // The status depends on done alone: 0 or 2.
  return done ? 0 : 2;
}

// check-ids runs as the installing user, with EXTENSION_IDS and FIREFOX_IDS
// in its command line. A value that holds a quote adds arguments of its own;
// then the command line is refused as a whole, and the log says only that.
int runCheckIds(const std::vector<std::string>& args) {
  // The log path is worked out first, so even a refused command line gets logged. TRY inside the
  // lambda makes a failure to find the temporary folder into log's error.
  auto log = [&]() -> Result<std::string> {
    return platform::joinPath(TRY(platform::temporaryFolder()), checkIdsLogName);
  }();
  // args[0] is check-ids itself, since run calls this only in that case, so parsing starts after
  // it.
  auto parsed = parseFlags({args.begin() + 1, args.end()}, checkIdsFlagSpecs);
  // wellFormed can only be true when parsing succeeded, so parsed is dereferenced below only
  // behind it.
  Status wellFormed = parsed ? Status() : Status(fail(parsed.error()));
  // Help and bare words also count as malformed: a quote inside an id splits its value into extra
  // words.
  if (parsed && (parsed->help || !parsed->words.empty())) wellFormed = fail("unexpected argument");
  for (const FlagSpec& spec : checkIdsFlagSpecs) {
    // A repeated flag would leave last() keeping only its final value, so a repeat is refused
    // instead.
    if (wellFormed && parsed->all(spec.name).size() > 1) wellFormed = fail(std::string(spec.name) + " given twice");
  }
  if (!wellFormed) {
    // The parser's reason reaches standard error only. The log records the fixed message below,
    // since the arguments themselves could not be read.
    std::fprintf(stderr, "zelvora-docbridge-install: check-ids: %s\n", wellFormed.error().text().c_str());
    return reportPackageAction(fail("check-ids: the ids could not be read from the command line (does one hold a "
                                    "\"?): nothing was checked"),
                               log);
  }
  // A list that was not given becomes the empty string.
  const IdLists given{parsed->last("--extension-ids").value_or(""), parsed->last("--firefox-ids").value_or("")};
  Result<std::vector<std::string>> done = [&]() -> Result<std::vector<std::string>> {
    TRY(checkIdLists(given, "EXTENSION_IDS", "FIREFOX_IDS"));
    return std::vector<std::string>{"check-ids: the ids are valid"};
  }();
  return reportPackageAction(done, log);
}

// write-manifests runs as SYSTEM: it takes nothing from its command line.
// The folder is its own, the ids are the ones the package kept, the log is
// in the package's logs folder beside it. Anything more on the command line
// is refused before anything is written, and written nowhere.
int runWriteManifests(const std::vector<std::string>& args) {
  // args[0] is the command name, so exactly one entry means no arguments. Anything else exits with
  // status 2 before a log path exists.
  if (args.size() != 1) {
    std::fprintf(stderr,
                 "zelvora-docbridge-install: write-manifests takes no arguments: it reads the ids the package kept "
                 "in %s; nothing was written\n",
                 platform::registryKeyText(platform::RegistryRoot::localMachine, std::string(keptIdsKey)).c_str());
    return 2;
  }
  auto self = platform::currentExecutablePath();
  // Without the executable's path there is no folder and so no log path. The same error serves as
  // both the outcome and the log.
  if (!self) return reportPackageAction(fail(self.error()), fail(self.error()));
  const std::string folder = utf8FromPath(pathFromUtf8(*self).parent_path());
  // The log sits under the program's own folder, so its path is known whether or not the writing
  // succeeds.
  const std::string log =
      platform::joinPath(platform::joinPath(folder, manifestsLogFolder), manifestsLogName);
  Result<std::vector<std::string>> done = [&]() -> Result<std::vector<std::string>> {
    // A failure to read the kept ids becomes done's error through TRY, and no manifest is written.
    return writeManifestsFromKeptIds(folder, TRY(readKeptIdLists()));
  }();
  return reportPackageAction(done, log);
}

int runDoctor(const ParsedFlags& flags) {
  // Install-only options are refused before anything else, and the first one found in this list is
  // the one named.
  for (const char* flag : {"--host", "--dir", "--system", "--force"}) {
    if (flags.has(flag)) return usageError(std::string(flag) + " is not a doctor option");
  }
  // --as defaults to office and is checked even without --link, so an unknown kind is reported
  // before the missing --link.
  const std::string kindWord = flags.last("--as").value_or("office");
  const std::optional<LinkKind> kind = linkKindNamed(kindWord);
  if (!kind) return usageError("--as: unknown kind \"" + kindWord + "\" (office, folder or show)");
  if (flags.has("--as") && !flags.has("--link")) return usageError("--as goes with --link");
  // --link is answered first and ends the command, so --refused and the diagnosis are skipped when
  // it is given. The exit status is 1 when the link would not be accepted.
  if (auto link = flags.last("--link")) {
    auto verdict = doctor::explainLink(*link, *kind);
    for (const auto& line : verdict.lines) std::printf("%s\n", line.c_str());
    return verdict.accepted ? 0 : 1;
  }
  // The refused links are those of the host beside this program.
  if (flags.has("--refused")) {
    auto host = platform::programBesideThisOne("zelvora-docbridge");
    if (!host) {
      std::fprintf(stderr, "zelvora-docbridge-install: %s\n", host.error().text().c_str());
      return 1;
    }
    for (const auto& line : doctor::refusedLinksReport(*host)) std::printf("%s\n", line.c_str());
    return 0;
  }
  doctor::Request request;
  request.name = flags.last("--name").value_or(request.name);
  request.extensionIds = flags.all("--extension-id");
  request.addonIds = flags.all("--firefox-id");
  auto browsers = browsersOf(flags);
  if (!browsers) return usageError(browsers.error().text());
  request.browsers = *browsers;
  // The name and the ids are validated before diagnosing, so a malformed value is a usage error
  // with status 2 rather than a finding.
  if (auto ok = checkHostName(request.name); !ok) return usageError(ok.error().text());
  if (auto ok = checkExtensionIds(request.extensionIds, request.addonIds); !ok) return usageError(ok.error().text());
  auto reports = doctor::diagnose(request);
  std::string text = flags.has("--json") ? doctor::jsonReport(reports) : doctor::humanReport(reports);
  // Only the human report gains the file server policy line, escaped like the rest of doctor's
  // output; the JSON report stays as doctor::jsonReport made it.
  if (!flags.has("--json")) text += "file server policy: " + escapedText(describeFileServerPolicy(readFileServerPolicy())) + "\n";
  std::fputs(text.c_str(), stdout);
  // The exit status comes from the reports, whichever format was printed.
  return doctor::exitStatus(reports);
}

int run(const std::vector<std::string>& args) {
  // write-manifests and check-ids are recognised only as the very first argument. They receive the
  // whole argument list, without the shared flag specs.
  if (!args.empty() && args[0] == "write-manifests") return runWriteManifests(args);
  if (!args.empty() && args[0] == "check-ids") return runCheckIds(args);
  auto parsed = parseFlags(args, flagSpecs);
  // When helpOrUsageError yields a status (for a failed parse or a request for help), run ends
  // with it.
  if (auto status = helpOrUsageError(parsed, "zelvora-docbridge-install", usage)) return *status;
  const ParsedFlags& flags = *parsed;
  // Exactly one command word is allowed, and none and more than one get different messages.
  if (flags.words.size() != 1) return usageError(flags.words.empty() ? "say install, uninstall or doctor" : "one command only");
  const std::string& command = flags.words.front();
  // doctor refuses install-only options itself.
  if (command == "doctor") return runDoctor(flags);
  if (command != "install" && command != "uninstall") return usageError("unknown command \"" + command + "\"");
  // Options that only doctor takes are refused for install and uninstall, naming the first given
  // in this order.
  for (const char* flag : {"--json", "--link", "--refused", "--as"}) {
    if (flags.has(flag)) return usageError(std::string(flag) + " is a doctor option");
  }

  // Any command other than install that reaches this point is uninstall.
  const InstallAction action = command == "install" ? InstallAction::install : InstallAction::uninstall;
  InstallRequest request;
  request.machineWide = flags.has("--system");
  request.force = flags.has("--force");
  request.extensionIds = flags.all("--extension-id");
  request.addonIds = flags.all("--firefox-id");
  // --dir is made absolute now, against the current folder; --name keeps the request's default
  // when absent.
  if (auto dir = flags.last("--dir")) request.directory = absolute(*dir);
  request.name = flags.last("--name").value_or(request.name);
  auto browsers = browsersOf(flags);
  if (!browsers) return usageError(browsers.error().text());
  request.browsers = *browsers;

  std::optional<std::string> host;
  // An explicit --host wins. Otherwise the host is the zelvora-docbridge program beside this one,
  // and failing to find it gives status 1.
  if (auto given = flags.last("--host")) host = absolute(*given);
  if (!host) {
    auto found = platform::programBesideThisOne("zelvora-docbridge");
    if (!found) {
      std::fprintf(stderr, "zelvora-docbridge-install: %s\n", found.error().text().c_str());
      return 1;
    }
    host = *found;
  }
  request.hostPath = *host;
  // Only install requires the host to exist, so uninstall works after the host file is gone. An
  // error while looking is reported separately from a plain absence.
  if (action == InstallAction::install) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(pathFromUtf8(*host), ec);
    if (ec) {
      std::fprintf(stderr, "zelvora-docbridge-install: cannot look for the host at %s: %s\n", host->c_str(),
                   ec.message().c_str());
      return 1;
    }
    if (!exists) {
      std::fprintf(stderr, "zelvora-docbridge-install: no host at %s\n", host->c_str());
      return 1;
    }
  }

  // A refusal by completeRequest gives status 2, like a usage mistake; a failure of install or
  // uninstall itself gives status 1.
  auto complete = completeRequest(std::move(request), action);
  if (!complete) {
    std::fprintf(stderr, "zelvora-docbridge-install: %s\n", phrased(complete.error()).c_str());
    return 2;
  }
  auto done = action == InstallAction::install ? install(*complete) : uninstall(*complete);
  if (!done) {
    std::fprintf(stderr, "zelvora-docbridge-install: %s\n", phrased(done.error()).c_str());
    return 1;
  }
  for (const auto& line : *done) std::printf("%s\n", line.c_str());
  // A successful run that changed nothing says so rather than printing nothing.
  if (done->empty()) std::printf("nothing to do\n");
  return 0;
}

}  // namespace
}  // namespace docbridge

int main(int argc, char** argv) {
  // doctor writes to hosts that may have ended: an error, not a signal.
  docbridge::platform::prepareProcess();
  // The process is prepared before any command runs. The exit status is whatever runWithArguments
  // returns after handing the arguments to run.
  return docbridge::runWithArguments("zelvora-docbridge-install", argc, argv, docbridge::run);
}
