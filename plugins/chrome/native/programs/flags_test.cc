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

// "--" ends the options; an option that starts a program takes the arguments
// up to a later "--" as they are.
TEST(FlagsTest, DoubleDashAndArgumentsPassedOn) {
  const std::vector<FlagSpec> withProgram = {{"--json", false}, {"--run", true, true}};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> words;
    std::vector<std::string> passedOn;  // by --run
    bool json;
  };
  const std::vector<Case> cases = {
      {"words after -- that look like options", {"a", "--", "--json", "-x", "--"}, {"a", "--json", "-x", "--"}, {}, false},
      {"no -- after the program: nothing passed on", {"--run", "p", "a", "--json"}, {"a"}, {}, true},
      {"up to the -- as they are", {"--run", "p", "--json", "-x=1", "--", "a"}, {"a"}, {"--json", "-x=1"}, false},
      {"the -- right after the program", {"--json", "--run", "p", "--", "--json"}, {"--json"}, {}, true},
      {"words before the option stay words", {"a", "--run", "p", "b", "--", "c"}, {"a", "c"}, {"b"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parseFlags(c.args, withProgram);
    ASSERT_TRUE(parsed) << parsed.error().text();
    EXPECT_EQ(parsed->words, c.words);
    EXPECT_EQ(parsed->argumentsPassedOn("--run"), c.passedOn);
    EXPECT_EQ(parsed->has("--json"), c.json);
  }
  EXPECT_EQ(parseFlags({"--run", "p", "a", "--", "b"}, withProgram)->last("--run"), "p");
  // Without a program option, an option before the "--" is still checked.
  EXPECT_FALSE(parseFlags({"-x", "--", "a"}, withProgram));
}

}  // namespace
}  // namespace docbridge
