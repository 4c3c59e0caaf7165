#include "log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge {
namespace {

struct Case {
  std::string text;
  std::string logged;
};

void expectLogged(const std::vector<Case>& cases) {
  for (const auto& [text, logged] : cases) {
    SCOPED_TRACE("text: " + text.substr(0, 80) + " (" + std::to_string(text.size()) + " bytes)");
    EXPECT_EQ(loggedValue(text), logged);
  }
}

TEST(LoggedValue, EscapesOnlyControlsLineBreaksAndWhatReordersText) {
  expectLogged({
      {"", ""},
      {"ms-word:ofe|u|file:///C:/a.docx", "ms-word:ofe|u|file:///C:/a.docx"},
      {"C:\\dir\\x41\\n\\u2028", "C:\\dir\\x41\\n\\u2028"},  // backslashes are not doubled
      {"R\xC3\xA9sum\xC3\xA9 \xE2\x80\x98\xE6\x96\x87\xF0\x9F\x93\x84",
       "R\xC3\xA9sum\xC3\xA9 \xE2\x80\x98\xE6\x96\x87\xF0\x9F\x93\x84"},
      {"a\nfake log line", "a\\nfake log line"},
      {"\r\n\t", "\\r\\n\\t"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x1B[31m\x07\x1F\x7F", "\\x01\\x1B[31m\\x07\\x1F\\x7F"},
      {" ~", " ~"},
      {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d", "a\\u0085b\\u2028c\\u2029d"},
      // All of C1: U+009B is the one-character CSI of some terminals.
      {"\xC2\x80" "a\xC2\x84\xC2\x86\xC2\x9B[31m\xC2\x9F", "\\u0080a\\u0084\\u0086\\u009B[31m\\u009F"},
      // The bidirectional controls: embeddings and overrides, their end, the
      // isolates and their end.
      {"a\xE2\x80\xAA" "b\xE2\x80\xAB" "c\xE2\x80\xAC" "d\xE2\x80\xAD" "e\xE2\x80\xAE" "f",
       "a\\u202Ab\\u202Bc\\u202Cd\\u202De\\u202Ef"},
      {"\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", "\\u2066a\\u2067b\\u2068c\\u2069"},
      // A link that would show as ".../report-exe.docx".
      {"ms-word:ofe|u|file:///C:/report-\xE2\x80\xAE" "xcod.exe", "ms-word:ofe|u|file:///C:/report-\\u202Excod.exe"},
      // LRM, RLM and ALM reorder what is around them (after an RLM, "1 - 2"
      // shows as "2 - 1").
      {"\xE2\x80\x8E" "1 - 2\xE2\x80\x8F" "1 - 2\xD8\x9C" "1 - 2", "\\u200E1 - 2\\u200F1 - 2\\u061C1 - 2"},
      // Their neighbours are ordinary characters, and so is U+1202E.
      {"\xC2\xA0\xC2\xBF\xE2\x80\xA7\xE2\x80\xAF\xC5\x85", "\xC2\xA0\xC2\xBF\xE2\x80\xA7\xE2\x80\xAF\xC5\x85"},
      {"\xE2\x80\x8D\xE2\x80\x90\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B\xD8\x9D\xF0\x92\x80\xAE",
       "\xE2\x80\x8D\xE2\x80\x90\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B\xD8\x9D\xF0\x92\x80\xAE"},
  });
}

TEST(LoggedValue, BytesThatAreNotUtf8AreWrittenAsByteEscapes) {
  expectLogged({
      {"\xFF\xFE\x80", "\\xFF\\xFE\\x80"},
      // A stray byte before a separator does not swallow it.
      {"\xE2\xE2\x80\xA8", "\\xE2\\u2028"},
      {"\xC2\xC2\x85", "\\xC2\\u0085"},
      {"\x80\xE2\x80\xA9\x80", "\\x80\\u2029\\x80"},
      // A sequence cut short is escaped byte by byte, and so is the control after it.
      {"\xE2\x80\n", "\\xE2\\x80\\n"},
      {"\xE2\x80", "\\xE2\\x80"},
      // Overlong forms of C1, U+2028, U+202E and U+061C are not those characters
      // (nor UTF-8).
      {"\xC1\x85\xC1\x9B", "\\xC1\\x85\\xC1\\x9B"},
      {"\xE0\x82\x85\xF0\x82\x80\xA8", "\\xE0\\x82\\x85\\xF0\\x82\\x80\\xA8"},
      {"\xF0\x82\x80\xAE\xE0\x98\x9C", "\\xF0\\x82\\x80\\xAE\\xE0\\x98\\x9C"},
      // An encoded surrogate is not well formed either.
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
  });
}

// doctor prints what it read from outside through the same escaping, whole.
TEST(EscapedText, IsLoggedValueWithoutTheCutAndChangesNothingTwice) {
  const std::vector<std::string> texts = {
      "plain", "\x1B]0;title\x07", "\xC2\x9B" "2J", "\xFF\xC0\xAF", "a\xE2\x80\xA8" "b", std::string(3000, 'x') + "\n",
      "a\xE2\x80\xAE" "b\xE2\x81\xA6" "c\xD8\x9C",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const std::string once = escapedText(text);
    if (text.size() <= loggedValueLimit) {
      EXPECT_EQ(once, loggedValue(text));
    }
    EXPECT_EQ(escapedText(once), once);
    EXPECT_EQ(once.find('\x1B'), std::string::npos);
  }
  EXPECT_EQ(escapedText(std::string(3000, 'x') + "\n"), std::string(3000, 'x') + "\\n");
}

TEST(LoggedValue, LongValuesAreCutAtACharacterBoundary) {
  const std::size_t limit = loggedValueLimit;
  const std::string fits(limit, 'a');
  const std::string two = "\xC3\xA9";
  const std::string three = "\xE6\x96\x87";
  const std::string four = "\xF0\x9F\x93\x84";
  expectLogged({
      {fits, fits},
      {fits + "b", fits + "[...]"},
      {std::string(8 << 20, ':'), std::string(limit, ':') + "[...]"},
      // A character that would cross the limit is left out whole.
      {std::string(limit - 1, 'a') + two, std::string(limit - 1, 'a') + "[...]"},
      {std::string(limit - 2, 'a') + two + "b", std::string(limit - 2, 'a') + two + "[...]"},
      {std::string(limit - 2, 'a') + three, std::string(limit - 2, 'a') + "[...]"},
      {std::string(limit - 3, 'a') + four + "b", std::string(limit - 3, 'a') + "[...]"},
      {std::string(limit - 4, 'a') + four + "b", std::string(limit - 4, 'a') + four + "[...]"},
      // Bytes that are not UTF-8 are cut where the limit falls.
      {std::string(limit - 1, 'a') + "\xE6\x96" + "b", std::string(limit - 1, 'a') + "\\xE6" + "[...]"},
      // The cut is made on the text; escapes then take their room.
      {std::string(limit, '\n') + "b", [&] {
         std::string escaped;
         for (std::size_t i = 0; i < limit; ++i) escaped += "\\n";
         return escaped + "[...]";
       }()},
      {std::string(limit - 3, 'a') + "\xE2\x80\xA8" + "b", std::string(limit - 3, 'a') + "\\u2028[...]"},
      {std::string(limit - 2, 'a') + "\xE2\x80\xA8", std::string(limit - 2, 'a') + "[...]"},
      {std::string(limit - 2, 'a') + "\xD8\x9C" + "b", std::string(limit - 2, 'a') + "\\u061C[...]"},
  });
}

// What doctor shows of a log line is cut as the log cuts it and escaped only
// when printed.
TEST(BoundedText, CutsAsTheLogDoesAndEscapesNothing) {
  const std::size_t limit = loggedValueLimit;
  const std::string newlines(limit, '\n');
  const std::string four = "\xF0\x9F\x93\x84";
  const Case cases[] = {
      {"a\nb\xE2\x80\xAE" "c\xFF", "a\nb\xE2\x80\xAE" "c\xFF"},
      {newlines, newlines},
      {newlines + "b", newlines + "[...]"},
      {std::string(limit - 3, 'a') + four, std::string(limit - 3, 'a') + "[...]"},
      {std::string(limit - 1, 'a') + "\xE6\x96" + "b", std::string(limit - 1, 'a') + "\xE6" + "[...]"},
  };
  for (const auto& [text, bounded] : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(boundedText(text), bounded);
  }
}

}  // namespace
}  // namespace docbridge
