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

}  // namespace
}  // namespace docbridge
