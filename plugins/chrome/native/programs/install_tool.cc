// zelvora-docbridge-install: registers the host with the browsers for the
// current user (or, with --system, for every user), removes exactly that
// again with "uninstall", and with "doctor" tells what each browser would
// find and whether it would work; the package's actions write-manifests and
// check-ids. Here: the table of commands, the usage made from it and the
// dispatch; the commands themselves are in install_commands.cc.
#include "install_tool.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "install_commands.h"

namespace docbridge::install_tool {
namespace {

// The ways to call each command and the options each takes, for the table
// of commands below.
constexpr std::string_view installForms[] = {"[options]"};
// install and uninstall share these forms and both have an empty description, so makeUsage prints
// them together as install|uninstall.
constexpr std::string_view installOptions[] = {"--extension-id", "--firefox-id", "--browser", "--host",
                                               "--dir",          "--name",       "--system",  "--force"};
// A '\n' inside a form continues it on the next usage line, indented under where the form began.
constexpr std::string_view doctorForms[] = {
    "[--extension-id ID]... [--firefox-id ID]... [--browser NAME]...\n[--name NAME] [--json]",
    "--link LINK [--as office|folder|show]",
    "--refused",
};
constexpr std::string_view doctorOptions[] = {"--extension-id", "--firefox-id", "--browser", "--name",
                                              "--json",         "--link",       "--refused", "--as"};
// The single empty form gives write-manifests a usage line holding only the program and command
// names.
constexpr std::string_view writeManifestsForms[] = {""};
constexpr std::string_view checkIdsForms[] = {"[--extension-ids \"ID;ID\"] [--firefox-ids \"ID;ID\"]"};
// These two options have empty help in optionTable, so only the form above shows them in the
// usage.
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

// constexpr so that the consteval check below can call it at build time. A name not in the table
// gives nullptr.
constexpr const Option* findOption(std::string_view name) {
  for (const Option& option : optionTable) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The parser's view of the options named.
std::vector<FlagSpec> flagSpecsOf(std::span<const std::string_view> names) {
  std::vector<FlagSpec> specs;
  // An option takes a value exactly when its value placeholder in the table is non-empty: --host
  // has "PATH" and takes one, --system has "" and takes none.
  for (std::string_view name : names) specs.push_back({name, !optionNamed(name).value.empty()});
  return specs;
}

// install and uninstall run the same function, which tells them apart by Invocation::command. Own
// commands get their raw arguments; shared ones are parsed together by run.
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

// Fails the build if a command lists an option missing from optionTable, or if an option goes with
// one missing from it. The names that flagSpecsOf hands to optionNamed therefore all come from the
// table.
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

// Both the name and the kind of command line must match, so "check-ids" is found only as an own
// command and a shared parse never dispatches to it.
const Command* commandNamed(std::string_view name, CommandLine commandLine) {
  for (const Command& command : commandTable) {
    if (command.name == name && command.commandLine == commandLine) return &command;
  }
  return nullptr;
}

// The options of the commands that share the command line, in table order.
std::vector<FlagSpec> sharedFlagSpecs() {
  // The break adds each option once, even when several commands take it, as install, uninstall and
  // doctor all take --extension-id. Options that only own commands take, such as --extension-ids,
  // are left out.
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
  // Collects the shared commands that take the option.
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
    // Separators go before each name after the first: with three names, i=1 adds ", " and i=2 adds
    // " or ". A single name stands alone.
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
  // Pads the term to helpColumn, or one space past its end when it is longer. "  --host PATH" has
  // 13 characters and is padded to 21, so its help starts at the 22nd.
  text.resize(std::max(text.size() + 1, helpColumn), ' ');
  // Because start may equal size, an empty help or a help ending in '\n' still emits its last,
  // empty line. A find that returns npos is clamped to size, which ends the loop.
  for (std::size_t start = 0, end; start <= help.size(); start = end + 1) {
    end = std::min(help.find('\n', start), help.size());
    // Continuation lines carry no term, only indentation up to helpColumn.
    if (start > 0) text += std::string(helpColumn, ' ');
    text += std::string(help.substr(start, end - start)) + "\n";
  }
  return text;
}

bool toldTogether(const Command& a, const Command& b) {
  // Consecutive commands whose forms and description are equal share their usage lines.
  return std::ranges::equal(a.forms, b.forms) && a.description == b.description;
}

std::string makeUsage() {
  std::string text;
  // i jumps to next, so each group of commands told together is printed once.
  for (std::size_t i = 0; i < commandTable.size();) {
    const Command& command = commandTable[i];
    std::string names(command.name);
    std::size_t next = i + 1;
    for (; next < commandTable.size() && toldTogether(commandTable[next], command); ++next) {
      names += "|" + std::string(commandTable[next].name);
    }
    for (std::string_view form : command.forms) {
      // Only the very first line starts with "usage: "; later lines use seven spaces, the same
      // width.
      const std::string lead = std::string(text.empty() ? "usage: " : "       ") + std::string(program) + " " + names;
      text += lead;
      if (!form.empty()) text += " ";
      // A newline in a form starts a new line indented one past the lead, under the form's first
      // character.
      for (char c : form) text += c == '\n' ? "\n" + std::string(lead.size() + 1, ' ') : std::string(1, c);
      text += "\n";
    }
    // Commands with an empty description, such as install and doctor, get only their usage lines.
    if (!command.description.empty()) text += helpLines(names, command.description);
    i = next;
  }
  // An option with empty help, such as --extension-ids, prints nothing. A value placeholder joins
  // the name in the term, as in "--dir FOLDER".
  const auto tell = [&](const Option& option) {
    if (option.help.empty()) return;
    std::string term(option.name);
    if (!option.value.empty()) term += " " + std::string(option.value);
    text += helpLines(term, option.help);
  };
  for (const Option& option : optionTable) {
    // An option that goes with another, as --as goes with --link, is printed right after that
    // option instead of at its own place in the table.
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
  // A name missing from the table ends the process with a message on standard error instead of
  // returning.
  if (const Option* option = findOption(name)) return *option;
  std::fprintf(stderr, "%.*s: no option %.*s in the table\n", static_cast<int>(program.size()), program.data(),
               static_cast<int>(name.size()), name.data());
  std::abort();
}

const std::string& usageText() {
  // Built on first use and kept for the life of the process, so the string_views that Invocations
  // hold into it stay valid.
  static const std::string text = makeUsage();
  return text;
}

int run(const std::vector<std::string>& args) {
  if (!args.empty()) {
    // Only the first argument is looked up as an own command. Such a command gets its name, the
    // remaining arguments, no parsed flags, and parser specs made from its own option list.
    if (const Command* own = commandNamed(args.front(), CommandLine::own)) {
      return own->run({own->name, {args.begin() + 1, args.end()}, {}, flagSpecsOf(own->options), usageText()});
    }
  }
  // All shared commands are parsed with one set of specs, the union of their options; a parse
  // error or a request for help ends the run here.
  auto parsed = parseFlags(args, sharedFlagSpecs());
  if (auto status = helpOrUsageError(parsed, program, usageText())) return *status;
  const ParsedFlags& flags = *parsed;
  // Exactly one command word is allowed. With none, the message lists the shared commands: "say
  // install, uninstall or doctor".
  if (flags.words.size() != 1) return usageError(usageText(), flags.words.empty() ? "say " + sharedCommandNames() : "one command only");
  const Command* command = commandNamed(flags.words.front(), CommandLine::shared);
  if (!command) return usageError(usageText(), "unknown command \"" + flags.words.front() + "\"");
  // Options are checked in optionTable order, so the first given option the command does not take
  // is the one reported.
  for (const Option& option : optionTable) {
    if (flags.has(option.name) && !takes(*command, option.name)) return usageError(usageText(), notTaken(option, *command));
  }
  // A shared command gets the parsed flags, with no raw arguments and no specs of its own.
  return command->run({command->name, {}, flags, {}, usageText()});
}

}  // namespace docbridge::install_tool
