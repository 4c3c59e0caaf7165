// The Win32 calls behind callShell (shell_windows.cc), passed in, so that a
// test under Wine sees each call made and its arguments without a shell
// window opening. Windows only.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "errors.h"
#include "shell_request.h"

namespace docbridge::platform {

struct Win32ShellCalls {
  decltype(&::ShellExecuteExW) shellExecuteEx = ::ShellExecuteExW;
  decltype(&::SHParseDisplayName) parseDisplayName = ::SHParseDisplayName;
  decltype(&::SHOpenFolderAndSelectItems) openFolderAndSelectItems = ::SHOpenFolderAndSelectItems;
};

// callShell with these calls in place of the system's.
Status callShellThrough(const ShellRequest& request, const Win32ShellCalls& calls);

}  // namespace docbridge::platform
