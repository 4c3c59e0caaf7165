#include "host_manifest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace docbridge {
namespace {

TEST(HostManifestTest, NamesAndIdsBrowsersWouldReject) {
  struct Case {
    Status (*check)(std::string_view);
    std::string value;
    bool valid;
  };
  const std::string chromeId = "abcdefghijklmnopabcdefghijklmnop";
  const std::vector<Case> cases = {
      {checkHostName, "com.zelvora.docbridge", true},
      {checkHostName, "a_b.c1", true},
      {checkHostName, "", false},
      {checkHostName, "Com.zelvora", false},
      {checkHostName, "com-zelvora", false},
      {checkHostName, ".com", false},
      {checkHostName, "com.", false},
      {checkHostName, "com..zelvora", false},
      {checkHostName, "com/zelvora", false},
      {checkChromiumExtensionId, chromeId, true},
      {checkChromiumExtensionId, chromeId.substr(1), false},
      {checkChromiumExtensionId, chromeId + "a", false},
      {checkChromiumExtensionId, "qbcdefghijklmnopabcdefghijklmnop", false},
      {checkChromiumExtensionId, "Abcdefghijklmnopabcdefghijklmnop", false},
      {checkChromiumExtensionId, "", false},
      {checkFirefoxExtensionId, "docbridge@zelvora.com", true},
      {checkFirefoxExtensionId, "{12345678-abcd-ABCD-1234-1234567890ab}", true},
      {checkFirefoxExtensionId, "{12345678-abcd-ABCD-1234-1234567890a}", false},
      {checkFirefoxExtensionId, "docbridge", false},
      {checkFirefoxExtensionId, "a@b@c", false},
      {checkFirefoxExtensionId, "a b@c", false},
      {checkFirefoxExtensionId, "a@", false},
      {checkFirefoxExtensionId, "\"@x", false},
  };
  for (const auto& c : cases) {
    auto result = c.check(c.value);
    EXPECT_EQ(result.has_value(), c.valid) << c.value;
    if (!result) {
      EXPECT_NE(result.error().text().find(c.value), std::string::npos) << result.error().text();
    }
  }
}

TEST(HostManifestTest, ChromiumManifest) {
  const std::string text = hostManifest(ManifestKind::chromium, "com.zelvora.docbridge", "C:\\Program Files\\Z\\h.exe",
                                        {"abcdefghijklmnopabcdefghijklmnop", "ponmlkjihgfedcbaponmlkjihgfedcba"});
  EXPECT_EQ(text,
            "{\n"
            "  \"name\": \"com.zelvora.docbridge\",\n"
            "  \"description\": \"Zelvora DocBridge: opens Office document links in the desktop applications\",\n"
            "  \"path\": \"C:\\\\Program Files\\\\Z\\\\h.exe\",\n"
            "  \"type\": \"stdio\",\n"
            "  \"allowed_origins\": [\n"
            "    \"chrome-extension://abcdefghijklmnopabcdefghijklmnop/\",\n"
            "    \"chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba/\"\n"
            "  ]\n"
            "}\n");
  EXPECT_TRUE(isOurManifest(text, "com.zelvora.docbridge"));
}

TEST(HostManifestTest, OriginsMadeAndReadBack) {
  const std::string id = "abcdefghijklmnopabcdefghijklmnop";
  EXPECT_EQ(chromeExtensionOrigin(id), "chrome-extension://" + id + "/");
  EXPECT_EQ(chromeExtensionIdOf(chromeExtensionOrigin(id)), id);
  const std::vector<std::string> notOrigins = {
      "chrome-extension://" + id,                       // no trailing slash
      "chrome-extension://" + id + "//",                // one slash too many
      "chrome-extension://abcdefghijklmnopabcdefghijklmno/",  // 31 letters
      "chrome-extension://" + std::string(32, 'q') + "/",    // letters past p
      "CHROME-EXTENSION://" + id + "/",
      "moz-extension://" + id + "/",
      "",
  };
  for (const auto& text : notOrigins) EXPECT_EQ(chromeExtensionIdOf(text), std::nullopt) << text;
}

TEST(HostManifestTest, FirefoxManifestListsAddOns) {
  auto json = nlohmann::json::parse(
      hostManifest(ManifestKind::firefox, "com.zelvora.docbridge", "/opt/J\xC3\xBCrgen/\"h\"", {"a@b.c"}));
  EXPECT_EQ(json["path"], "/opt/J\xC3\xBCrgen/\"h\"");
  EXPECT_EQ(json["allowed_extensions"], nlohmann::json::array({"a@b.c"}));
  EXPECT_FALSE(json.contains("allowed_origins"));
}

TEST(HostManifestTest, OursMeansOurName) {
  EXPECT_TRUE(isOurManifest(R"({"name":"com.zelvora.docbridge","path":"/x"})", "com.zelvora.docbridge"));
  EXPECT_FALSE(isOurManifest(R"({"name":"com.other.host"})", "com.zelvora.docbridge"));
  EXPECT_FALSE(isOurManifest(R"({"path":"/x"})", "com.zelvora.docbridge"));
  EXPECT_FALSE(isOurManifest("not json", "com.zelvora.docbridge"));
  EXPECT_FALSE(isOurManifest(R"(["com.zelvora.docbridge"])", "com.zelvora.docbridge"));
}

}  // namespace
}  // namespace docbridge
