/*
 * Runs each command of zelvora-docbridge-install once the dispatcher has chosen it and built its
 * Invocation. install, uninstall and doctor read flags that were already parsed. check-ids and
 * write-manifests, which the package runs, receive their raw arguments and either parse or refuse
 * them here. The package actions end in reportPackageAction with their lines or their error and a
 * log path, while the other commands print to standard output and error themselves. Installer
 * refusals reach the user through phrased, which adds the flags that answer each refusal around
 * the library's text.
 */
#include "install_commands.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doctor.h"
#include "enum_table.h"
#include "file_server_policy_source.h"
#include "file_system.h"
#include "installer.h"
#include "link_explanation.h"
#include "package_action_report.h"
#include "package_actions.h"
#include "paths.h"
#include "refusal.h"
#include "refused_links.h"
#include "registry.h"
#include "report.h"
#include "subprocess.h"
#include "utf8_path.h"

namespace docbridge::install_tool {
namespace {

// --as's words, as the messages the host answers are named by them.
constexpr std::pair<std::string_view, LinkKind> linkKindWords[] = {
    {"office", LinkKind::office}, {"folder", LinkKind::folder}, {"show", LinkKind::showInFolder}};

// A linear search over linkKindWords. A word not in the table gives nullopt, which runDoctor turns
// into a usage error.
std::optional<LinkKind> linkKindNamed(std::string_view word) {
  for (const auto& [name, kind] : linkKindWords) {
    if (name == word) return kind;
  }
  return std::nullopt;
}

// The installer's refusals in this program's words: the flags that answer
// each, around the library's text.
struct Phrasing {
  Refusal why;
  std::string_view before;
  std::string_view after;
};
// Holds one entry per Refusal, in the enum's order, so an entry is found by the refusal's numeric
// value. A new Refusal without an entry here, or with one out of order, stops the build at the
// asserts below.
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

// An error that is no refusal keeps its text unchanged. For a refusal, the entry is found by
// index: a foreignManifest error with text T comes out as "T; use --force to replace it".
std::string phrased(const Error& err) {
  const std::optional<Refusal> why = refusalOf(err);
  if (!why) return err.text();
  const Phrasing& phrasing = phrasings[static_cast<std::size_t>(*why)];
  return std::string(phrasing.before) + err.text() + std::string(phrasing.after);
}

// Makes a command-line path absolute against the current folder. If the filesystem reports an
// error, the path comes back as given, so this step never stops a command.
std::string absolute(const std::string& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(pathFromUtf8(path), ec);
  return ec ? path : utf8FromPath(full);
}

// Reads each --browser value in order. The first unknown name fails the whole list and quotes that
// name; no --browser at all gives an empty list.
Result<std::vector<Browser>> browsersOf(const ParsedFlags& flags) {
  std::vector<Browser> browsers;
  for (const auto& name : flags.all("--browser")) {
    auto browser = browserNamed(name);
    if (!browser) return fail("unknown browser \"" + name + "\"");
    browsers.push_back(*browser);
  }
  return browsers;
}

}  // namespace

// check-ids runs as the installing user, with EXTENSION_IDS and FIREFOX_IDS
// in its command line. A value that holds a quote adds arguments of its own;
// then the command line is refused as a whole, and the log says only that.
int runCheckIds(const Invocation& invocation) {
  // The log path is worked out before the arguments are examined, so a refused command line still
  // has a log to report to. TRY inside the lambda makes a failure to find the temporary folder
  // into log's error instead of ending runCheckIds.
  auto log = [&]() -> Result<std::string> {
    return platform::joinPath(TRY(platform::temporaryFolder()), checkIdsLogName);
  }();
  auto parsed = parseFlags(invocation.arguments, invocation.ownFlags);
  // wellFormed can only be true when parsing succeeded, so the checks below dereference parsed
  // only behind it.
  Status wellFormed = parsed ? Status() : Status(fail(parsed.error()));
  // Help and bare words count as malformed too, because a quote inside an id splits its value into
  // extra words.
  if (parsed && (parsed->help || !parsed->words.empty())) wellFormed = fail("unexpected argument");
  for (const FlagSpec& spec : invocation.ownFlags) {
    // last() would keep only the final value of a repeated flag and drop the earlier one silently,
    // so a repeat is refused instead.
    if (wellFormed && parsed->all(spec.name).size() > 1) wellFormed = fail(std::string(spec.name) + " given twice");
  }
  // The parser's own reason goes only to standard error. The log gets a fixed text, since the
  // arguments themselves could not be read.
  if (!wellFormed) {
    printError("check-ids: " + wellFormed.error().text());
    return reportPackageAction(fail("check-ids: the ids could not be read from the command line (does one hold a "
                                    "\"?): nothing was checked"),
                               log);
  }
  // A list that was not given becomes the empty string.
  const IdLists given{parsed->last("--extension-ids").value_or(""), parsed->last("--firefox-ids").value_or("")};
  // done holds one line on success; any failure of checkIdLists becomes done's error.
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
int runWriteManifests(const Invocation& invocation) {
  // arguments excludes the command's own name, so any entry at all is extra. The command exits
  // with status 2 before a log path is even built.
  if (!invocation.arguments.empty()) {
    printError("write-manifests takes no arguments: it reads the ids the package kept in " +
               platform::registryKeyText(platform::RegistryRoot::localMachine, std::string(keptIdsKey)) +
               "; nothing was written");
    return 2;
  }
  auto self = platform::currentExecutablePath();
  // Without the program's own path there is no folder, and so no log path. The same error is
  // passed as both the outcome and the log.
  if (!self) return reportPackageAction(fail(self.error()), fail(self.error()));
  const std::string folder = utf8FromPath(pathFromUtf8(*self).parent_path());
  const std::string log =
      platform::joinPath(platform::joinPath(folder, manifestsLogFolder), manifestsLogName);
  Result<std::vector<std::string>> done = [&]() -> Result<std::vector<std::string>> {
    // If reading the kept ids fails, TRY makes that failure done's error and
    // writeManifestsFromKeptIds is not called.
    return writeManifestsFromKeptIds(folder, TRY(readKeptIdLists()));
  }();
  return reportPackageAction(done, log);
}

int runDoctor(const Invocation& invocation) {
  const ParsedFlags& flags = invocation.flags;
  // --as defaults to office and is checked even without --link, so an unknown kind is reported
  // before the missing --link.
  const std::string kindWord = flags.last("--as").value_or("office");
  const std::optional<LinkKind> kind = linkKindNamed(kindWord);
  if (!kind) return usageError(invocation.usage, "--as: unknown kind \"" + kindWord + "\" (office, folder or show)");
  if (flags.has("--as") && !flags.has("--link")) return usageError(invocation.usage, "--as goes with --link");
  // --link is answered first and ends the command, so --refused and the diagnosis are skipped when
  // it is given. The exit status is 1 when the host would not accept the link.
  if (auto link = flags.last("--link")) {
    auto verdict = doctor::explainLink(*link, *kind);
    for (const auto& line : verdict.lines) std::printf("%s\n", line.c_str());
    return verdict.accepted ? 0 : 1;
  }
  // Refused links are read for the host found beside this program.
  if (flags.has("--refused")) {
    auto host = platform::programBesideThisOne("zelvora-docbridge");
    if (!host) {
      printError(host.error().text());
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
  if (!browsers) return usageError(invocation.usage, browsers.error().text());
  request.browsers = *browsers;
  // The name and the ids are checked before diagnosing, so a malformed value is a usage error with
  // status 2 rather than a finding.
  if (auto ok = checkHostName(request.name); !ok) return usageError(invocation.usage, ok.error().text());
  if (auto ok = checkExtensionIds(request.extensionIds, request.addonIds); !ok) return usageError(invocation.usage, ok.error().text());
  // The policy is read once and passed to both the diagnosis and the report, so the two describe
  // the same policy.
  const FileServerPolicy policy = readFileServerPolicy();
  auto reports = doctor::diagnose(request, policy);
  const std::string text =
      flags.has("--json") ? doctor::jsonReport(reports, policy) : doctor::humanReport(reports, policy);
  std::fputs(text.c_str(), stdout);
  return doctor::exitStatus(reports);
}

int runInstall(const Invocation& invocation) {
  const ParsedFlags& flags = invocation.flags;
  // runInstall serves both install and uninstall: any command name other than install means
  // uninstall.
  const InstallAction action = invocation.command == "install" ? InstallAction::install : InstallAction::uninstall;
  InstallRequest request;
  request.machineWide = flags.has("--system");
  request.force = flags.has("--force");
  request.extensionIds = flags.all("--extension-id");
  request.addonIds = flags.all("--firefox-id");
  if (auto dir = flags.last("--dir")) request.directory = absolute(*dir);
  request.name = flags.last("--name").value_or(request.name);
  auto browsers = browsersOf(flags);
  if (!browsers) return usageError(invocation.usage, browsers.error().text());
  request.browsers = *browsers;

  std::optional<std::string> host;
  // An explicit --host wins. Otherwise the host is the zelvora-docbridge program beside this one,
  // and failing to find it gives status 1.
  if (auto given = flags.last("--host")) host = absolute(*given);
  if (!host) {
    auto found = platform::programBesideThisOne("zelvora-docbridge");
    if (!found) {
      printError(found.error().text());
      return 1;
    }
    host = *found;
  }
  request.hostPath = *host;
  // Only install requires the host to exist, so uninstall still works after the host file is gone.
  // A filesystem error while looking is reported separately from a plain absence.
  if (action == InstallAction::install) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(pathFromUtf8(*host), ec);
    if (ec) {
      printError("cannot look for the host at " + *host + ": " + ec.message());
      return 1;
    }
    if (!exists) {
      printError("no host at " + *host);
      return 1;
    }
  }

  // A refusal by completeRequest gives status 2, like a usage mistake; a failure of install or
  // uninstall itself gives status 1.
  auto complete = completeRequest(std::move(request), action);
  if (!complete) {
    printError(phrased(complete.error()));
    return 2;
  }
  auto done = action == InstallAction::install ? install(*complete) : uninstall(*complete);
  if (!done) {
    printError(phrased(done.error()));
    return 1;
  }
  for (const auto& line : *done) std::printf("%s\n", line.c_str());
  // A successful run that changed nothing says so rather than printing nothing.
  if (done->empty()) std::printf("nothing to do\n");
  return 0;
}

}  // namespace docbridge::install_tool
