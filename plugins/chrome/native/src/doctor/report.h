// doctor's report of what it found: for people, as JSON for tools, and as
// an exit status.
#pragma once

#include <string>
#include <vector>

#include "doctor.h"

namespace docbridge::doctor {

// A block per browser: its verdict, what was looked at and why it works, and
// a line per finding ("error (host-missing): ...").
std::string humanReport(const std::vector<BrowserReport>& reports);
// {"browsers":[{"browser":...,"status":...,"manifest":...,"findings":[{"severity":...,"code":...,"message":...}]}]}
// and a line feed; members in that order, invalid UTF-8 as U+FFFD.
std::string jsonReport(const std::vector<BrowserReport>& reports);
// 0: no error where a browser has a registration; 1 otherwise.
int exitStatus(const std::vector<BrowserReport>& reports);

}  // namespace docbridge::doctor
