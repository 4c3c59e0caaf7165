#include "result_within.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace docbridge {
namespace {

using namespace std::chrono_literals;

TEST(ResultWithinTest, TheResultOfMoveOnlyWorkThatEndsInTime) {
  auto owned = std::make_unique<std::string>("done");
  auto result = resultWithin<std::string>(10s, [owned = std::move(owned)] { return *owned; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->value_or("nothing"), "done");
}

TEST(ResultWithinTest, WorkThatOutlivesTheWaitGoesOnToItsEnd) {
  std::promise<void> release;
  auto ended = std::make_shared<std::promise<void>>();
  auto endedSeen = ended->get_future();
  auto result = resultWithin<int>(50ms, [go = release.get_future(), ended]() mutable {
    go.wait();
    ended->set_value();
    return 1;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->has_value());
  release.set_value();
  EXPECT_EQ(endedSeen.wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace docbridge
