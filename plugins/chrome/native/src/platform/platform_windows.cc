// Win32 only, through the wide-character APIs. The standard handles are used
// with ReadFile/WriteFile directly, never through the C runtime's text-mode
// streams, so no CR/LF translation and no end-of-file character apply.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "ascii.h"
#include "platform.h"
#include "win32.h"

namespace docbridge::platform {
namespace {


Error pathError(const char* op, const std::string& path, DWORD err) {
  return Error::make(std::string(op) + " " + path + ": " + windowsErrorText(err));
}

}  // namespace

void File::close() {
  if (isOpen()) ::CloseHandle(asHandle(release()));
}

NativeHandle standardInput() { return asNative(::GetStdHandle(STD_INPUT_HANDLE)); }
NativeHandle standardOutput() { return asNative(::GetStdHandle(STD_OUTPUT_HANDLE)); }
NativeHandle standardError() { return asNative(::GetStdHandle(STD_ERROR_HANDLE)); }

Result<std::size_t> readSome(NativeHandle handle, std::span<char> dst) {
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(dst.size(), 1U << 30));
  DWORD got = 0;
  if (::ReadFile(asHandle(handle), dst.data(), want, &got, nullptr)) return got;
  DWORD err = ::GetLastError();
  // The writing side closed the pipe: that is how the browser ends our input.
  if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;
  return fail("read: " + windowsErrorText(err));
}

// An anonymous pipe cannot be waited on with a time limit, but PeekNamedPipe
// tells how much is waiting without blocking, and fails with
// ERROR_BROKEN_PIPE once the writing side is gone and nothing is left
// (https://learn.microsoft.com/windows/win32/api/namedpipeapi/nf-namedpipeapi-peeknamedpipe):
// asked every few milliseconds, so that ReadFile never blocks here.
Result<std::optional<std::string>> readToEndWithin(NativeHandle handle, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  char buffer[4096];
  for (;;) {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(asHandle(handle), nullptr, 0, nullptr, &waiting, nullptr)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return std::optional<std::string>(std::move(text));
      return fail("read: " + windowsErrorText(err));
    }
    if (waiting > 0) {
      const std::size_t got = TRY(readSome(handle, std::span<char>(buffer, std::min<std::size_t>(waiting, sizeof buffer))));
      if (got == 0) return std::optional<std::string>(std::move(text));
      text.append(buffer, got);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::optional<std::string>{};
    ::Sleep(5);
  }
}

Status writeAll(NativeHandle handle, std::span<const char> src) {
  while (!src.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(src.size(), 1U << 30));
    DWORD written = 0;
    if (!::WriteFile(asHandle(handle), src.data(), chunk, &written, nullptr)) {
      return fail("write: " + windowsErrorText(::GetLastError()));
    }
    if (written == 0) return fail("write: no progress");
    src = src.subspan(written);
  }
  return {};
}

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

Result<std::string> temporaryFolder() {
  std::wstring buffer(MAX_PATH + 2, L'\0');
  DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return fail("GetTempPathW: " + windowsErrorText(::GetLastError()));
  buffer.resize(n);
  return fromWide(buffer);
}

Result<PathState> probePath(const std::string& path) {
  const std::wstring wide = TRY(toWide(path, "stat " + path));
  if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return PathState::exists;
  DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_BAD_NETPATH) {
    return PathState::notFound;
  }
  return fail(pathError("stat", path, err));
}

Status makeDirectory(const std::string& path) {
  const std::wstring wide = TRY(toWide(path, "mkdir " + path));
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return {};
  const DWORD err = ::GetLastError();
  if (err == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  }
  return fail(pathError("mkdir", path, err));
}

bool isExistingFile(const std::string& path) {
  auto wide = toWide(path);
  if (!wide) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// https://learn.microsoft.com/en-us/windows/win32/api/sysinfoapi/nf-sysinfoapi-getsystemdirectoryw:
// the length without the terminator, or the size needed with it.
Result<std::string> systemDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const UINT n = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return fail("GetSystemDirectoryW: " + windowsErrorText(::GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return fromWide(buffer);
    }
    buffer.resize(n);
  }
}

bool sameFilePath(const std::string& a, const std::string& b) {
  const auto full = [](const std::string& path) -> std::optional<std::wstring> {
    auto wide = toWide(path);
    if (!wide) return std::nullopt;
    DWORD n = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::nullopt;
    std::wstring buffer(n, L'\0');
    n = ::GetFullPathNameW(wide->c_str(), n, buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return std::nullopt;
    buffer.resize(n);
    return buffer;
  };
  const auto fullA = full(a);
  const auto fullB = full(b);
  if (!fullA || !fullB) return a == b;
  return ::CompareStringOrdinal(fullA->c_str(), static_cast<int>(fullA->size()), fullB->c_str(),
                                static_cast<int>(fullB->size()), TRUE) == CSTR_EQUAL;
}

Status replaceFile(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = TRY(toWide(from, "rename " + from));
  const std::wstring wideTo = TRY(toWide(to, "rename " + from));
  if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return fail(pathError("rename", from, ::GetLastError()));
}

Result<bool> removeFile(const std::string& path) {
  auto wide = toWide(path);
  if (!wide) return fail(Error::wrap("remove " + path + ": ", wide.error()));
  if (::DeleteFileW(wide->c_str())) return true;
  const DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
  return fail(pathError("remove", path, err));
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

FilePathLock::~FilePathLock() {
  if (handle_ == invalidHandle) return;
  ::ReleaseMutex(asHandle(handle_));
  ::CloseHandle(asHandle(handle_));
}

// A mutex in the session's own namespace ("Local\"), where other users'
// sessions cannot create or hold it; its name stands for the full path,
// upper-cased as Windows compares file names, hashed to fit the name's
// limit of MAX_PATH characters.
// https://learn.microsoft.com/windows/desktop/TermServ/kernel-object-namespaces
// https://learn.microsoft.com/windows/win32/sync/object-names
Result<FilePathLock> lockFilePath(const std::string& path, std::chrono::milliseconds wait) {
  const std::wstring wide = TRY(toWide(path, "lock " + path));
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  n = n == 0 ? 0 : ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return fail(pathError("lock", path, ::GetLastError()));
  full.resize(n);
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(), static_cast<int>(full.size()), full.data(),
                      static_cast<int>(full.size()), nullptr, nullptr, 0) == 0) {
    return fail(pathError("lock", path, ::GetLastError()));
  }
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (wchar_t c : full) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 0x100000001b3ULL;
  }
  std::wstring name = L"Local\\docbridge-file-lock-";
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(asciiLower(hexDigits[(hash >> shift) & 0xF]));

  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return fail(pathError("lock", path, ::GetLastError()));
  const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
  // An abandoned mutex (its holder died) is ours now all the same.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return FilePathLock(asNative(mutex));
  const DWORD err = waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : ::GetLastError();
  ::CloseHandle(mutex);
  return fail(pathError("lock", path, err));
}

std::optional<std::string> environmentVariable(const char* name) {
  auto wideName = toWide(name);
  if (!wideName) return std::nullopt;
  auto value = wideEnvironmentVariable(wideName->c_str());
  if (!value) return std::nullopt;
  auto utf8 = fromWide(*value);
  if (!utf8) return std::nullopt;
  return *utf8;
}

std::uint32_t currentProcessId() { return ::GetCurrentProcessId(); }

LocalTime localTimeNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void prepareProcess() {
  // Keep a crash from stopping on an error dialog nobody can see.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

void exitProcess(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace docbridge::platform
