// The plain forms the host accepts, read by Windows' own conversion of a file
// URL to a path (PathCreateFromUrlW, shlwapi): it must lead to the very path,
// and so the very server, the host decided on. Under Wine this is Wine's
// reading of the same documented rule.
//
// One difference is known and allowed for: an escape of a byte outside ASCII
// ("%C3%BC") is decoded by Windows in the system's ANSI code page, which
// varies from machine to machine (Wine takes each byte for one character),
// and by the host as UTF-8, as browsers write such names. There the path
// only has to keep its form, and a server the host reads outside ASCII has to
// be one Windows reads outside ASCII too: such a server always needs the
// user's consent, whatever its spelling.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "file_location.h"
#include "win32.h"

namespace docbridge {

std::vector<std::string> acceptedFileUrlSpellings();  // file_location_test.cc

namespace {

// Whether the URL holds an escape of a byte outside ASCII.
bool escapesBeyondAscii(std::string_view url) {
  for (std::size_t at = url.find('%'); at != std::string_view::npos && at + 1 < url.size(); at = url.find('%', at + 1)) {
    if (url[at + 1] >= '8') return true;
  }
  return false;
}

// The server of a path \\SERVER\..., or nothing for a drive path.
std::wstring serverOf(std::wstring_view path) {
  if (!path.starts_with(L"\\\\")) return {};
  path.remove_prefix(2);
  return std::wstring(path.substr(0, path.find(L'\\')));
}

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
    if (!escapesBeyondAscii(fileUrl)) {
      EXPECT_EQ(*windowsPath, location->windowsPath);
      continue;
    }
    const std::wstring server = serverOf(path);
    EXPECT_EQ(server.empty(), location->form == FileLocation::Form::drive) << *windowsPath;
    if (location->serverKind == ServerKind::unicodeName) {
      EXPECT_TRUE(std::ranges::any_of(server, [](wchar_t c) { return c >= 0x80; })) << *windowsPath;
    } else if (location->form == FileLocation::Form::share) {
      const Result<std::string> ascii = platform::fromWide(server);
      ASSERT_TRUE(ascii.has_value());
      EXPECT_EQ(asciiLowered(*ascii), location->server);
    }
  }
}

}  // namespace
}  // namespace docbridge
