#include "flags.h"

#include <gtest/gtest.h>

namespace docbridge {
namespace {

const std::vector<FlagSpec> specs = {{"--id", true}, {"--json", false}};

TEST(FlagsTest, ParsesWordsValuesAndPlainFlags) {
  auto parsed = parseFlags({"doctor", "--id", "a", "--json", "--id", "b"}, specs);
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ(parsed->words, std::vector<std::string>{"doctor"});
  EXPECT_EQ(parsed->all("--id"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(parsed->last("--id"), "b");
  EXPECT_TRUE(parsed->has("--json"));
  EXPECT_FALSE(parsed->help);
  // A value that looks like an option is still the value.
  EXPECT_EQ(parseFlags({"--id", "--json"}, specs)->last("--id"), "--json");
}

TEST(FlagsTest, RefusalsAndHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{"--id"}, "--id needs a value"},
      {{"--what"}, "unknown option \"--what\""},
      {{"--json", "--id"}, "--id needs a value"},
      {{"--help"}, ""},
  };
  for (const auto& c : cases) {
    auto parsed = parseFlags(c.args, specs);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed);
      EXPECT_TRUE(parsed->help);
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().text(), c.error);
    }
  }
}

}  // namespace
}  // namespace docbridge
