#include "errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace docbridge {
namespace {

TEST(ErrorTest, WrapTakesTheCauseTextAndKeepsTheCause) {
  Error root = Error::make("EOF");
  Error wrapped = Error::wrap("failed to read json (already read 0 bytes): ", root);
  Error outer = Error::wrap("outer: ", wrapped);

  EXPECT_EQ(outer.text(), "outer: failed to read json (already read 0 bytes): EOF");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_TRUE(outer.cause()->sameAs(wrapped));
  EXPECT_TRUE(isError(outer, root));
  EXPECT_TRUE(isError(outer, wrapped));
  EXPECT_TRUE(isError(root, root));
}

TEST(ErrorTest, IdentityNotTextDecides) {
  Error distinguished = Error::make("EOF");
  Error lookalike = Error::make("EOF");
  // Text copied without wrapping ("%v") does not carry the cause along.
  Error textOnly = Error::make("failed: " + distinguished.text());

  EXPECT_FALSE(isError(lookalike, distinguished));
  EXPECT_FALSE(isError(Error::wrap("x: ", lookalike), distinguished));
  EXPECT_FALSE(isError(textOnly, distinguished));
  EXPECT_EQ(textOnly.cause(), nullptr);

  Error copy = distinguished;
  EXPECT_TRUE(isError(copy, distinguished));
}

// Steps that TRY goes through; each notes that it ran.
struct TrySteps {
  Error failure = Error::make("step failed");
  std::vector<std::string> ran;

  Status check(bool ok) {
    ran.push_back("check");
    if (!ok) return fail(failure);
    return {};
  }
  Result<std::unique_ptr<int>> make(bool ok) {
    ran.push_back("make");
    if (!ok) return fail(failure);
    return std::make_unique<int>(7);
  }
  Result<int> twice(bool checkOk, bool makeOk) {
    TRY(check(checkOk));
    std::unique_ptr<int> value = TRY(make(makeOk));
    ran.push_back("after");
    return *value * 2;
  }
  Status inStatus(bool makeOk) {
    const int value = *TRY(make(makeOk));
    ran.push_back("after " + std::to_string(value));
    return {};
  }
};

TEST(TryTest, GivesTheValueOrReturnsTheSameErrorAtOnce) {
  struct Case {
    bool checkOk, makeOk;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {true, true, {"check", "make", "after"}},
      {false, true, {"check"}},
      {true, false, {"check", "make"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.checkOk << c.makeOk);
    TrySteps steps;
    auto result = steps.twice(c.checkOk, c.makeOk);
    EXPECT_EQ(steps.ran, c.ran);
    if (c.checkOk && c.makeOk) {
      EXPECT_EQ(result.value_or(0), 14);
    } else {
      ASSERT_FALSE(result.has_value());
      // The error itself, not a copy of its text: isError still finds it.
      EXPECT_TRUE(result.error().sameAs(steps.failure));
    }
  }
}

TEST(TryTest, WorksInAFunctionReturningStatus) {
  TrySteps good;
  EXPECT_TRUE(good.inStatus(true).has_value());
  EXPECT_EQ(good.ran, (std::vector<std::string>{"make", "after 7"}));

  TrySteps bad;
  auto status = bad.inStatus(false);
  ASSERT_FALSE(status.has_value());
  EXPECT_TRUE(isError(status.error(), bad.failure));
  EXPECT_EQ(bad.ran, std::vector<std::string>{"make"});
}

}  // namespace
}  // namespace docbridge
