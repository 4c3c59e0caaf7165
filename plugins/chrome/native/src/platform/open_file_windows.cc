#include <windows.h>

#include "open_file.h"
#include "win32.h"

namespace docbridge::platform {

Result<File> openFile(const std::string& path, OpenFlags flags) {
  const std::wstring wide = TRY(toWide(path, "open " + path));
  DWORD access = GENERIC_READ;
  if (hasFlag(flags, OpenFlags::readWrite)) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end
    // of the file, so several hosts appending never overwrite each other.
    access |= hasFlag(flags, OpenFlags::append) ? FILE_APPEND_DATA : GENERIC_WRITE;
  }
  const bool truncate = hasFlag(flags, OpenFlags::truncate);
  DWORD disposition = hasFlag(flags, OpenFlags::create) ? (truncate ? CREATE_ALWAYS : OPEN_ALWAYS)
                                                        : (truncate ? TRUNCATE_EXISTING : OPEN_EXISTING);
  SECURITY_ATTRIBUTES notInherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  // FILE_SHARE_DELETE lets another process rename the file while this
  // handle is open: a host that stays open must not keep every later one
  // from rotating the log. Renamed, the handle follows the file.
  // https://learn.microsoft.com/en-us/windows/win32/api/fileapi/nf-fileapi-createfilew
  HANDLE h = ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &notInherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(pathError("open", path, ::GetLastError()));
  File file(asNative(h));
  // A device or a pipe (FILE_TYPE_CHAR, FILE_TYPE_PIPE) may never end.
  // https://learn.microsoft.com/en-us/windows/win32/api/fileapi/nf-fileapi-getfiletype
  if (hasFlag(flags, OpenFlags::regularOnly) && ::GetFileType(h) != FILE_TYPE_DISK) {
    return fail("open " + path + ": not a regular file");
  }
  return file;
}

Status narrowToOwner(NativeHandle) { return {}; }

Result<OpenFileFacts> openFileFacts(NativeHandle handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(asHandle(handle), &info)) {
    return fail("GetFileInformationByHandle: " + windowsErrorText(::GetLastError()));
  }
  return OpenFileFacts{(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                       static_cast<std::uint32_t>(info.nNumberOfLinks)};
}

// CREATE_NEW fails on any name that is there, a link included; with
// FILE_FLAG_OPEN_REPARSE_POINT a reparse point at the last name is opened
// itself, never followed
// (learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilew).
// The facts are checked all the same: a file system or filter may surprise.
Result<File> createPlainFile(const std::string& path, OpenFileFactsQuery facts) {
  const std::wstring wide = TRY(toWide(path, "create " + path));
  SECURITY_ATTRIBUTES notInherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, &notInherited, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(pathError("create", path, ::GetLastError()));
  File file(asNative(h));
  auto found = facts(file.handle());
  if (found && !found->directory && !found->reparsePoint && found->links == 1) return file;
  // Removes what this handle opened (the link itself, not what it names).
  FILE_DISPOSITION_INFO remove{TRUE};
  ::SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof(remove));
  if (!found) return fail(Error::wrap("create " + path + ": ", found.error()));
  return fail("create " + path + ": refused: not a plain file with one name");
}

Result<std::uint64_t> fileSize(NativeHandle handle) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(asHandle(handle), &size)) return fail("GetFileSizeEx: " + windowsErrorText(::GetLastError()));
  return static_cast<std::uint64_t>(size.QuadPart);
}

// The volume's serial number and the file index name one file while it is
// open; the path is opened for its attributes only, shared every way.
// https://learn.microsoft.com/en-us/windows/win32/api/fileapi/ns-fileapi-by_handle_file_information
Result<bool> isFileAtPath(NativeHandle handle, const std::string& path) {
  const std::wstring wide = TRY(toWide(path, "stat " + path));
  BY_HANDLE_FILE_INFORMATION open;
  if (!::GetFileInformationByHandle(asHandle(handle), &open)) {
    return fail("GetFileInformationByHandle: " + windowsErrorText(::GetLastError()));
  }
  HANDLE named = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
    return fail(pathError("stat", path, err));
  }
  BY_HANDLE_FILE_INFORMATION there;
  const BOOL read = ::GetFileInformationByHandle(named, &there);
  const DWORD err = ::GetLastError();
  ::CloseHandle(named);
  if (!read) return fail(pathError("stat", path, err));
  return open.dwVolumeSerialNumber == there.dwVolumeSerialNumber && open.nFileIndexHigh == there.nFileIndexHigh &&
         open.nFileIndexLow == there.nFileIndexLow;
}

}  // namespace docbridge::platform
