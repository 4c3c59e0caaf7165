#include "logger.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_streams.h"
#include "support/fixed_clock.h"

namespace docbridge {
namespace {

using test_support::StringSink;

using test_support::fixedTime;

TEST(LogLineTest, Format) {
  const std::vector<std::tuple<platform::LocalTime, std::string, std::string>> cases = {
      {{2020, 3, 5, 14, 7, 9}, "Received test message", "[5120]2020/03/05 14:07:09 Received test message\n"},
      {{2021, 12, 31, 0, 0, 0}, "ends in a line feed\n", "[5120]2021/12/31 00:00:00 ends in a line feed\n"},
      {{2021, 1, 2, 23, 59, 59}, "two\n\n", "[5120]2021/01/02 23:59:59 two\n\n"},
      {{2021, 1, 2, 3, 4, 5}, "", "[5120]2021/01/02 03:04:05 \n"},
      {{2021, 1, 2, 3, 4, 5}, "a\nb", "[5120]2021/01/02 03:04:05 a\nb\n"},
  };
  for (const auto& [when, message, line] : cases) EXPECT_EQ(formatLogLine("[5120]", when, message), line);
}

// Only the first line of an entry is stamped; a reader takes every other
// line as the continuation of the one before.
TEST(LogLineTest, OnlyAStampedLineBeginsAnEntry) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"[5120]2020/03/05 14:07:09 Received test message", 26},
      {"[1]2021/12/31 00:00:00 ", 23},
      {"Terminating...", 0},
      {"Logging will only be done to stderr", 0},
      {"", 0},
      {"[]2020/03/05 14:07:09 no process id", 0},
      {"[51x]2020/03/05 14:07:09 not a number", 0},
      {"[5120]2020-03-05 14:07:09 another date", 0},
      {"[5120]2020/03/05 14:07:09", 0},
      {"[5120]2020/03/05 14.07.09 another time", 0},
      {" [5120]2020/03/05 14:07:09 indented", 0},
  };
  for (const auto& [line, head] : cases) EXPECT_EQ(logEntryHeadLength(line), head) << line;
  EXPECT_EQ(logEntryHeadLength(formatLogLine("[5120]", {2020, 3, 5, 14, 7, 9}, "x")), 26U);
}

TEST(LoggerTest, PlainJoinsBySpacesAndEndsTheLine) {
  StringSink err;
  Logger logger(err, "[7]", fixedTime);
  logger.println({"Failed to validate url:", "url must not be empty"});
  logger.println({"a", "", "b"});
  EXPECT_EQ(err.data,
            "[7]2020/03/05 14:07:09 Failed to validate url: url must not be empty\n"
            "[7]2020/03/05 14:07:09 a  b\n");
}

TEST(LoggerTest, FanOutWritesStandardErrorThenTheFileEvenWhenStandardErrorFails) {
  StringSink err;
  auto file = std::make_unique<StringSink>();
  StringSink* fileView = file.get();
  Logger logger(err, "[7]", fixedTime);
  logger.log("before the file");
  logger.attachFile(std::move(file));
  logger.log("both");
  err.failing = "write: bad file descriptor";
  logger.log("file only");

  EXPECT_EQ(err.data, "[7]2020/03/05 14:07:09 before the file\n[7]2020/03/05 14:07:09 both\n");
  EXPECT_EQ(fileView->data, "[7]2020/03/05 14:07:09 both\n[7]2020/03/05 14:07:09 file only\n");
  // One write per destination per line: lines of several hosts never mix.
  EXPECT_EQ(fileView->writes, 2);
  EXPECT_EQ(err.writes, 3);
}

}  // namespace
}  // namespace docbridge
