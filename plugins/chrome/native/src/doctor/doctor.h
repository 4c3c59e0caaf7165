// The diagnosis of an install: for each browser, what its own lookup finds,
// whether that manifest and host would work, and what an open-link request
// will need. It reads and starts the host only; it changes nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "finding_codes.h"
#include "installer.h"
#include "subprocess.h"

namespace docbridge::doctor {

struct Finding {
  Severity severity;
  Code code;
  std::string message;  // what is wrong and what to do, one line
};
// A finding with the severity its code has in findingCodes.
inline Finding finding(Code code, std::string message) {
  return {codeInfo(code).severity, code, std::move(message)};
}

struct BrowserReport {
  Browser browser = Browser::chrome;
  enum class Status { ok, broken, notRegistered } status = Status::notRegistered;
  static constexpr std::size_t statusCount = static_cast<std::size_t>(Status::notRegistered) + 1;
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

// One registration a browser's lookup found, in the order it reads them.
struct Candidate {
  std::string place;     // the folder or registry key, for messages
  std::string manifest;  // the manifest's path as the place gives it
  bool userLevel = false;
};

// What one browser's lookup found on this system (doctor_posix.cc,
// doctor_windows.cc): the registrations in the browser's order, the first
// being the one it uses, and what its policies say.
struct Lookup {
  std::vector<Candidate> candidates;
  // Firefox on Linux passes over a manifest it cannot use to the next folder.
  bool firstUsableWins = false;
  std::vector<Finding> findings;
  std::vector<std::string> notes;
};
Lookup lookUp(const BrowserPlaces& browser, const std::string& name);

// Where the manifest's "path" leads (relative paths against the manifest's
// folder where the system allows them), or a finding.
struct ManifestCheck {
  std::vector<Finding> findings;
  std::optional<std::string> hostPath;         // the host the browser would start
  std::vector<std::string> allowed;            // the allowed origins or add-on ids
};
// The host path a manifest's "path" names: absolute ones as they are and, on
// Windows, relative ones against the manifest's folder; nothing when the
// system does not accept it (doctor_posix.cc, doctor_windows.cc).
std::optional<std::string> resolveHostPath(const std::string& manifestPath, const std::string& path);
ManifestCheck checkManifest(const std::string& manifestPath, ManifestKind kind, const std::string& name,
                            const std::vector<std::string>& requiredIds);

// Starts the host as the browser would, in a fresh temporary folder removed
// afterwards, sends a test message and expects the success reply within
// roundTripWait. What came back and how long it took, or what went wrong.
struct RoundTrip {
  std::vector<Finding> findings;
  std::string reply;  // the reply's JSON when there was one
  std::chrono::milliseconds took{0};
};
RoundTrip roundTrip(const std::string& hostPath, const std::vector<std::string>& arguments);

// Everything a started program writes to `output` until it ends, or nothing
// when it has not ended within `limit`: it is then ended (terminate), and
// the reading goes on unseen while something else holds `output` open.
std::optional<std::string> outputWithin(platform::File output, platform::Process process,
                                        std::chrono::milliseconds limit);

// The arguments the browser starts the host with (doctor_posix.cc, doctor_windows.cc).
std::vector<std::string> browserArguments(ManifestKind kind, const std::string& manifestPath, const std::string& callerId);

// What an open-link request needs beyond the host: PowerShell, and on
// Windows the Office programs and PowerShell's language mode. Asked once and
// added to every browser that has a registration.
std::vector<Finding> linkChecks();
std::vector<Finding> platformLinkChecks();

// Where a browser-started host of `hostPath` writes its log, and its last lines.
std::vector<std::string> logNotes(const std::string& hostPath);

std::vector<BrowserReport> diagnose(const Request& request);



}  // namespace docbridge::doctor
