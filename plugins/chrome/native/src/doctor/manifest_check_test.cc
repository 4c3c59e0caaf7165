#include "manifest_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "paths.h"
#include "support/scratch_dir.h"
#include "utf8_path.h"

namespace docbridge::doctor {
namespace {

namespace fs = std::filesystem;

std::string nlohmannQuote(const std::string& text) { return nlohmann::json(text).dump(); }

const std::string id = "abcdefghijklmnopabcdefghijklmnop";

std::vector<Code> codesOf(const std::vector<Finding>& findings) {
  std::vector<Code> codes;
  for (const auto& f : findings) codes.push_back(f.code);
  return codes;
}

// Each manifest fault gives the code that names it, and nothing else.
TEST(CheckManifestTest, EachFaultHasItsCode) {
  const fs::path dir = test_support::makeScratchDir();
  const std::string host = utf8FromPath(dir / "zelvora-docbridge");
  std::ofstream(dir / "zelvora-docbridge") << "";
  const std::string good = R"("name":"com.zelvora.docbridge","type":"stdio","path":)" + nlohmannQuote(host);
  struct Case {
    const char* name;
    std::string text;  // empty: no file but a folder in its place
    ManifestKind kind;
    std::vector<Code> codes;
  };
  const std::string origins = R"("allowed_origins":["chrome-extension://)" + id + R"(/"])";
  const std::vector<Case> cases = {
      {"a good manifest", "{" + good + "," + origins + "}", ManifestKind::chromium, {}},
      {"a byte-order mark", "\xEF\xBB\xBF{" + good + "," + origins + "}", ManifestKind::chromium,
       {Code::manifestByteOrderMark}},
      {"not JSON", "{", ManifestKind::chromium, {Code::manifestInvalidJson}},
      {"another name", R"({"name":"x","type":"stdio","path":)" + nlohmannQuote(host) + "," + origins + "}",
       ManifestKind::chromium, {Code::manifestWrongName}},
      {"another type", R"({"name":"com.zelvora.docbridge","type":"pipe","path":)" + nlohmannQuote(host) + "," +
                           origins + "}",
       ManifestKind::chromium, {Code::manifestWrongType}},
      {"a host that is not there",
       R"({"name":"com.zelvora.docbridge","type":"stdio","path":)" + nlohmannQuote(utf8FromPath(dir / "gone")) + "," +
           origins + "}",
       ManifestKind::chromium, {Code::hostMissing}},
      {"a good Firefox manifest", "{" + good + R"(,"allowed_extensions":["a@example.org"]})", ManifestKind::firefox, {}},
      {"no path", R"({"name":"com.zelvora.docbridge","type":"stdio",)" + origins + "}", ManifestKind::chromium,
       {Code::hostPathMissing}},
      {"an empty path", R"({"name":"com.zelvora.docbridge","type":"stdio","path":"",)" + origins + "}",
       ManifestKind::chromium, {Code::hostPathMissing}},
      // Windows takes a relative path against the manifest's folder, where
      // there is no "h".
      {"a relative path", R"({"name":"com.zelvora.docbridge","type":"stdio","path":"h",)" + origins + "}",
       ManifestKind::chromium, {platform::pathSeparator == '\\' ? Code::hostMissing : Code::hostPathNotAbsolute}},
      {"no allowed_origins", "{" + good + "}", ManifestKind::chromium, {Code::allowedOriginsMissing}},
      {"no allowed_extensions", "{" + good + "}", ManifestKind::firefox, {Code::allowedExtensionsMissing}},
      {"an origin without its slash", "{" + good + R"(,"allowed_origins":["chrome-extension://)" + id + R"("]})",
       ManifestKind::chromium, {Code::originMalformed}},
      {"unreadable", "", ManifestKind::chromium, {Code::manifestUnreadable}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path manifest = dir / "m.json";
    fs::remove_all(manifest);
    if (c.text.empty()) {
      fs::create_directory(manifest);
    } else {
      std::ofstream(manifest, std::ios::binary) << c.text;
    }
    EXPECT_EQ(codesOf(checkManifest(utf8FromPath(manifest), c.kind, "com.zelvora.docbridge", {}).findings), c.codes);
  }
  // What a good manifest leads to.
  std::ofstream(dir / "m1.json") << "{" + good + "," + origins + "}";
  auto check = checkManifest(utf8FromPath(dir / "m1.json"), ManifestKind::chromium, "com.zelvora.docbridge", {id});
  EXPECT_EQ(check.hostPath, host);
  EXPECT_EQ(check.allowed, std::vector<std::string>{"chrome-extension://" + id + "/"});
  EXPECT_TRUE(check.findings.empty());
  // An id asked for that the manifest does not list.
  std::ofstream(dir / "m2.json") << "{" + good + R"(,"allowed_origins":[]})";
  EXPECT_EQ(codesOf(checkManifest(utf8FromPath(dir / "m2.json"), ManifestKind::chromium, "com.zelvora.docbridge", {id})
                        .findings),
            std::vector<Code>{Code::extensionNotAllowed});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace docbridge::doctor
