// doctor's report of what it found: for people, as JSON for tools, and as
// an exit status.
#pragma once

#include <string>
#include <vector>

#include "doctor.h"
#include "file_server_policy.h"

namespace docbridge::doctor {

// A block per browser: its verdict, what was looked at and why it works, and
// a line per finding ("error (host-missing): ..."); then the file server
// policy in force ("file server policy: ...").
std::string humanReport(const std::vector<BrowserReport>& reports, const FileServerPolicy& policy);
// {"browsers":[{"browser":...,"status":...,"manifest":...,"findings":[{"severity":...,"code":...,"message":...}]}],
//  "fileServerPolicy":...} and a line feed; members in that order, invalid
// UTF-8 as U+FFFD; the policy in the human report's words.
std::string jsonReport(const std::vector<BrowserReport>& reports, const FileServerPolicy& policy);
// 0: no error where a browser has a registration; 1 otherwise.
int exitStatus(const std::vector<BrowserReport>& reports);

}  // namespace docbridge::doctor
