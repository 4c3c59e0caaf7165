#include "report.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "enum_table.h"
#include "file_server_policy_source.h"
#include "log_text.h"

namespace docbridge::doctor {
namespace {

using Verdict = BrowserReport::Verdict;

// The JSON report's status words, a row for each Verdict in its order.
struct VerdictWord {
  Verdict verdict;
  std::string_view word;
};
constexpr std::array<VerdictWord, BrowserReport::verdictCount> verdictWords = {{
    {Verdict::ok, "ok"},
    {Verdict::broken, "broken"},
    {Verdict::notRegistered, "not-registered"},
}};
static_assert(inEnumOrder<&VerdictWord::verdict>(verdictWords), "verdictWords are in the order of Verdict");

std::string_view verdictText(Verdict verdict) { return verdictWords[static_cast<std::size_t>(verdict)].word; }

}  // namespace

std::string humanReport(const std::vector<BrowserReport>& reports, const FileServerPolicy& policy) {
  std::string text;
  for (const auto& report : reports) {
    const std::string verdict(report.verdict == Verdict::notRegistered ? "not registered"
                                                                        : verdictText(report.verdict));
    text += std::string(browserName(report.browser)) + ": " + verdict + "\n";
    // Notes and messages quote manifests, registry values and log lines,
    // which whoever can write those may fill with terminal controls.
    for (const auto& note : report.notes) text += "  " + escapedText(note) + "\n";
    for (const auto& f : report.findings) {
      if (f.code == Code::notRegistered) continue;  // the status says it
      text += "  " + std::string(severityText(f.severity())) + " (" + std::string(codeText(f.code)) +
              "): " + escapedText(f.message) + "\n";
    }
  }
  return text + "file server policy: " + escapedText(describeFileServerPolicy(policy)) + "\n";
}

std::string jsonReport(const std::vector<BrowserReport>& reports, const FileServerPolicy& policy) {
  // ordered_json keeps the members in the order written.
  nlohmann::ordered_json browsers = nlohmann::ordered_json::array();
  for (const auto& report : reports) {
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const auto& f : report.findings) {
      // JSON escapes C0 only; a terminal showing it acts on C1 and the rest.
      findings.push_back(
          {{"severity", severityText(f.severity())}, {"code", codeText(f.code)}, {"message", escapedText(f.message)}});
    }
    nlohmann::ordered_json entry;
    entry["browser"] = browserName(report.browser);
    entry["status"] = verdictText(report.verdict);
    entry["manifest"] =
        report.manifest ? nlohmann::ordered_json(escapedText(*report.manifest)) : nlohmann::ordered_json(nullptr);
    entry["findings"] = std::move(findings);
    browsers.push_back(std::move(entry));
  }
  nlohmann::ordered_json document;
  document["browsers"] = std::move(browsers);
  document["fileServerPolicy"] = escapedText(describeFileServerPolicy(policy));
  return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int exitStatus(const std::vector<BrowserReport>& reports) {
  for (const auto& report : reports) {
    if (report.manifest && hasError(report.findings)) return 1;
    if (report.verdict == Verdict::broken) return 1;
  }
  return 0;
}

}  // namespace docbridge::doctor
