#include "host_manifest.h"

#include <nlohmann/json.hpp>

#include "ascii.h"
#include "json_text.h"

namespace docbridge {
namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAddonIdChar(char c) {
  return isLower(c) || (c >= 'A' && c <= 'Z') || isAsciiDigit(c) || c == '-' || c == '.' || c == '_';
}

constexpr std::string_view chromeExtensionScheme = "chrome-extension://";

bool isBracedGuid(std::string_view id) {
  // {8-4-4-4-12}
  if (id.size() != 38 || id.front() != '{' || id.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? id[i] != '-' : !isAsciiHexDigit(id[i])) return false;
  }
  return true;
}

}  // namespace

Status checkHostName(std::string_view name) {
  const std::string shown = "host name \"" + std::string(name) + "\"";
  if (name.empty()) return fail("host name must not be empty");
  for (char c : name) {
    if (!isLower(c) && !isAsciiDigit(c) && c != '_' && c != '.') {
      return fail(shown + " may hold only lower-case letters, digits, \"_\" and \".\"");
    }
  }
  if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string_view::npos) {
    return fail(shown + " must not start or end with a dot or hold two dots in a row");
  }
  return {};
}

Status checkChromiumExtensionId(std::string_view id) {
  bool valid = id.size() == 32;
  for (char c : id) valid = valid && c >= 'a' && c <= 'p';
  if (!valid) return fail("extension id \"" + std::string(id) + "\" must be 32 letters from a to p");
  return {};
}

std::string chromeExtensionOrigin(std::string_view id) {
  return std::string(chromeExtensionScheme) + std::string(id) + "/";
}

std::optional<std::string> chromeExtensionIdOf(std::string_view origin) {
  if (!origin.starts_with(chromeExtensionScheme) || !origin.ends_with('/')) return std::nullopt;
  origin.remove_prefix(chromeExtensionScheme.size());
  origin.remove_suffix(1);
  if (!checkChromiumExtensionId(origin)) return std::nullopt;
  return std::string(origin);
}

Status checkFirefoxExtensionId(std::string_view id) {
  if (isBracedGuid(id)) return {};
  std::size_t at = id.find('@');
  bool valid = !id.empty() && id.size() <= 255 && at != std::string_view::npos && at + 1 < id.size() &&
               id.find('@', at + 1) == std::string_view::npos;
  for (char c : id) valid = valid && (c == '@' || isAddonIdChar(c));
  if (!valid) return fail("add-on id \"" + std::string(id) + "\" must look like name@domain or {GUID}");
  return {};
}

Status checkExtensionIds(const std::vector<std::string>& chromiumIds, const std::vector<std::string>& firefoxIds) {
  for (const auto& id : chromiumIds) {
    TRY(checkChromiumExtensionId(id));
  }
  for (const auto& id : firefoxIds) {
    TRY(checkFirefoxExtensionId(id));
  }
  return {};
}

std::string manifestFileName(ManifestKind kind, std::string_view name) {
  return std::string(name) + (kind == ManifestKind::firefox ? ".firefox.json" : ".json");
}

std::string hostManifest(ManifestKind kind, std::string_view name, std::string_view hostPath,
                         const std::vector<std::string>& extensionIds) {
  const bool firefox = kind == ManifestKind::firefox;
  std::string text = "{\n";
  text += "  \"name\": " + jsonString(name) + ",\n";
  text += "  \"description\": " + jsonString(hostDescription) + ",\n";
  text += "  \"path\": " + jsonString(hostPath) + ",\n";
  text += "  \"type\": \"stdio\",\n";
  text += firefox ? "  \"allowed_extensions\": [" : "  \"allowed_origins\": [";
  for (std::size_t i = 0; i < extensionIds.size(); ++i) {
    text += i == 0 ? "\n    " : ",\n    ";
    text += jsonString(firefox ? extensionIds[i] : chromeExtensionOrigin(extensionIds[i]));
  }
  text += extensionIds.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

bool isOurManifest(std::string_view text, std::string_view name) {
  auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return false;
  auto found = json.find("name");
  return found != json.end() && found->is_string() && found->get_ref<const std::string&>() == name;
}

}  // namespace docbridge
