#include "shell.h"

#include "win32.h"
#include "win32_shell.h"

namespace docbridge::platform {
namespace {

std::string hresultText(HRESULT result) { return windowsErrorText(static_cast<unsigned long>(result)); }

// COM for one call on this thread, in the single-threaded apartment some
// shell extensions need, as ShellExecuteEx's documentation asks
// (https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexw);
// SHOpenFolderAndSelectItems fails without it
// (https://learn.microsoft.com/windows/win32/api/shlobj_core/nf-shlobj_core-shopenfolderandselectitems).
class ComForOneCall {
 public:
  ComForOneCall() : started_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComForOneCall() {
    if (SUCCEEDED(started_)) ::CoUninitialize();
  }
  ComForOneCall(const ComForOneCall&) = delete;
  ComForOneCall& operator=(const ComForOneCall&) = delete;
  HRESULT started() const { return started_; }

 private:
  HRESULT started_;
};

// The "open" verb of the class Folder, whatever the path names: a folder is
// browsed, and a file (even a program) is never run, for the verb is the
// folder class's, not the file type's (and a folder's path, from a URL that
// ends in "/", ends in a backslash, which names no file). SEE_MASK_NOASYNC:
// the call is made in a process that ends soon after; SEE_MASK_FLAG_NO_UI:
// the host, not a message box, tells the user what failed
// (https://learn.microsoft.com/windows/win32/api/shellapi/ns-shellapi-shellexecuteinfow).
Status openFolder(const std::wstring& path, const Win32ShellCalls& calls) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = path.c_str();
  info.lpClass = L"Folder";
  info.nShow = SW_SHOWNORMAL;
  if (!calls.shellExecuteEx(&info)) return fail("ShellExecuteExW: " + windowsErrorText(::GetLastError()));
  return {};
}

// SHParseDisplayName makes the item's ID list, the preferred way from a
// string
// (https://learn.microsoft.com/windows/win32/api/shlobj_core/nf-shlobj_core-shparsedisplayname);
// with no child items, SHOpenFolderAndSelectItems opens the item's parent
// folder with the item selected. The list is the COM allocator's
// (https://learn.microsoft.com/windows/win32/api/shlobj_core/nf-shlobj_core-ilfree).
Status showInFolder(const std::wstring& path, const Win32ShellCalls& calls) {
  PIDLIST_ABSOLUTE item = nullptr;
  const HRESULT parsed = calls.parseDisplayName(path.c_str(), nullptr, &item, 0, nullptr);
  if (FAILED(parsed)) return fail("SHParseDisplayName: " + hresultText(parsed));
  const HRESULT shown = calls.openFolderAndSelectItems(item, 0, nullptr, 0);
  ::CoTaskMemFree(item);
  if (FAILED(shown)) return fail("SHOpenFolderAndSelectItems: " + hresultText(shown));
  return {};
}

}  // namespace

Status callShellThrough(const ShellRequest& request, const Win32ShellCalls& calls) {
  const std::wstring path = TRY(toWide(request.path, "path " + request.path));
  const ComForOneCall com;
  if (FAILED(com.started())) return fail("cannot start COM: " + hresultText(com.started()));
  if (request.action == ShellAction::openFolder) return openFolder(path, calls);
  return showInFolder(path, calls);
}

Status callShell(const ShellRequest& request) { return callShellThrough(request, Win32ShellCalls{}); }

std::string shellCallText(const ShellRequest& request) {
  if (request.action == ShellAction::openFolder) {
    return "ShellExecuteExW verb \"open\" class \"Folder\" file \"" + request.path + "\"";
  }
  return "SHOpenFolderAndSelectItems of SHParseDisplayName \"" + request.path + "\"";
}

}  // namespace docbridge::platform
