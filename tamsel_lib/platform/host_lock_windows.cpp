// Run-folder locks on Windows: LockFileEx on an owner-only file, which the system lets go when
// the process ends, so a killed run never leaves an adapter locked.
#include "tamsel_lib/platform/host_lock.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/host_windows_security.h"
#include "tamsel_lib/platform/host_windows_text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Not a link (reparse point), of this user or the administrators, nobody else may write it.
bool Trusted(HANDLE h, bool wantFolder) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
  if (((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != wantFolder) return false;
  return HostWinHandleOwnedHere(h, false) && !HostWinOthersMayWrite(h);
}

}  // namespace

std::string HostRunDirectory() {
  std::string value;
  if (Host().GetEnvironment("VELMAR_RUN_DIR", value) && HostIsAbsolutePath(value)) return value;
  return "C:\\ProgramData\\Korvane\\run";
}

HostLockResult HostRunLock::Acquire(const char* name, uint32_t waitMs) {
  Release();
  Errno = 0;
  const std::string folder = HostRunDirectory();
  Path = folder + "\\" + name;
  if (!HostMakePrivateFolders(folder)) {
    Errno = errno;
    return HostLockResult::Failed;
  }
  HANDLE dir = CreateFileW(HostWide(folder).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (dir == INVALID_HANDLE_VALUE) {
    Errno = HostErrnoOf(GetLastError());
    return HostLockResult::Failed;
  }
  const bool folderTrusted = Trusted(dir, true);
  CloseHandle(dir);
  if (!folderTrusted) {
    Errno = EPERM;
    return HostLockResult::Untrusted;
  }
  HostWinOwnerOnlySecurity security;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  if (security.Make()) attributes.lpSecurityDescriptor = security.Descriptor();
  HANDLE h = CreateFileW(HostWide(Path).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, kShareAll, &attributes,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Errno = HostErrnoOf(GetLastError());
    return HostLockResult::Failed;
  }
  if (!Trusted(h, false)) {
    Errno = EPERM;
    CloseHandle(h);
    return HostLockResult::Untrusted;
  }
  const ULONGLONG end = GetTickCount64() + waitMs;
  for (;;) {
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) break;
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      Errno = HostErrnoOf(error);
      CloseHandle(h);
      return HostLockResult::Failed;
    }
    if (GetTickCount64() >= end) {
      CloseHandle(h);
      return HostLockResult::Busy;
    }
    Sleep(20);
  }
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY | _O_NOINHERIT);
  if (fd_ < 0) {
    Errno = EMFILE;
    CloseHandle(h);
    return HostLockResult::Failed;
  }
  return HostLockResult::Acquired;
}

void HostRunLock::Release() {
  if (fd_ < 0) return;
  _close(fd_);  // closing the handle lets the lock go
  fd_ = -1;
}
