// The built installer tool, started as a user starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "install_tool.h"
#include "shell.h"
#include "support/host_process.h"
#include "support/windows_command_line.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace docbridge {
namespace {

namespace fs = std::filesystem;

// The installer tool with no input; run in the system's temporary folder.
test_support::HostRun runInstaller(const std::vector<std::string>& arguments) {
  return test_support::runProgram(platform::programBesideThisOne("zelvora-docbridge-install").value(), arguments, "",
                                  {utf8FromPath(fs::temp_directory_path())});
}

class InstallProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_support::makeScratchDir(); }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_ / "closed", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// A host path the system cannot even look at is an error of the tool, not
// a crash: one line on standard error, exit status 1, nothing written.
TEST_F(InstallProcessTest, AHostPathThatCannotBeLookedAtIsAnError) {
  struct Case {
    const char* name;
    std::string host;
    std::string reason;  // in the error line; empty: any
  };
  const std::string longName(300, 'h');  // past any file system's longest name
  std::string longPath = utf8FromPath(dir_);
  while (longPath.size() < 40'000) longPath += "/folder";
#ifdef _WIN32
  const std::string cannotLook;  // Wine calls such a path absent: "no host at"
#else
  const std::string cannotLook = "cannot look for the host at ";
#endif
  std::vector<Case> cases = {
      {"a name too long", utf8FromPath(dir_ / longName), cannotLook},
      {"a path too long", longPath + "/zelvora-docbridge", cannotLook},
  };
#ifndef _WIN32
  // A link to itself; and a folder that may not be read (root reads it all the
  // same, and then finds no host there).
  std::error_code ec;
  fs::create_symlink(dir_ / "loop", dir_ / "loop", ec);
  ASSERT_FALSE(ec) << ec.message();
  cases.push_back({"a link to itself", utf8FromPath(dir_ / "loop" / "zelvora-docbridge"), "cannot look for the host at "});
  fs::create_directory(dir_ / "closed", ec);
  ASSERT_FALSE(ec) << ec.message();
  fs::permissions(dir_ / "closed", fs::perms::none, ec);
  cases.push_back({"a folder that may not be read", utf8FromPath(dir_ / "closed" / "zelvora-docbridge"), ""});
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = runInstaller({"install", "--host", c.host, "--extension-id", std::string(32, 'a'), "--dir",
                             utf8FromPath(dir_ / "manifests")});
    EXPECT_EQ(run.exitCode, 1U) << run.errors.substr(0, 200);
    EXPECT_TRUE(run.errors.starts_with("zelvora-docbridge-install: " + c.reason)) << run.errors.substr(0, 200);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(fs::exists(dir_ / "manifests"));
  }
}

// Every file below a folder, for "nothing was written".
std::vector<fs::path> filesBelow(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) found.push_back(entry.path());
  return found;
}

#ifdef _WIN32
// Starts a program with a command line of UTF-16 units as they are (a lone
// surrogate included, which no UTF-8 text can carry), its standard error
// into a file; the exit status and what it wrote there.
std::pair<DWORD, std::string> runRawCommandLine(const std::wstring& program, const std::wstring& arguments,
                                                const fs::path& errors) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE err = ::CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(err, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = err;
  startup.hStdOutput = err;
  PROCESS_INFORMATION started{};
  std::wstring line = L"\"" + program + L"\" " + arguments;
  const BOOL ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &started);
  ::CloseHandle(err);
  EXPECT_TRUE(ok);
  if (!ok) return {~0UL, ""};
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);
  ::CloseHandle(started.hProcess);
  ::CloseHandle(started.hThread);
  std::string text = test_support::readAll(errors);
  std::erase(text, '\r');  // the C runtime's text mode
  std::error_code ignored;
  fs::remove(errors, ignored);
  return {status, text};
}
#endif

// The command line the package used to give write-manifests, with a value
// that closes its quotes early to add a --log of its own, in one property or
// split across both. Today the tool takes no arguments at all: it refuses
// the whole line before it writes anything, so neither the injected file nor
// the log named there nor a manifest appears.
TEST_F(InstallProcessTest, WriteManifestsRefusesAnInjectedCommandLineAndWritesNothing) {
  const std::string dir = utf8FromPath(dir_);
  const std::string sep(1, platform::pathSeparator);
  const std::string injectedFile = dir + sep + "any" + sep + "file.txt";
  const std::string id = "abcdefghijklmnopabcdefghijklmnop";
  const std::vector<std::pair<std::string, std::string>> values = {
      {id + "\" --log \"" + injectedFile + "\" \"", ""},
      {id + "\" --log \"" + injectedFile, "\" \"a@b.c"},
      {id, "a@b.c\" --log \"" + injectedFile + "\" --dir \"" + dir + sep + "elsewhere"},
  };
  fs::create_directories(dir_ / "any");
  for (const auto& [extensionIds, firefoxIds] : values) {
    SCOPED_TRACE(extensionIds + " | " + firefoxIds);
    const std::string arguments = "write-manifests --dir \"" + dir + sep + ".\" --extension-ids \"" +
                                  extensionIds + "\" --firefox-ids \"" + firefoxIds + "\" --log \"" + dir + sep +
                                  "zelvora-docbridge-manifests.log\"";
    std::vector<std::string> argv = test_support::splitWindowsCommandLine("tool " + arguments);
    argv.erase(argv.begin());
    auto run = runInstaller(argv);
    EXPECT_EQ(run.exitCode, 2U);
    EXPECT_NE(run.errors.find("write-manifests takes no arguments"), std::string::npos) << run.errors;
    EXPECT_EQ(filesBelow(dir_), std::vector<fs::path>{dir_ / "any"});
#ifdef _WIN32
    // The same through the tool's own reading of the wide command line, and
    // with a lone surrogate, which used to be dropped and so let the value
    // swallow the real --log.
    const std::wstring program =
        pathFromUtf8(platform::programBesideThisOne("zelvora-docbridge-install").value()).wstring();
    for (const std::wstring& surrogate : {std::wstring(), std::wstring(1, wchar_t(0xD800))}) {
      std::wstring wide = pathFromUtf8(arguments).wstring();
      wide.insert(wide.find(L"--extension-ids \"") + 17, surrogate);
      const fs::path errors = fs::temp_directory_path() / ("docbridge-errors-" + std::to_string(::GetCurrentProcessId()) +
                                                           "-" + std::to_string(surrogate.size()));
      auto [status, text] = runRawCommandLine(program, wide, errors);
      EXPECT_EQ(status, 2UL);
      EXPECT_NE(text.find(surrogate.empty() ? "write-manifests takes no arguments" : "is not valid UTF-16"),
                std::string::npos)
          << text;
      EXPECT_EQ(filesBelow(dir_), std::vector<fs::path>{dir_ / "any"});
    }
#endif
  }
}

// check-ids takes the properties, but a value that adds an option of its
// own makes the whole line refused: nothing is checked and nothing is
// written where the line says.
TEST_F(InstallProcessTest, CheckIdsRefusesAnInjectedCommandLine) {
  const std::string injectedFile = utf8FromPath(dir_ / "file.txt");
  const std::string id = "abcdefghijklmnopabcdefghijklmnop";
  auto run = runInstaller({"check-ids", "--extension-ids", id, "--log", injectedFile, "--firefox-ids", ""});
  EXPECT_EQ(run.exitCode, 2U);
  EXPECT_NE(run.errors.find("the ids could not be read from the command line"), std::string::npos) << run.errors;
  EXPECT_TRUE(filesBelow(dir_).empty());
}

#ifdef _WIN32
// The programs that read arguments refuse one that is not valid UTF-16 with
// a clear message instead of dropping it.
TEST_F(InstallProcessTest, AnArgumentThatIsNotUtf16IsAUsageError) {
  for (const char* name : {"zelvora-docbridge-install", "docbridge-client", "docbridge-manifests"}) {
    SCOPED_TRACE(name);
    const std::wstring program = pathFromUtf8(platform::programBesideThisOne(name).value()).wstring();
    const fs::path errors = dir_ / (std::string(name) + ".errors.txt");
    auto [status, text] = runRawCommandLine(program, L"--help x" + std::wstring(1, wchar_t(0xDC00)), errors);
    EXPECT_EQ(status, 2UL);
    EXPECT_EQ(text, std::string(name) + ": argument 2 is not valid UTF-16 (it holds a lone surrogate)\n");
  }
}
#endif

// The tool's usage and its refusals are made from its table of commands:
// --help prints the table's usage, where each way of calling a command
// follows the program's name and the command's (alone, or beside the
// commands told with it: "install|uninstall"); an option a command does not
// take, whether no command's or another's, is refused with exit status 2,
// and a command that shares the command line names it on the first line of
// the error and gives the usage after it.
TEST_F(InstallProcessTest, TheCommandTableMakesTheUsageAndTheRefusals) {
  const auto withoutCr = [](std::string text) {
    std::erase(text, '\r');  // Windows writes its line ends as CR LF
    return text;
  };
  const std::string usage = withoutCr(runInstaller({"--help"}).output);
  EXPECT_EQ(usage, install_tool::usageText());
  std::vector<std::string> usageLines;
  for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
    end = usage.find('\n', start);
    usageLines.push_back(usage.substr(start, end - start));
  }
  // Whether a line of the usage is "usage: " or as many spaces, then
  // "zelvora-docbridge-install NAMES REST" with `name` among the NAMES.
  const auto calls = [](std::string_view line, std::string_view name, std::string_view rest) {
    const std::string_view program = "zelvora-docbridge-install ";
    const std::size_t lead = std::string_view("usage: ").size();
    if (line.size() < lead || !line.substr(lead).starts_with(program)) return false;
    const std::string_view call = line.substr(lead + program.size());
    const std::size_t space = std::min(call.find(' '), call.size());
    const std::string names = "|" + std::string(call.substr(0, space)) + "|";
    return names.find("|" + std::string(name) + "|") != std::string::npos &&
           call.substr(std::min(space + 1, call.size())) == rest;
  };
  for (const install_tool::Command& command : install_tool::commands()) {
    SCOPED_TRACE(command.name);
    for (std::string_view form : command.forms) {
      const std::string_view firstLine = form.substr(0, form.find('\n'));
      EXPECT_TRUE(std::ranges::any_of(usageLines, [&](const std::string& line) { return calls(line, command.name, firstLine); }))
          << "no usage line for: " << firstLine;
    }
    std::vector<std::string> refused = {"--no-such-option"};
    for (const install_tool::Option& option : install_tool::options()) {
      if (std::ranges::find(command.options, option.name) == command.options.end()) refused.emplace_back(option.name);
    }
    for (const std::string& option : refused) {
      SCOPED_TRACE(option);
      std::vector<std::string> arguments = {std::string(command.name), option};
      if (option != refused.front() && !install_tool::optionNamed(option).value.empty()) arguments.push_back("x");
      auto run = runInstaller(arguments);
      EXPECT_EQ(run.exitCode, 2U) << run.errors;
      if (command.commandLine != install_tool::CommandLine::shared) continue;
      const std::string errors = withoutCr(run.errors);
      const std::size_t lineEnd = std::min(errors.find('\n'), errors.size());
      EXPECT_NE(errors.substr(0, lineEnd).find(option), std::string::npos) << errors;
      EXPECT_EQ(errors.substr(std::min(lineEnd + 1, errors.size())), usage);
    }
  }
}

// The installer's refusals reach the user with the flags that answer them,
// which only the program knows.
TEST_F(InstallProcessTest, RefusalsNameTheFlagThatOverridesThem) {
  const std::string host = platform::programBesideThisOne("zelvora-docbridge").value();
  const fs::path folder = dir_ / "manifests";
  fs::create_directories(folder);
  std::ofstream(folder / "com.zelvora.docbridge.json") << R"({"name":"com.other.host"})";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string id(32, 'a');
  const std::vector<Case> cases = {
      {"a manifest that is not ours", {"install", "--host", host, "--extension-id", id, "--dir", utf8FromPath(folder)},
       "zelvora-docbridge-install: " + utf8FromPath(folder / "com.zelvora.docbridge.json") +
           " exists and is not a manifest of com.zelvora.docbridge; use --force to replace it\n"},
      {"no ids", {"install", "--host", host},
       "zelvora-docbridge-install: give at least one extension id or Firefox add-on id (--extension-id, "
       "--firefox-id)\n"},
      {"a browser without its ids", {"install", "--host", host, "--extension-id", id, "--browser", "firefox"},
       "zelvora-docbridge-install: firefox needs a Firefox add-on id (--firefox-id)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = runInstaller(c.arguments);
    EXPECT_NE(run.exitCode, 0U);
    std::string errors = run.errors;
    std::erase(errors, '\r');  // Windows writes its line ends as CR LF
    EXPECT_EQ(errors, c.error);
  }
}

// `doctor --link LINK --as KIND` asks the plan of the request KIND names: an
// Office link by default, a folder to open or a file to show in its folder,
// whose shell call it names; an Office link is told the same with or without
// "--as office".
TEST_F(InstallProcessTest, DoctorLinkAsksThePlanOfTheKindItIsGiven) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::uint32_t exitCode;
    std::vector<std::string> lines;  // after the policy's line, where there is one
  };
  const auto shell = [](platform::ShellAction action, const std::string& path) {
    return "shell: " + platform::shellCallText({action, path});
  };
  const std::vector<Case> cases = {
      {"a folder",
       {"doctor", "--link", "file://fs01/share/Q3%20Plan/", "--as", "folder"},
       0,
       {"accepted", "server: fs01", "consent: not needed (the intranet)", "path: \\\\fs01\\share\\Q3 Plan\\",
        shell(platform::ShellAction::openFolder, "\\\\fs01\\share\\Q3 Plan\\")}},
      {"a file to show",
       {"doctor", "--as", "show", "--link", "file:///C:/Docs/tool.exe"},
       0,
       {"accepted", "path: C:\\Docs\\tool.exe", shell(platform::ShellAction::showInFolder, "C:\\Docs\\tool.exe")}},
      {"a folder's URL to show",
       {"doctor", "--link", "file://fs01/share/Projects/", "--as", "show"},
       1,
       {"refused", "reason: not-a-file",
        "log: Failed to validate url: URL of a file to show must not end with \"/\" or \"\\\""}},
      {"a folder's URL that climbs",
       {"doctor", "--link", "file://fs01/share/%2e%2e/x/", "--as", "folder"},
       1,
       {"refused", "reason: path-dot-segment", "log: Failed to validate url: file path is not allowed: a segment is \"..\""}},
      {"an Office link naming a second server after localhost",
       {"doctor", "--link", "ms-word:ofe|u|file://localhost///attacker.example/share/Q3.docx"},
       1,
       {"refused", "reason: not-a-plain-file-url",
        "log: Failed to validate url: file URL is not one of file://server/share/..., file:///X:/... and "
        "file://localhost/X:/...: \"localhost/\" is not followed by a drive"}},
      {"an Office link in capitals",
       {"doctor", "--link", "ms-word:ofe|u|file://fs01/share/PLAN.DOCX", "--as", "office"},
       0,
       {"accepted", "server: fs01", "consent: not needed (the intranet)", "path: \\\\fs01\\share\\PLAN.DOCX",
        "application: winword"}},
  };
  const auto linesOf = [](std::string text) {
    std::erase(text, '\r');
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
    }
    if (!lines.empty() && lines.front().starts_with("file server policy: ")) lines.erase(lines.begin());
    return lines;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = runInstaller(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
    std::vector<std::string> lines = linesOf(run.output);
    // What follows the application (the launch's command) is the Office road's own.
    if (lines.size() > c.lines.size() && c.lines.back().starts_with("application: ")) lines.resize(c.lines.size());
    EXPECT_EQ(lines, c.lines);
  }
  const std::string link = "ms-word:ofe|u|file://fs01/share/a.docx";
  EXPECT_EQ(runInstaller({"doctor", "--link", link, "--as", "office"}).output,
            runInstaller({"doctor", "--link", link}).output);

  struct Misuse {
    std::vector<std::string> arguments;
    std::string error;  // the first line on standard error
  };
  for (const Misuse& m : {Misuse{{"doctor", "--link", "file://fs01/s/", "--as", "picture"},
                                 "zelvora-docbridge-install: --as: unknown kind \"picture\" (office, folder or show)"},
                          Misuse{{"doctor", "--as", "folder"}, "zelvora-docbridge-install: --as goes with --link"},
                          Misuse{{"install", "--as", "folder"}, "zelvora-docbridge-install: --as is a doctor option"}}) {
    SCOPED_TRACE(m.error);
    auto run = runInstaller(m.arguments);
    EXPECT_EQ(run.exitCode, 2U);
    std::string errors = run.errors;
    std::erase(errors, '\r');
    EXPECT_EQ(errors.substr(0, errors.find('\n')), m.error);
  }
}

}  // namespace
}  // namespace docbridge
