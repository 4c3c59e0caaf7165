#include "file_server_policy_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge {
namespace {

using platform::RegistryValue;
using Values = std::optional<std::vector<RegistryValue>>;
using State = FileServerPolicy::State;

RegistryValue text(std::string name, std::string value) {
  return {std::move(name), RegistryValue::Type::string, std::move(value), 0};
}

TEST(FileServerPolicyFrom, ListEntriesAreTheNumberedStringValues) {
  const FileServerPolicy policy = fileServerPolicyFrom(Values{std::vector<RegistryValue>{
      text("1", "srv"), text("", "the default value is no entry"), text("3", "files.corp.example"),
      text("Comment", "nor is a named one"), text("2", "dav@SSL"), text("1a", "nor 1a")}});
  EXPECT_EQ(policy.state, State::listed);
  EXPECT_EQ(policy.allowedServers, (std::vector<std::string>{"srv", "files.corp.example", "dav@SSL"}));
}

TEST(FileServerPolicyFrom, NoKeyIsNoPolicyAndAnEmptyKeyAllowsNoServer) {
  EXPECT_EQ(fileServerPolicyFrom(Values{}).state, State::absent);
  const FileServerPolicy empty = fileServerPolicyFrom(Values{std::vector<RegistryValue>{}});
  EXPECT_EQ(empty.state, State::listed);
  EXPECT_TRUE(empty.allowedServers.empty());
}

TEST(FileServerPolicyFrom, WhatCannotBeReadAllowsNoServerAndSaysWhy) {
  struct Case {
    const char* name;
    Result<Values> read;
    std::string reason;
  };
  const std::string key = "HKLM\\Software\\Policies\\Zelvora\\DocBridge\\AllowedFileHosts";
  const std::vector<Case> cases = {
      {"a dword entry", Values{{text("1", "srv"), {"2", RegistryValue::Type::dword, "", 1}}},
       "value 2 of " + key + " is not a REG_SZ string"},
      {"an expandable entry", Values{{{"1", RegistryValue::Type::expandString, "srv", 0}}},
       "value 1 of " + key + " is not a REG_SZ string"},
      {"a binary entry", Values{{{"7", RegistryValue::Type::other, "", 0}}},
       "value 7 of " + key + " is not a REG_SZ string"},
      {"a key that cannot be read", fail("open " + key + ": Access is denied."),
       "open " + key + ": Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileServerPolicy policy = fileServerPolicyFrom(c.read);
    EXPECT_EQ(policy.state, State::unreadable);
    EXPECT_TRUE(policy.allowedServers.empty());
    EXPECT_EQ(policy.reason, c.reason);
  }
}

// While a policy is in force, a path whose reading depends on who resolves
// it is refused, whatever server it seems to name, local paths included.
TEST(CheckFileServerPolicy, APathThatResolvesElsewhereIsRefusedWhileAPolicyIsInForce) {
  const FileServerPolicy listed{State::listed, {"files.corp.example"}, ""};
  const FileServerPolicy unreadable{State::unreadable, {}, "value 1 is not a string"};
  const FileServerPolicy absent;
  const std::string dotSegment = "file path is not allowed by policy: a segment is \"..\"";
  const std::string oneDot = "file path is not allowed by policy: a segment is \".\"";
  const std::string control = "file path is not allowed by policy: it holds a control character";
  const std::string notUtf8 = "file path is not allowed by policy: it is not UTF-8";
  const std::string noEscape = "file path is not allowed by policy: a \"%\" starts no escape";
  const auto encoded = [](std::string what) {
    return "file path is not allowed by policy: it holds an encoded \"" + what + "\"";
  };
  struct Case {
    std::string fileUrl;
    std::string reason;  // the same under a listed and an unreadable policy
  };
  const std::vector<Case> cases = {
      // Classed local by their drive, but resolved they name \\evil\share.
      {"file:///C:/..//evil/share/a.docx", dotSegment},
      {"file:///C:\\..\\\\evil\\share\\a.docx", dotSegment},
      {"file://localhost/C:/../..//evil/share/a.docx", dotSegment},
      // The listed server, resolved away: file:////evil/share/a.docx.
      {"file:////files.corp.example/../evil/share/a.docx", dotSegment},
      {"file://files.corp.example\\..\\evil\\share\\a.docx", dotSegment},
      {"file://files.corp.example/share/../../evil/a.docx", dotSegment},
      {"file://files.corp.example/share/./a.docx", oneDot},
      {"file://files.corp.example/share/.", oneDot},
      // Dot segments spelled with escapes, of either case.
      {"file://files.corp.example/%2e%2e/evil/share/a.docx", dotSegment},
      {"file://files.corp.example/%2E./evil/share/a.docx", dotSegment},
      {"file://files.corp.example/.%2E\\evil\\share\\a.docx", dotSegment},
      {"file://files.corp.example/share/%2e/a.docx", oneDot},
      // Encoded separators and percent signs: decoded once more, they are another path.
      {"file://files.corp.example/share%2F..%2F..%2Fevil/a.docx", encoded("/")},
      {"file://files.corp.example/share%2f..%2fevil/a.docx", encoded("/")},
      {"file://files.corp.example%5C..%5Cevil/share/a.docx", encoded("\\")},
      {"file://files.corp.example/share/%252e%252e/a.docx", encoded("%")},
      {"file://files.corp.example/100%25.docx", encoded("%")},
      {"file://files.corp.example/share/100%.docx", noEscape},
      {"file://files.corp.example/share/a%2.docx", noEscape},
      {"file://files.corp.example/share/a%zz.docx", noEscape},
      // NUL and other controls, escaped (validation refuses them raw).
      {"file://files.corp.example/share/a%00.docx", control},
      {"file://files.corp.example%00/share/a.docx", control},
      {"file://files.corp.example/share/a%0A.docx", control},
      {"file://files.corp.example/share/a%7F.docx", control},
      {"file://files.corp.example/share/a%C2%85.docx", control},
      {"file://files.corp.example/share/a%C2%9B.docx", control},
      // Escapes that are not UTF-8: overlong "/" and ".", a surrogate, stray bytes.
      {"file://files.corp.example/share%C0%AF..%C0%AFevil/a.docx", notUtf8},
      {"file://files.corp.example/%C0%AE%C0%AE/evil/a.docx", notUtf8},
      {"file://files.corp.example/share/%ED%A0%80.docx", notUtf8},
      {"file://files.corp.example/share/%FF.docx", notUtf8},
      {"file://files.corp.example/share/%C3.docx", notUtf8},
      {"file://files.corp.example/share/\xC3.docx", notUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileUrl);
    for (const FileServerPolicy* policy : {&listed, &unreadable}) {
      const FileServerVerdict verdict = checkFileServerPolicy(*policy, c.fileUrl);
      ASSERT_FALSE(verdict.allowed.has_value());
      EXPECT_EQ(verdict.allowed.error().text(), c.reason);
      EXPECT_EQ(verdict.unreadable.has_value(), policy == &unreadable);
    }
    // Without a policy nothing changes: the link goes on as before.
    EXPECT_TRUE(checkFileServerPolicy(absent, c.fileUrl).allowed.has_value());
  }
}

TEST(CheckFileServerPolicy, OrdinaryLinksToTheListedServerStayAllowed) {
  const FileServerPolicy listed{State::listed, {"files.corp.example"}, ""};
  const std::vector<std::string> allowed = {
      "file://files.corp.example/share/Plan%20Q3.docx",
      "file://files.corp.example/share/%C3%9Cbersicht%20%C3%A4%C3%B6.xlsx",
      "file://files.corp.example/share/\xC3\x9C" "bersicht.xlsx",
      "file:////files.corp.example/Team%20Share/Q3/Report%E2%80%93final.docx",
      "file:///\\\\files.corp.example\\share\\a.docx",
      "file://files.corp.example/share/..a/b../a.b.docx",
      "file://files.corp.example/share/...docx",
      "file://FILES.CORP.EXAMPLE/share/%41%7e%28x%29.docx",
      "file:///C:/Docs/Plan%20Q3.docx",
      "file:///C:/Docs/a.docx",
  };
  for (const std::string& fileUrl : allowed) {
    SCOPED_TRACE(fileUrl);
    const FileServerVerdict verdict = checkFileServerPolicy(listed, fileUrl);
    EXPECT_TRUE(verdict.allowed.has_value()) << verdict.allowed.error().text();
  }
  // A clean path still has to name a listed server.
  const FileServerVerdict other = checkFileServerPolicy(listed, "file://evil/share/a.docx");
  ASSERT_FALSE(other.allowed.has_value());
  EXPECT_EQ(other.allowed.error().text(), "file host is not allowed by policy: evil");
}

}  // namespace
}  // namespace docbridge
