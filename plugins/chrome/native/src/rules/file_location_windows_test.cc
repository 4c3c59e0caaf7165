// The plain forms the host accepts, read by Windows' own conversion of a file
// URL to a path (PathCreateFromUrlW, shlwapi): it must lead to the very path,
// and so the very server, the host decided on. Under Wine this is Wine's
// reading of the same documented rule.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_location.h"
#include "win32.h"

namespace docbridge {

std::vector<std::string> acceptedFileUrlSpellings();  // file_location_test.cc

namespace {

TEST(ReadFileUrlOnWindows, EveryAcceptedSpellingLeadsWherePathCreateFromUrlLeads) {
  for (const std::string& fileUrl : acceptedFileUrlSpellings()) {
    SCOPED_TRACE(fileUrl);
    const Result<FileLocation> location = readFileUrl(fileUrl);
    ASSERT_TRUE(location.has_value());
    const Result<std::wstring> url = platform::toWide(fileUrl);
    ASSERT_TRUE(url.has_value());
    std::wstring path(2048, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    ASSERT_EQ(PathCreateFromUrlW(url->c_str(), path.data(), &size, 0), S_OK);
    path.resize(size);
    const Result<std::string> windowsPath = platform::fromWide(path);
    ASSERT_TRUE(windowsPath.has_value());
    EXPECT_EQ(*windowsPath, location->windowsPath);
  }
}

}  // namespace
}  // namespace docbridge
