#include "doctor.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "file_server_policy_source.h"
#include "framing.h"
#include "json_text.h"
#include "log_text.h"
#include "message.h"
#include "program_lookup.h"
#include "result_within.h"
#include "subprocess.h"
#include "utf8_path.h"
#include "waits.h"
#include "writable_file.h"

namespace docbridge::doctor {
namespace {

namespace fs = std::filesystem;

bool hasError(const std::vector<Finding>& findings) {
  for (const auto& f : findings) {
    if (f.severity == Severity::error) return true;
  }
  return false;
}

// The temporary folder the round trip runs the host in.
Result<std::string> makeScratchFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return fail("no temporary folder: " + ec.message());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = base / ("zelvora-doctor-" + std::to_string(platform::currentProcessId()) + "-" +
                              std::to_string(attempt));
    if (fs::create_directory(folder, ec)) return utf8FromPath(folder);
    if (ec) return fail("create " + utf8FromPath(folder) + ": " + ec.message());
  }
  return fail("no free temporary folder name");
}

RoundTrip noAnswer(Finding why) { return {{std::move(why)}, "", {}}; }

}  // namespace

ManifestCheck checkManifest(const std::string& manifestPath, ManifestKind kind, const std::string& name,
                            const std::vector<std::string>& requiredIds) {
  ManifestCheck check;
  auto& findings = check.findings;
  auto text = platform::readFile(manifestPath);
  if (!text || !*text) {
    findings.push_back(finding(Code::manifestUnreadable, manifestPath + " cannot be read: check that it exists and that the user may read it"));
    return check;
  }
  std::string_view body = **text;
  if (body.starts_with("\xEF\xBB\xBF")) {
    findings.push_back(finding(Code::manifestByteOrderMark,
                             manifestPath + " starts with a byte-order mark, which browsers refuse: save it as UTF-8 without BOM"));
    body.remove_prefix(3);
  }
  auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    findings.push_back(finding(Code::manifestInvalidJson, manifestPath + " is not a JSON object in UTF-8: reinstall to rewrite it"));
    return check;
  }
  auto member = [&](const char* key) -> std::optional<std::string> {
    auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  if (member("name") != name) {
    findings.push_back(finding(Code::manifestWrongName, manifestPath + " has \"name\" " +
                                                        (member("name") ? jsonString(*member("name")) : "missing") +
                                                        ", not \"" + name + "\": reinstall to rewrite it"));
  }
  if (member("type") != "stdio") {
    findings.push_back(finding(Code::manifestWrongType, manifestPath + " must have \"type\": \"stdio\""));
  }
  if (auto path = member("path"); !path || path->empty()) {
    findings.push_back(finding(Code::hostPathMissing, manifestPath + " names no host in \"path\": reinstall to rewrite it"));
  } else if (auto host = resolveHostPath(manifestPath, *path); !host) {
    findings.push_back(finding(Code::hostPathNotAbsolute,
                             manifestPath + ": \"path\" " + jsonString(*path) + " must be absolute on this system"));
  } else {
    check.hostPath = *host;
    auto state = platform::probePath(*host);
    if (!state || *state != platform::PathState::exists) {
      findings.push_back(finding(Code::hostMissing, "the host " + *host + " named by " + manifestPath +
                                                   " is not there: reinstall, or uninstall the stale registration"));
    }
  }
  const bool firefox = kind == ManifestKind::firefox;
  const char* listName = firefox ? "allowed_extensions" : "allowed_origins";
  auto list = json.find(listName);
  if (list == json.end() || !list->is_array()) {
    findings.push_back(finding(firefox ? Code::allowedExtensionsMissing : Code::allowedOriginsMissing,
                             manifestPath + " has no \"" + listName + "\" list: reinstall with the extension ids"));
  } else {
    for (const auto& entry : *list) {
      if (!entry.is_string()) continue;
      const std::string value = entry.get<std::string>();
      if (!firefox && !chromeExtensionIdOf(value)) {
        findings.push_back(finding(Code::originMalformed, manifestPath + ": " + jsonString(value) +
                                                         " is not chrome-extension://<32 letters a-p>/ (with the trailing slash)"));
      }
      check.allowed.push_back(value);
    }
  }
  for (const auto& id : requiredIds) {
    const std::string wanted = firefox ? id : chromeExtensionOrigin(id);
    if (std::find(check.allowed.begin(), check.allowed.end(), wanted) == check.allowed.end()) {
      findings.push_back(finding(Code::extensionNotAllowed, manifestPath + " does not list " + wanted +
                                                            ": reinstall with --" + (firefox ? "firefox-id " : "extension-id ") + id));
    }
  }
  return check;
}

RoundTrip roundTrip(const std::string& hostPath, const std::vector<std::string>& arguments) {
  auto folder = makeScratchFolder();
  if (!folder) return noAnswer(finding(Code::hostNoReply, "could not start the host: " + folder.error().text()));
  auto removeFolder = [&] {
    std::error_code ec;
    fs::remove_all(pathFromUtf8(*folder), ec);
  };
  auto in = platform::makePipe();
  auto out = platform::makePipe();
  auto nullDevice = platform::openNullDevice();
  if (!in || !out || !nullDevice) {
    removeFolder();
    return noAnswer(finding(Code::hostNoReply, "could not make pipes for the host"));
  }
  platform::StartRequest request{hostPath, arguments, in->read.handle(), out->write.handle(), nullDevice->handle(), *folder};
  auto host = platform::startProcess(request);
  in->read.close();
  out->write.close();
  nullDevice->close();
  if (!host) {
    removeFolder();
    return noAnswer(finding(Code::hostNoReply, "the host " + hostPath + " does not start: " + host.error().text()));
  }
  (void)platform::writeAll(in->write.handle(), frame(encodeMessage(Message{"test", ""})));
  in->write.close();

  const auto started = std::chrono::steady_clock::now();
  auto output = outputWithin(std::move(out->read), std::move(*host), roundTripWait);
  // The host has ended by now: it answered, or it was ended.
  removeFolder();
  if (!output) {
    return noAnswer(finding(Code::hostNoReply, "the host " + hostPath + " did not answer a test message within " +
                                                   durationText(roundTripWait) + ": run it by hand and read its log"));
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  const std::string& reply = *output;
  if (reply.size() < 4) {
    return noAnswer(finding(Code::hostNoReply, "the host " + hostPath + " ended without answering a test message: read its log"));
  }
  const std::uint32_t length = decodeLength({reply[0], reply[1], reply[2], reply[3]});
  auto message = reply.size() - 4 >= length ? decodeMessage(std::string_view(reply).substr(4, length))
                                             : Result<Message>(fail("short frame"));
  if (!message || message->Type != "success") {
    return noAnswer(finding(Code::hostWrongReply, "the host " + hostPath + " answered a test message with something other than "
                                      "success: is it zelvora-docbridge?"));
  }
  return {{}, encodeMessage(*message), took};
}

std::optional<std::string> outputWithin(platform::File output, platform::Process process,
                                        std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // What the program wrote before its output ended. The process stays here,
  // so that it can be ended when the limit passes.
  auto written = resultWithin<std::string>(limit, [output = std::move(output)] {
    std::string data;
    char buffer[4096];
    for (;;) {
      auto n = platform::readSome(output.handle(), buffer);
      if (!n || *n == 0) break;
      data.append(buffer, *n);
    }
    return data;
  });
  if (written && *written) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (auto ended = process.endedWithin(std::max(left, std::chrono::milliseconds(0))); ended && *ended) {
      return std::move(**written);
    }
  }
  // A program that does not answer in time is not left running.
  if (process.terminate()) (void)process.wait();
  return std::nullopt;
}

std::vector<Finding> linkChecks() {
  std::vector<Finding> findings;
  if (auto powershell = findPowerShell(); !powershell) {
    findings.push_back(finding(Code::powershellNotFound, "links cannot open: " + powershell.error().text()));
  }
  for (auto f : platformLinkChecks()) findings.push_back(std::move(f));
  if (FileServerPolicy policy = readFileServerPolicy(); policy.state == FileServerPolicy::State::unreadable) {
    findings.push_back(finding(Code::fileServerPolicyUnreadable,
                             "links to file servers are refused: " + describeFileServerPolicy(policy)));
  }
  return findings;
}

std::vector<std::string> logNotes(const std::string& hostPath) {
  const std::string folder = utf8FromPath(pathFromUtf8(hostPath).parent_path());
  std::vector<std::string> places = {platform::joinPath(folder, logFileName)};
  // When the host's own folder cannot take it, by the host's own rule.
  if (auto home = userHome().folder) {
    places.push_back(platform::joinPath(platform::joinPath(*home, zelvoraFolderName), logFileName));
  }
  std::vector<std::string> notes;
  for (const auto& place : places) {
    auto read = platform::readFile(place);
    if (!read || !*read) continue;
    const std::string& text = **read;
    notes.push_back("log: " + place + ", last lines:");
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
  notes.push_back("log: none yet; a browser-started host writes " + places.front() +
                  (places.size() > 1 ? " (or " + places[1] + " when that folder cannot be written)" : ""));
  return notes;
}

std::vector<BrowserReport> diagnose(const Request& request) {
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
      report.status = hasError(report.findings) ? BrowserReport::Status::broken : BrowserReport::Status::notRegistered;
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
    std::size_t won = 0;
    if (lookup.firstUsableWins) {
      while (won + 1 < lookup.candidates.size() && hasError(checked(won).findings)) ++won;
    }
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
    if (!forLinks) forLinks = linkChecks();
    for (const auto& f : *forLinks) report.findings.push_back(f);
    const bool winnerBroken = hasError(check.findings);
    for (std::size_t i = 0; i < won; ++i) {
      report.findings.push_back(finding(Code::shadowed, std::string(places.name) + " passes over the broken " +
                                                        lookup.candidates[i].manifest + " to " + winner.manifest +
                                                        ": remove the broken one"));
    }
    for (std::size_t i = won + 1; i < lookup.candidates.size(); ++i) {
      const Candidate& loser = lookup.candidates[i];
      std::string message = winner.place + " hides " + loser.place + " (" + loser.manifest + ")";
      if (winnerBroken && !hasError(checked(i).findings)) {
        report.findings.push_back(finding(Code::staleInstall, "stale install: " + message +
                                                             ", which would work: remove the broken registration at " +
                                                             winner.place));
      } else {
        report.findings.push_back(finding(Code::shadowed, message + ": remove the one not meant to be used"));
      }
    }
    report.status = hasError(report.findings) ? BrowserReport::Status::broken : BrowserReport::Status::ok;
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace docbridge::doctor
