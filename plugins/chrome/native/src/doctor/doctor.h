// The diagnosis of an install: for each browser, what its own lookup finds,
// whether that manifest and host would work, and what an open-link request
// will need. It reads and starts the host only; it changes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "enum_table.h"
#include "file_server_policy.h"

#include "finding_codes.h"
#include "installer.h"

namespace docbridge::doctor {

struct BrowserReport {
  Browser browser = Browser::chrome;
  // What doctor makes of the browser; the reports call it its status.
  enum class Verdict { ok, broken, notRegistered } verdict = Verdict::notRegistered;
  static constexpr std::size_t verdictCount = enumCount<Verdict>;
  std::optional<std::string> manifest;  // the manifest that wins
  std::vector<Finding> findings;
  std::vector<std::string> notes;  // what was looked at, where the log goes
};

struct Request {
  std::string name{hostName};
  std::vector<std::string> extensionIds;
  std::vector<std::string> addonIds;
  std::vector<Browser> browsers;  // empty: the default set
};

// What an open-link request needs beyond the host: PowerShell, and on
// Windows the Office programs and PowerShell's language mode, and the file
// server policy (read once by the caller, which reports it too). Asked once
// and added to every browser that has a registration.
std::vector<Finding> linkChecks(const FileServerPolicy& policy);

// The log of a browser-started host of `hostPath`: where it is and its text,
// or, when there is none yet, a note that says where it will be.
struct HostLog {
  std::string place;
  std::optional<std::string> text;
  std::string none;
};
HostLog readHostLog(const std::string& hostPath);

// Where a browser-started host of `hostPath` writes its log, and its last lines.
std::vector<std::string> logNotes(const std::string& hostPath);

// Each browser's lookup, the manifest it uses checked (manifest_check.h),
// a round trip with its host (round_trip.h), and what the registrations it
// does not use mean (registrations.h).
std::vector<BrowserReport> diagnose(const Request& request, const FileServerPolicy& policy);

}  // namespace docbridge::doctor
