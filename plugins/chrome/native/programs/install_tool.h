// zelvora-docbridge-install's commands in one table, as ninja keeps its
// subtools: each command's name, its usage, the options it takes and the
// function that runs it. The usage text, the dispatch and the refusal of an
// unknown command or of an option the command does not take are all made
// from the table. The commands themselves are in install_commands.h; the
// program's main (install_tool_main.cc) only runs it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install_invocation.h"

namespace docbridge::install_tool {

struct Option {
  std::string_view name;   // with its dashes
  std::string_view value;  // what the usage calls its value; empty: it takes none
  // Its lines in the usage (a line feed starts the next); empty: its
  // command's usage line is all the usage says of it.
  std::string_view help;
  // The option it is given with, if any (the command checks that); the
  // usage tells it right after that one.
  std::string_view goesWith = {};
};

// How a command reads its command line.
enum class CommandLine {
  // Parsed with the options of every such command (flags.h), the command
  // being the one word that is not an option.
  shared,
  // The command is the first argument; what follows is the command's own to
  // read and to refuse as a whole (the package's actions, which log why).
  own,
};

struct Command {
  std::string_view name;
  // What follows "zelvora-docbridge-install NAME" in the usage, a line per
  // way of calling it; a line feed inside one goes on below its start.
  // Commands next to each other with the same forms share their lines
  // ("install|uninstall [options]").
  std::span<const std::string_view> forms;
  std::string_view description;  // told below its forms; empty: none
  std::span<const std::string_view> options;  // the names of the options it takes
  CommandLine commandLine;
  int (*run)(const Invocation& invocation);
};

std::span<const Command> commands();
// Every option of every command, in the order in which one that a command
// does not take is refused (the usage tells them in this order too, but an
// option that goes with another right after that one).
std::span<const Option> options();
const Option& optionNamed(std::string_view name);

// The text --help prints, and a usage mistake after its one line of reason.
const std::string& usageText();

// Runs the command the arguments name; the exit status.
int run(const std::vector<std::string>& args);

}  // namespace docbridge::install_tool
