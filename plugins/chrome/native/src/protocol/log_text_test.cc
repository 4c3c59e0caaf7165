#include "log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge {
namespace {

TEST(EscapeControlCharacters, EscapesOnlyControlCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"ms-word:ofe|u|file:///C:/a.docx", "ms-word:ofe|u|file:///C:/a.docx"},
      {"C:\\dir\\x41\\n", "C:\\dir\\x41\\n"},  // backslashes are not doubled
      {"R\xC3\xA9sum\xC3\xA9 \xE2\x80\x98\xE6\x96\x87\xFF", "R\xC3\xA9sum\xC3\xA9 \xE2\x80\x98\xE6\x96\x87\xFF"},
      {"a\nfake log line", "a\\nfake log line"},
      {"\r\n\t", "\\r\\n\\t"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x1B[31m\x1F\x7F", "\\x01\\x1B[31m\\x1F\\x7F"},
      {" ~", " ~"},
  };
  for (const auto& [text, logged] : cases) {
    SCOPED_TRACE("text: " + text);
    EXPECT_EQ(escapeControlCharacters(text), logged);
  }
}

}  // namespace
}  // namespace docbridge
