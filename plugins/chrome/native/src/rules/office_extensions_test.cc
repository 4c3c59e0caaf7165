// The host's table of Office extensions is generated from the data file the
// extension's table comes from too: the table and the file agree row for
// row, and validation opens each extension in its application.
#include "office_extensions.h"

#include <gtest/gtest.h>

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

TEST(OfficeExtensions, EachOpensInItsApplicationOnlyInItsOwnCase) {
  for (const OfficeExtension& row : officeExtensions) {
    const std::string extension(row.extension);
    SCOPED_TRACE(extension);
    const auto valid = validateMsLink("ms-word:ofe|u|file:///C:/a." + extension);
    ASSERT_TRUE(valid.has_value()) << valid.error().text();
    EXPECT_EQ(valid->officeApplication, row.application);
    std::string upper = extension;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_FALSE(validateMsLink("ms-word:ofe|u|file:///C:/a." + upper).has_value());
  }
}

}  // namespace
}  // namespace docbridge
