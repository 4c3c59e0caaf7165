#include "manifest_check.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "doctor_system.h"
#include "json_text.h"
#include "file_system.h"

namespace docbridge::doctor {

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

}  // namespace docbridge::doctor
