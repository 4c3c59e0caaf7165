#include "errors.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace docbridge
