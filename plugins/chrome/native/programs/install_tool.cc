// zelvora-docbridge-install: registers the host with the browsers for the
// current user (or, with --system, for every user), removes exactly that
// again with "uninstall", and with "doctor" tells what each browser would
// find and whether it would work; the package's actions write-manifests and
// check-ids. The table of commands is at the end.
#include "install_tool.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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
#include "installer.h"
#include "log_text.h"
#include "package_actions.h"
#include "platform.h"
#include "registry.h"
#include "refusal.h"
#include "subprocess.h"
#include "utf8_path.h"

namespace docbridge::install_tool {
namespace {

constexpr std::string_view program = "zelvora-docbridge-install";

// The ways to call each command and the options each takes, for the table
// of commands below.
constexpr std::string_view installForms[] = {"[options]"};
constexpr std::string_view installOptions[] = {"--extension-id", "--firefox-id", "--browser", "--host",
                                               "--dir",          "--name",       "--system",  "--force"};
constexpr std::string_view doctorForms[] = {
    "[--extension-id ID]... [--firefox-id ID]... [--browser NAME]...\n[--name NAME] [--json]",
    "--link LINK [--as office|folder|show]",
    "--refused",
};
constexpr std::string_view doctorOptions[] = {"--extension-id", "--firefox-id", "--browser", "--name",
                                              "--json",         "--link",       "--refused", "--as"};
constexpr std::string_view writeManifestsForms[] = {""};
constexpr std::string_view checkIdsForms[] = {"[--extension-ids \"ID;ID\"] [--firefox-ids \"ID;ID\"]"};
constexpr std::string_view checkIdsOptions[] = {"--extension-ids", "--firefox-ids"};

// Every option, in the order in which one that a command does not take is
// refused.
constexpr auto optionTable = std::to_array<Option>({
    {"--extension-id", "ID",
     "a Chrome, Edge or Chromium extension that may use the host (repeat for more;\n"
     "give the ids from every store, Edge reads one manifest for all)"},
    {"--firefox-id", "ID", "a Firefox add-on that may use the host (repeat for more)"},
    {"--browser", "NAME",
     "chrome, chromium, edge, firefox, chrome-beta, chrome-dev, brave, vivaldi, opera or\n"
     "librewolf (repeat; default: Chrome, Chromium, Edge and Firefox for the ids given,\n"
     "and each other of these browsers that is installed)"},
    {"--host", "PATH", "the host executable (default: zelvora-docbridge beside this program)"},
    {"--dir", "FOLDER", "write the manifest into FOLDER only, e.g. <user-data-dir>/NativeMessagingHosts"},
    {"--name", "NAME", "the host's name (default com.zelvora.docbridge)"},
    {"--system", "",
     "for every user of the machine (Windows: HKLM; needs administrator rights);\n"
     "the host must be under Program Files (Linux: in folders only root can change)"},
    {"--force", "",
     "replace a manifest file this installer did not write; with --system, register\n"
     "a host that is elsewhere"},
    {"--json", "", "doctor: one JSON object instead of the report"},
    {"--link", "LINK", "doctor: what the host would do with LINK, without doing it"},
    {"--refused", "", "doctor: the links the host beside this program refused lately, from its log"},
    {"--as", "KIND",
     "doctor --link: LINK is an Office link (office, the default), the file URL of a\n"
     "folder to open (folder) or of a file to show in its folder (show)",
     "--link"},
    {"--extension-ids", "\"ID;ID\"", ""},
    {"--firefox-ids", "\"ID;ID\"", ""},
});

constexpr const Option* findOption(std::string_view name) {
  for (const Option& option : optionTable) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The parser's view of the options named.
std::vector<FlagSpec> flagSpecsOf(std::span<const std::string_view> names) {
  std::vector<FlagSpec> specs;
  for (std::string_view name : names) specs.push_back({name, !optionNamed(name).value.empty()});
  return specs;
}

// --as's words, as the messages the host answers are named by them.
constexpr std::pair<std::string_view, LinkKind> linkKindWords[] = {
    {"office", LinkKind::office}, {"folder", LinkKind::folder}, {"show", LinkKind::showInFolder}};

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

std::string phrased(const Error& err) {
  const std::optional<Refusal> why = refusalOf(err);
  if (!why) return err.text();
  const Phrasing& phrasing = phrasings[static_cast<std::size_t>(*why)];
  return std::string(phrasing.before) + err.text() + std::string(phrasing.after);
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(pathFromUtf8(path), ec);
  return ec ? path : utf8FromPath(full);
}

// `text` may quote an argument, such as an id pasted from a web page: it is
// escaped as doctor escapes what it prints.
int usageError(const std::string& text) {
  std::fprintf(stderr, "zelvora-docbridge-install: %s\n%s", escapedText(text).c_str(), usageText().c_str());
  return 2;
}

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
  std::string text;
  if (done) {
    for (const auto& line : *done) text += line + "\n";
  } else {
    text = "zelvora-docbridge-install: " + done.error().text() + "\n";
  }
  std::fputs(text.c_str(), done ? stdout : stderr);
  Status written = log ? platform::writeNewFileReplacing(*log, text) : Status(fail(log.error()));
  if (!written) std::fprintf(stderr, "zelvora-docbridge-install: no log written: %s\n", written.error().text().c_str());
  return done ? 0 : 2;
}

// check-ids runs as the installing user, with EXTENSION_IDS and FIREFOX_IDS
// in its command line. A value that holds a quote adds arguments of its own;
// then the command line is refused as a whole, and the log says only that.
int runCheckIds(const Invocation& invocation) {
  auto log = [&]() -> Result<std::string> {
    return platform::joinPath(TRY(platform::temporaryFolder()), checkIdsLogName);
  }();
  const std::vector<FlagSpec> checkIdsFlagSpecs = flagSpecsOf(checkIdsOptions);
  auto parsed = parseFlags(invocation.arguments, checkIdsFlagSpecs);
  Status wellFormed = parsed ? Status() : Status(fail(parsed.error()));
  if (parsed && (parsed->help || !parsed->words.empty())) wellFormed = fail("unexpected argument");
  for (const FlagSpec& spec : checkIdsFlagSpecs) {
    if (wellFormed && parsed->all(spec.name).size() > 1) wellFormed = fail(std::string(spec.name) + " given twice");
  }
  if (!wellFormed) {
    std::fprintf(stderr, "zelvora-docbridge-install: check-ids: %s\n", wellFormed.error().text().c_str());
    return reportPackageAction(fail("check-ids: the ids could not be read from the command line (does one hold a "
                                    "\"?): nothing was checked"),
                               log);
  }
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
int runWriteManifests(const Invocation& invocation) {
  if (!invocation.arguments.empty()) {
    std::fprintf(stderr,
                 "zelvora-docbridge-install: write-manifests takes no arguments: it reads the ids the package kept "
                 "in %s; nothing was written\n",
                 platform::registryKeyText(platform::RegistryRoot::localMachine, std::string(keptIdsKey)).c_str());
    return 2;
  }
  auto self = platform::currentExecutablePath();
  if (!self) return reportPackageAction(fail(self.error()), fail(self.error()));
  const std::string folder = utf8FromPath(pathFromUtf8(*self).parent_path());
  const std::string log =
      platform::joinPath(platform::joinPath(folder, manifestsLogFolder), manifestsLogName);
  Result<std::vector<std::string>> done = [&]() -> Result<std::vector<std::string>> {
    return writeManifestsFromKeptIds(folder, TRY(readKeptIdLists()));
  }();
  return reportPackageAction(done, log);
}

int runDoctor(const Invocation& invocation) {
  const ParsedFlags& flags = invocation.flags;
  const std::string kindWord = flags.last("--as").value_or("office");
  const std::optional<LinkKind> kind = linkKindNamed(kindWord);
  if (!kind) return usageError("--as: unknown kind \"" + kindWord + "\" (office, folder or show)");
  if (flags.has("--as") && !flags.has("--link")) return usageError("--as goes with --link");
  if (auto link = flags.last("--link")) {
    auto verdict = doctor::explainLink(*link, *kind);
    for (const auto& line : verdict.lines) std::printf("%s\n", line.c_str());
    return verdict.accepted ? 0 : 1;
  }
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
  if (auto ok = checkHostName(request.name); !ok) return usageError(ok.error().text());
  if (auto ok = checkExtensionIds(request.extensionIds, request.addonIds); !ok) return usageError(ok.error().text());
  const FileServerPolicy policy = readFileServerPolicy();
  auto reports = doctor::diagnose(request, policy);
  const std::string text =
      flags.has("--json") ? doctor::jsonReport(reports, policy) : doctor::humanReport(reports, policy);
  std::fputs(text.c_str(), stdout);
  return doctor::exitStatus(reports);
}

int runInstall(const Invocation& invocation) {
  const ParsedFlags& flags = invocation.flags;
  const InstallAction action = invocation.command == "install" ? InstallAction::install : InstallAction::uninstall;
  InstallRequest request;
  request.machineWide = flags.has("--system");
  request.force = flags.has("--force");
  request.extensionIds = flags.all("--extension-id");
  request.addonIds = flags.all("--firefox-id");
  if (auto dir = flags.last("--dir")) request.directory = absolute(*dir);
  request.name = flags.last("--name").value_or(request.name);
  auto browsers = browsersOf(flags);
  if (!browsers) return usageError(browsers.error().text());
  request.browsers = *browsers;

  std::optional<std::string> host;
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
  if (done->empty()) std::printf("nothing to do\n");
  return 0;
}

constexpr auto commandTable = std::to_array<Command>({
    {"install", installForms, "", installOptions, CommandLine::shared, runInstall},
    {"uninstall", installForms, "", installOptions, CommandLine::shared, runInstall},
    {"doctor", doctorForms, "", doctorOptions, CommandLine::shared, runDoctor},
    {"write-manifests", writeManifestsForms,
     "(the package runs it as SYSTEM) rewrite the manifests beside this program with\n"
     "the ids the package kept in HKLM\\Software\\Zelvora\\DocBridge, and write what\n"
     "happened to logs\\zelvora-docbridge-manifests.log beside it; takes no options",
     {}, CommandLine::own, runWriteManifests},
    {"check-ids", checkIdsForms,
     "check the ids as write-manifests would, and write the outcome to\n"
     "zelvora-docbridge-check-ids.log in the user's temporary folder, nothing else",
     checkIdsOptions, CommandLine::own, runCheckIds},
});

consteval bool everyOptionNamedIsInTheTable() {
  for (const Command& command : commandTable) {
    for (std::string_view name : command.options) {
      if (!findOption(name)) return false;
    }
  }
  for (const Option& option : optionTable) {
    if (!option.goesWith.empty() && !findOption(option.goesWith)) return false;
  }
  return true;
}
static_assert(everyOptionNamedIsInTheTable(), "commands take only options of optionTable");

bool takes(const Command& command, std::string_view option) {
  return std::ranges::find(command.options, option) != command.options.end();
}

const Command* commandNamed(std::string_view name, CommandLine commandLine) {
  for (const Command& command : commandTable) {
    if (command.name == name && command.commandLine == commandLine) return &command;
  }
  return nullptr;
}

// The options of the commands that share the command line, in table order.
std::vector<FlagSpec> sharedFlagSpecs() {
  std::vector<std::string_view> names;
  for (const Option& option : optionTable) {
    for (const Command& command : commandTable) {
      if (command.commandLine == CommandLine::shared && takes(command, option.name)) {
        names.push_back(option.name);
        break;
      }
    }
  }
  return flagSpecsOf(names);
}

// An option given to a command that does not take it: "--json is a doctor
// option" when one command takes it, "--host is not a doctor option" when
// more than one do.
std::string notTaken(const Option& option, const Command& command) {
  std::vector<std::string_view> takers;
  for (const Command& other : commandTable) {
    if (other.commandLine == CommandLine::shared && takes(other, option.name)) takers.push_back(other.name);
  }
  if (takers.size() == 1) return std::string(option.name) + " is a " + std::string(takers.front()) + " option";
  return std::string(option.name) + " is not a " + std::string(command.name) + " option";
}

// "install, uninstall or doctor".
std::string sharedCommandNames() {
  std::vector<std::string_view> names;
  for (const Command& command : commandTable) {
    if (command.commandLine == CommandLine::shared) names.push_back(command.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Where the help of a command or an option starts on its lines.
constexpr std::size_t helpColumn = 21;

// "  TERM     help", the help's further lines below its first.
std::string helpLines(std::string_view term, std::string_view help) {
  std::string text = "  " + std::string(term);
  text.resize(std::max(text.size() + 1, helpColumn), ' ');
  for (std::size_t start = 0, end; start <= help.size(); start = end + 1) {
    end = std::min(help.find('\n', start), help.size());
    if (start > 0) text += std::string(helpColumn, ' ');
    text += std::string(help.substr(start, end - start)) + "\n";
  }
  return text;
}

bool toldTogether(const Command& a, const Command& b) {
  return std::ranges::equal(a.forms, b.forms) && a.description == b.description;
}

std::string makeUsage() {
  std::string text;
  for (std::size_t i = 0; i < commandTable.size();) {
    const Command& command = commandTable[i];
    std::string names(command.name);
    std::size_t next = i + 1;
    for (; next < commandTable.size() && toldTogether(commandTable[next], command); ++next) {
      names += "|" + std::string(commandTable[next].name);
    }
    for (std::string_view form : command.forms) {
      const std::string lead = std::string(text.empty() ? "usage: " : "       ") + std::string(program) + " " + names;
      text += lead;
      if (!form.empty()) text += " ";
      for (char c : form) text += c == '\n' ? "\n" + std::string(lead.size() + 1, ' ') : std::string(1, c);
      text += "\n";
    }
    if (!command.description.empty()) text += helpLines(names, command.description);
    i = next;
  }
  const auto tell = [&](const Option& option) {
    if (option.help.empty()) return;
    std::string term(option.name);
    if (!option.value.empty()) term += " " + std::string(option.value);
    text += helpLines(term, option.help);
  };
  for (const Option& option : optionTable) {
    if (!option.goesWith.empty()) continue;
    tell(option);
    for (const Option& after : optionTable) {
      if (after.goesWith == option.name) tell(after);
    }
  }
  return text;
}

}  // namespace

std::span<const Command> commands() { return commandTable; }

std::span<const Option> options() { return optionTable; }

const Option& optionNamed(std::string_view name) {
  if (const Option* option = findOption(name)) return *option;
  std::fprintf(stderr, "%.*s: no option %.*s in the table\n", static_cast<int>(program.size()), program.data(),
               static_cast<int>(name.size()), name.data());
  std::abort();
}

const std::string& usageText() {
  static const std::string text = makeUsage();
  return text;
}

int run(const std::vector<std::string>& args) {
  if (!args.empty()) {
    if (const Command* own = commandNamed(args.front(), CommandLine::own)) {
      return own->run({own->name, {args.begin() + 1, args.end()}, {}});
    }
  }
  auto parsed = parseFlags(args, sharedFlagSpecs());
  if (auto status = helpOrUsageError(parsed, program, usageText())) return *status;
  const ParsedFlags& flags = *parsed;
  if (flags.words.size() != 1) return usageError(flags.words.empty() ? "say " + sharedCommandNames() : "one command only");
  const Command* command = commandNamed(flags.words.front(), CommandLine::shared);
  if (!command) return usageError("unknown command \"" + flags.words.front() + "\"");
  for (const Option& option : optionTable) {
    if (flags.has(option.name) && !takes(*command, option.name)) return usageError(notTaken(option, *command));
  }
  return command->run({command->name, {}, flags});
}

}  // namespace docbridge::install_tool
