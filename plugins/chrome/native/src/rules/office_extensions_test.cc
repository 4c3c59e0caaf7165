// The host's table of Office extensions is generated from the data file the
// extension's table comes from too: the table and the file agree row for
// row, and validation opens each extension in its application.
#include "office_extensions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "link_validation.h"

namespace docbridge {
namespace {

TEST(OfficeExtensions, TheTableIsTheDataFileRowForRow) {
  std::ifstream file(DOCBRIDGE_OFFICE_EXTENSIONS_JSON);
  ASSERT_TRUE(file) << DOCBRIDGE_OFFICE_EXTENSIONS_JSON;
  const nlohmann::json data = nlohmann::json::parse(file);
  std::vector<std::pair<std::string, std::string>> fromFile;
  for (const auto& group : data.at("applications")) {
    for (const auto& extension : group.at("extensions")) {
      fromFile.emplace_back(extension.get<std::string>(), group.at("application").get<std::string>());
    }
  }
  std::vector<std::pair<std::string, std::string>> fromTable;
  const char* names[] = {"word", "excel", "powerpoint"};
  for (const OfficeExtension& row : officeExtensions) {
    fromTable.emplace_back(std::string(row.extension), names[static_cast<int>(row.application)]);
  }
  EXPECT_EQ(fromTable, fromFile);
}

TEST(OfficeExtensions, EachOpensInItsApplicationInAnyLetterCase) {
  for (const OfficeExtension& row : officeExtensions) {
    const std::string extension(row.extension);
    // All capitals, and every other letter a capital.
    std::string upper = extension;
    std::string mixed = extension;
    for (std::size_t i = 0; i < extension.size(); ++i) {
      upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(extension[i])));
      if (i % 2 == 0) mixed[i] = upper[i];
    }
    for (const std::string& spelling : {extension, upper, mixed}) {
      SCOPED_TRACE(spelling);
      const auto valid = validateMsLink("ms-word:ofe|u|file:///C:/a." + spelling);
      ASSERT_TRUE(valid.has_value()) << valid.error().text();
      EXPECT_EQ(valid->officeApplication, row.application);
      EXPECT_EQ(valid->fileUrl, "file:///C:/a." + spelling);
    }
  }
}

}  // namespace
}  // namespace docbridge
