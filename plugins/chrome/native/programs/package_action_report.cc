#include "package_action_report.h"

#include <cstdio>

#include "file_system.h"
#include "install_invocation.h"

namespace docbridge::install_tool {

int reportPackageAction(const Result<std::vector<std::string>>& done, const Result<std::string>& log) {
  std::string text;
  if (done) {
    for (const auto& line : *done) text += line + "\n";
  } else {
    text = std::string(program) + ": " + done.error().text() + "\n";
  }
  std::fputs(text.c_str(), done ? stdout : stderr);
  Status written = log ? platform::writeNewFileReplacing(*log, text) : Status(fail(log.error()));
  if (!written) printError("no log written: " + written.error().text());
  return done ? 0 : 2;
}

}  // namespace docbridge::install_tool
