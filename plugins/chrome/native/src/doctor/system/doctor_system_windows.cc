// Windows: each browser reads the manifest's path from registry keys in an
// order of its own, under policies an administrator may set.
#include <chrono>

#include "doctor_system.h"
#include "launcher.h"
#include "program_lookup.h"
#include "registry.h"
#include "subprocess.h"
#include "utf8_path.h"
#include "waits.h"
#include "windows_path.h"

namespace docbridge::doctor {
namespace {

using platform::RegistryRoot;
using platform::RegistryView;

std::optional<platform::RegistryValue> value(RegistryRoot root, const std::string& key, const std::string& name,
                                             RegistryView view) {
  auto read = platform::readRegistryValue(root, key, name, view);
  return read ? *read : std::nullopt;
}

// Every string value of a policy list key ("1", "2", ...) in HKLM and HKCU.
std::vector<std::string> policyList(const std::string& key) {
  std::vector<std::string> entries;
  for (RegistryRoot root : {RegistryRoot::localMachine, RegistryRoot::currentUser}) {
    auto values = platform::readRegistryValues(root, key, RegistryView::bits64);
    if (!values || !*values) continue;
    for (const auto& v : **values) {
      if (v.type == platform::RegistryValue::Type::string) entries.push_back(v.text);
    }
  }
  return entries;
}

}  // namespace

// Chromium's launch_context_win.cc: HKCU (unless the policy turns user-level
// hosts off), then HKLM; in each the 32-bit view, then the 64-bit one
// (HKCU\Software is one key for both); in each view the vendor keys in the
// browser's order. The first key found wins. Firefox reads HKCU, then HKLM's
// 32-bit view, then its 64-bit view, and takes the first non-empty value
// (Mozilla's toolkit/components/extensions/NativeManifests.sys.mjs, _winLookup).
// Which of them it uses under the policies is registryLookup's choice.
Lookup lookUp(const BrowserPlaces& browser, const std::string& name) {
  std::vector<std::string> notes;
  if (browser.vendorKeys.empty()) {
    Lookup none;
    none.notes.push_back("no confirmed registry key for this browser on Windows");
    return none;
  }
  if (Browser owner = windowsKeyOwner(browser.browser); owner != browser.browser) {
    notes.push_back("reads " + std::string(browserName(owner)) + "'s key; the order of its lookup is not confirmed");
  }
  std::optional<HostPolicy> policy;
  if (!browser.policyKey.empty()) {
    policy.emplace();
    policy->key = browser.policyKey;
    // A machine policy overrides a user one.
    auto setting = value(RegistryRoot::localMachine, policy->key, "NativeMessagingUserLevelHosts", RegistryView::bits64);
    if (!setting) setting = value(RegistryRoot::currentUser, policy->key, "NativeMessagingUserLevelHosts", RegistryView::bits64);
    if (setting && setting->type == platform::RegistryValue::Type::dword && setting->number == 0) {
      policy->userLevelHosts = false;
    }
    policy->blocklist = policyList(policy->key + "\\NativeMessagingBlocklist");
    policy->allowlist = policyList(policy->key + "\\NativeMessagingAllowlist");
  }
  std::vector<Candidate> found;
  for (RegistryRoot root : {RegistryRoot::currentUser, RegistryRoot::localMachine}) {
    const bool user = root == RegistryRoot::currentUser;
    for (RegistryView view : {RegistryView::bits32, RegistryView::bits64}) {
      if (user && view == RegistryView::bits64) continue;  // the same key again
      for (auto vendor : browser.vendorKeys) {
        const std::string key = nativeMessagingKey(vendor, name);
        auto exists = platform::registryKeyExists(root, key, view);
        if (!exists || !*exists) continue;
        auto path = value(root, key, "", view);
        if (browser.kind == ManifestKind::firefox && (!path || path->text.empty())) continue;
        found.push_back({platform::registryKeyText(root, key, user ? RegistryView::native : view),
                         path ? path->text : "", user});
      }
    }
  }
  Lookup lookup = registryLookup(std::move(found), policy, browser.kind, name);
  lookup.notes = std::move(notes);
  return lookup;
}

std::optional<std::string> resolveHostPath(const std::string& manifestPath, const std::string& path) {
  if (isAbsoluteWindowsPath(std::string_view(path))) return path;
  return utf8FromPath(pathFromUtf8(manifestPath).parent_path() / pathFromUtf8(path));
}

std::vector<std::string> browserArguments(ManifestKind kind, const std::string& manifestPath, const std::string& callerId) {
  if (kind == ManifestKind::firefox) return {manifestPath, callerId};
  return {chromeExtensionOrigin(callerId), "--parent-window=0"};
}

std::vector<Finding> platformLinkChecks() {
  std::vector<Finding> findings;
  for (const OfficeExecutable& office : officeExecutables) {
    if (auto found = findOfficeProgram(office.application); !found) {
      findings.push_back(finding(Code::officeNotRegistered,
                                 std::string(office.executable) + " is not registered where Start-Process finds it (" +
                                     found.error().text() + "): install or repair Office"));
    }
  }
  // PowerShell once, as a link starts it, printing only its language mode.
  auto request = powerShellRequest("$ExecutionContext.SessionState.LanguageMode");
  if (!request) return findings;
  auto out = platform::makePipe();
  auto nullDevice = platform::openNullDevice();
  if (!out || !nullDevice) return findings;
  request->input = nullDevice->handle();
  request->output = out->write.handle();
  request->error = out->write.handle();
  const auto started = std::chrono::steady_clock::now();
  auto process = platform::startProcess(*request);
  out->write.close();
  if (!process) {
    findings.push_back(finding(Code::powershellBlocked,
                               request->program + " cannot be started (" + process.error().text() +
                                   "): an AppLocker or WDAC rule may block it; ask the administrator"));
    return findings;
  }
  auto output = platform::outputWithin(std::move(out->read), std::move(*process), powerShellProbeWait);
  if (!output) {
    findings.push_back(finding(Code::powershellBlocked,
                               request->program + " did not end within " + durationText(powerShellProbeWait) +
                                   ": links get \"timeout\" replies"));
    return findings;
  }
  const auto took = std::chrono::steady_clock::now() - started;
  if (output->find("ConstrainedLanguage") != std::string::npos) {
    findings.push_back(finding(Code::powershellConstrained,
                               "PowerShell runs in ConstrainedLanguage mode, so Start-Process may be refused: ask the "
                               "administrator to allow " + request->program));
  }
  if (took > powerShellSlowAfter) {
    findings.push_back(finding(Code::powershellSlow,
                               "PowerShell took " +
                                   durationText(std::chrono::duration_cast<std::chrono::milliseconds>(took)) +
                                   " to answer: links will get \"timeout\" replies"));
  }
  return findings;
}

}  // namespace docbridge::doctor
