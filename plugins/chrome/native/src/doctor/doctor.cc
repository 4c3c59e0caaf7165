#include "doctor.h"

#include <optional>

#include "doctor_system.h"
#include "file_server_policy_source.h"
#include "manifest_check.h"
#include "file_system.h"
#include "paths.h"
#include "program_lookup.h"
#include "registrations.h"
#include "round_trip.h"
#include "utf8_path.h"
#include "waits.h"
#include "writable_file.h"

namespace docbridge::doctor {

std::vector<Finding> linkChecks(const FileServerPolicy& policy) {
  std::vector<Finding> findings;
  if (auto powershell = findPowerShell(); !powershell) {
    findings.push_back(finding(Code::powershellNotFound, "links cannot open: " + powershell.error().text()));
  }
  for (auto f : platformLinkChecks()) findings.push_back(std::move(f));
  if (policy.state == FileServerPolicy::State::unreadable) {
    findings.push_back(finding(Code::fileServerPolicyUnreadable,
                             "links to file servers are refused: " + describeFileServerPolicy(policy)));
  }
  return findings;
}

HostLog readHostLog(const std::string& hostPath) {
  const std::string folder = utf8FromPath(pathFromUtf8(hostPath).parent_path());
  std::vector<std::string> places = {platform::joinPath(folder, logFileName)};
  // When the host's own folder cannot take it, by the host's own rule.
  if (auto home = userHome().folder) {
    places.push_back(platform::joinPath(platform::joinPath(*home, zelvoraFolderName), logFileName));
  }
  for (const auto& place : places) {
    auto read = platform::readFile(place);
    if (read && *read) return {place, std::move(**read), ""};
  }
  return {"", std::nullopt,
          "log: none yet; a browser-started host writes " + places.front() +
              (places.size() > 1 ? " (or " + places[1] + " when that folder cannot be written)" : "")};
}

std::vector<std::string> logNotes(const std::string& hostPath) {
  const HostLog log = readHostLog(hostPath);
  if (!log.text) return {log.none};
  const std::string& text = *log.text;
  std::vector<std::string> notes = {"log: " + log.place + ", last lines:"};
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i) notes.push_back("  " + lines[i]);
  return notes;
}

std::vector<BrowserReport> diagnose(const Request& request, const FileServerPolicy& policy) {
  std::vector<Browser> browsers = request.browsers;
  if (browsers.empty()) browsers = defaultBrowsers(ManifestKinds::both);
  std::vector<BrowserReport> reports;
  std::optional<std::vector<Finding>> forLinks;  // asked once, when a registration is found
  for (Browser browser : browsers) {
    const BrowserPlaces& places = placesOf(browser);
    const bool firefox = places.kind == ManifestKind::firefox;
    const auto& ids = firefox ? request.addonIds : request.extensionIds;
    BrowserReport report;
    report.browser = browser;
    Lookup lookup = lookUp(places, request.name);
    report.notes = lookup.notes;
    report.findings = lookup.findings;
    if (lookup.candidates.empty()) {
      report.verdict =
          hasError(report.findings) ? BrowserReport::Verdict::broken : BrowserReport::Verdict::notRegistered;
      report.findings.push_back(finding(Code::notRegistered, std::string(places.name) + " finds no registration of " +
                                                              request.name + ": run zelvora-docbridge-install install"));
      reports.push_back(std::move(report));
      continue;
    }
    // Each candidate's manifest is read and checked once, when first asked.
    std::vector<std::optional<ManifestCheck>> checks(lookup.candidates.size());
    const auto checked = [&](std::size_t i) -> const ManifestCheck& {
      if (!checks[i]) checks[i] = checkManifest(lookup.candidates[i].manifest, places.kind, request.name, ids);
      return *checks[i];
    };
    const BrokenAt broken = [&](std::size_t i) { return hasError(checked(i).findings); };
    const std::size_t won = winningRegistration(lookup, broken);
    const Candidate& winner = lookup.candidates[won];
    report.manifest = winner.manifest;
    report.notes.push_back("uses " + winner.manifest + " (from " + winner.place + ")");
    const ManifestCheck& check = checked(won);
    for (const auto& f : check.findings) report.findings.push_back(f);
    if (check.hostPath && !hasError(report.findings)) {
      // The caller's id, as the browser passes it: a given id, else the first listed.
      std::string caller = ids.empty() ? "" : ids.front();
      if (caller.empty() && !check.allowed.empty()) {
        caller = check.allowed.front();
        if (!firefox) caller = chromeExtensionIdOf(caller).value_or("");
      }
      RoundTrip trip = roundTrip(*check.hostPath, browserArguments(places.kind, winner.manifest, caller));
      for (auto& f : trip.findings) report.findings.push_back(std::move(f));
      // What a help desk wants to read when it works: that the host
      // answered, and for which extensions.
      if (trip.findings.empty()) {
        report.notes.push_back("the host answered a test message with " + trip.reply + " in " +
                               durationText(trip.took));
      }
    }
    if (!check.allowed.empty()) {
      std::string allowed = firefox ? "allowed add-ons:" : "allowed extensions:";
      for (const auto& entry : check.allowed) allowed += " " + (firefox ? entry : chromeExtensionIdOf(entry).value_or(entry));
      report.notes.push_back(allowed);
    }
    if (check.hostPath) {
      for (auto& line : logNotes(*check.hostPath)) report.notes.push_back(std::move(line));
    }
    if (!forLinks) forLinks = linkChecks(policy);
    for (const auto& f : *forLinks) report.findings.push_back(f);
    for (auto& f : unusedRegistrations(lookup, won, places.name, broken)) report.findings.push_back(std::move(f));
    report.verdict = hasError(report.findings) ? BrowserReport::Verdict::broken : BrowserReport::Verdict::ok;
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace docbridge::doctor
