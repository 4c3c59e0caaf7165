// Where the programs an open-link request starts are found. The launcher and
// the install diagnosis ask these same functions, so a diagnosis never
// disagrees with what a link would do.
//
// On Windows neither is looked up on PATH: PowerShell's Start-Process runs
// its command discovery (PATH with PATHEXT, scripts too) on a bare name
// before the shell asks App Paths, so a winword.cmd or powershell.exe dropped
// into a writable PATH folder would run instead. On Linux, the test and demo
// platform, both stay names found on PATH.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "office_application.h"
#include "registry.h"

namespace docbridge {

// The full path of the PowerShell the launcher starts: on Windows
// <system folder>\WindowsPowerShell\v1.0\powershell.exe, which must exist;
// elsewhere "powershell" on PATH.
Result<std::string> findPowerShell();

// What Start-Process is asked to start for `application`: on Windows the full
// path its App Paths registration names (appPathsProgram); elsewhere its bare
// executable name ("winword").
Result<std::string> findOfficeProgram(OfficeApplication application);

// Where the shell registers a program by file name: the key's default value
// is the program's full path.
// https://learn.microsoft.com/windows/win32/shell/app-registration
inline constexpr std::string_view appPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

struct AppPathsPlace {
  platform::RegistryRoot root;
  platform::RegistryView view;
};
// HKCU before HKLM, as the shell looks; each in the 64-bit view, then the
// 32-bit one (KEY_WOW64_64KEY, KEY_WOW64_32KEY), where 32-bit Office may
// register alone: https://learn.microsoft.com/windows/win32/winprog64/registry-redirector,
// https://learn.microsoft.com/windows/win32/winprog64/accessing-an-alternate-registry-view
inline constexpr std::array<AppPathsPlace, 4> appPathsOrder = {{
    {platform::RegistryRoot::currentUser, platform::RegistryView::bits64},
    {platform::RegistryRoot::currentUser, platform::RegistryView::bits32},
    {platform::RegistryRoot::localMachine, platform::RegistryView::bits64},
    {platform::RegistryRoot::localMachine, platform::RegistryView::bits32},
}};

// The default value of an App Paths key in one place: nothing when the key or
// the value is missing (REG_EXPAND_SZ already expanded).
using AppPathsReader = std::function<Result<std::optional<platform::RegistryValue>>(
    platform::RegistryRoot root, const std::string& key, platform::RegistryView view)>;

// The rule of findOfficeProgram on Windows, with the registry and the file
// system passed in. The first place in appPathsOrder that has a default value
// decides: the value, without surrounding double quotes, must name an
// existing file by an absolute path. e.g. "winword" -> C:\...\WINWORD.EXE, or
// "winword is not installed: no App Paths registration".
Result<std::string> appPathsProgram(std::string_view executable, const AppPathsReader& read,
                                    const std::function<bool(const std::string&)>& isExistingFile);

}  // namespace docbridge
