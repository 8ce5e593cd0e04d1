#include <windows.h>
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/host_windows_security.h"
#include "tamsel_lib/platform/host_windows_text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// This process's user as a SID (kept for the process's life).
PSID CurrentUser() {
  static std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> b;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return b;
    DWORD n = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &n);
    b.resize(n);
    if (n == 0 || !GetTokenInformation(token, TokenUser, b.data(), n, &n)) b.clear();
    CloseHandle(token);
    return b;
  }();
  return buffer.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return sid && IsWellKnownSid(sid, type); }

bool IsAdministration(PSID sid) {
  return IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinLocalSystemSid);
}

int ErrnoNow() { return HostErrnoOf(GetLastError()); }

}  // namespace

HostWinOwnerOnlySecurity::~HostWinOwnerOnlySecurity() {
  if (descriptor_) LocalFree(descriptor_);
}

bool HostWinOwnerOnlySecurity::Make() {
  if (descriptor_) return true;
  PSID user = CurrentUser();
  LPWSTR text = nullptr;
  if (!user || !ConvertSidToStringSidW(user, &text)) return false;
  // Protected (P): nothing is inherited from the folder. Full access for the user and for
  // Administrators, nobody else.
  std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + text + L")(A;;FA;;;BA)";
  LocalFree(text);
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr) !=
         FALSE;
}

bool HostWinApplyOwnerOnly(HANDLE file) {
  HostWinOwnerOnlySecurity security;
  if (!security.Make()) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(security.Descriptor(), &present, &dacl, &defaulted) || !present) return false;
  return SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                         nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

bool HostWinHandleOwnedHere(HANDLE file, bool userOnly) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) !=
      ERROR_SUCCESS)
    return false;
  PSID user = CurrentUser();
  const bool mine = owner && ((user && EqualSid(owner, user)) || (!userOnly && IsAdministration(owner)) ||
                              // An administrator's files are owned by the Administrators group.
                              (userOnly && IsWellKnown(owner, WinBuiltinAdministratorsSid)));
  LocalFree(sd);
  return mine;
}

namespace {

// Walks the allowing entries of a file's DACL; false when the DACL cannot be read.
template <typename Visit>
bool WalkAllowed(HANDLE file, bool* noDacl, Visit visit) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  *noDacl = dacl == nullptr;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    visit(owner, reinterpret_cast<PSID>(&allowed->SidStart), allowed->Mask);
  }
  LocalFree(sd);
  return true;
}

constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC |
                               WRITE_OWNER;

}  // namespace

bool HostWinOthersMayWrite(HANDLE file) {
  bool noDacl = false, others = false;
  PSID user = CurrentUser();
  if (!WalkAllowed(file, &noDacl, [&](PSID owner, PSID sid, DWORD mask) {
        if (!(mask & kWriteRights)) return;
        if ((owner && EqualSid(sid, owner)) || (user && EqualSid(sid, user)) || IsAdministration(sid) ||
            IsWellKnown(sid, WinCreatorOwnerSid))
          return;
        others = true;
      }))
    return true;
  return noDacl || others;
}

bool HostWinOwnerOnly(HANDLE file) {
  bool noDacl = false, others = false;
  PSID user = CurrentUser();
  if (!WalkAllowed(file, &noDacl, [&](PSID, PSID sid, DWORD) {
        if ((user && EqualSid(sid, user)) || IsWellKnown(sid, WinBuiltinAdministratorsSid)) return;
        others = true;
      }))
    return false;
  return !noDacl && !others;
}

bool HostQueryPath(const char* path, HostPathInfo* info, bool followLinks) {
  *info = HostPathInfo{};
  if (!path || !path[0]) {
    info->Errno = ENOENT;
    return false;
  }
  const std::wstring w = HostWide(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) {
    info->Errno = ErrnoNow();
    return false;
  }
  info->Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  ULARGE_INTEGER written{};
  written.LowPart = data.ftLastWriteTime.dwLowDateTime;
  written.HighPart = data.ftLastWriteTime.dwHighDateTime;
  info->ModifiedNs = (static_cast<int64_t>(written.QuadPart) - 116444736000000000LL) * 100;
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE h = CreateFileW(w.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Names such as NUL exist without file attributes of their own.
    info->Type = folder ? HostPathType::Folder : HostPathType::Other;
    info->Size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION bh{};
  if (GetFileInformationByHandle(h, &bh)) {
    const bool isFolder = (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info->Type = isFolder ? HostPathType::Folder
                 : GetFileType(h) == FILE_TYPE_DISK ? HostPathType::Regular
                                                   : HostPathType::Other;
    info->Size = (static_cast<uint64_t>(bh.nFileSizeHigh) << 32) | bh.nFileSizeLow;
  }
  info->Mine = HostWinHandleOwnedHere(h, false);
  CloseHandle(h);
  return true;
}

bool HostRemoveFile(const char* path) {
  if (DeleteFileW(HostWide(path ? path : "").c_str())) return true;
  errno = ErrnoNow();
  return false;
}

bool HostRemoveFolder(const char* path) {
  if (RemoveDirectoryW(HostWide(path ? path : "").c_str())) return true;
  errno = ErrnoNow();
  return false;
}

bool HostMakeFolder(const char* path, bool ownerOnly) {
  HostWinOwnerOnlySecurity security;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  if (ownerOnly) {
    if (!security.Make()) {
      errno = EACCES;
      return false;
    }
    sa.lpSecurityDescriptor = security.Descriptor();
  }
  const std::wstring w = HostWide(path ? path : "");
  if (!CreateDirectoryW(w.c_str(), ownerOnly ? &sa : nullptr)) {
    errno = ErrnoNow();
    return false;
  }
  if (!ownerOnly) return true;
  HANDLE h = CreateFileW(w.c_str(), READ_CONTROL | WRITE_DAC, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const bool secured = h != INVALID_HANDLE_VALUE && HostWinApplyOwnerOnly(h);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!secured) {
    RemoveDirectoryW(w.c_str());
    errno = EACCES;
    return false;
  }
  return true;
}

bool HostMakePrivateFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && !HostIsPathSeparator(path[at])) continue;
    const std::string part = path.substr(0, at);
    if (part.size() == 2 && part[1] == ':') continue;
    if (HostIsFolder(part.c_str())) continue;
    if (!HostMakeFolder(part.c_str(), true) && errno != EEXIST) return false;
  }
  return HostIsFolder(path.c_str());
}

bool HostMayWrite(const char* path) {
  const std::wstring w = HostWide(path ? path : "");
  HANDLE h = CreateFileW(w.c_str(), FILE_WRITE_DATA, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool HostProbeWritable(const char* path) {
  const std::wstring w = HostWide(path ? path : "");
  HANDLE h = CreateFileW(w.c_str(), FILE_WRITE_DATA, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return true;
  }
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  // Removed again when its handle closes, which needs the right to delete it.
  h = CreateFileW(w.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

int HostOpenRead(const char* path) {
  const std::wstring w = HostWide(path ? path : "");
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoNow();
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION bh{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &bh) ||
      (bh.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    errno = EINVAL;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) CloseHandle(h);
  return fd;
}

std::FILE* HostOpenReadStream(const char* path) {
  const std::wstring w = HostWide(path ? path : "");
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoNow();
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "rb");
  if (!f) _close(fd);
  return f;
}

bool HostStreamSize(std::FILE* f, uint64_t* size) { return f && HostDescriptorSize(_fileno(f), size); }

bool HostTouchPrivateFile(const char* path) {
  const std::wstring w = HostWide(path ? path : "");
  HostWinOwnerOnlySecurity security;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  if (security.Make()) sa.lpSecurityDescriptor = security.Descriptor();
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC, kShareAll, &sa, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (GetLastError() != ERROR_ALREADY_EXISTS && !HostWinApplyOwnerOnly(h)) {
    CloseHandle(h);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION bh{};
  const bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &bh) &&
                  !(bh.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                  HostWinHandleOwnedHere(h, true);
  CloseHandle(h);
  return ok;
}

int HostOpenWrite(const char* path, HostWriteMode mode) {
  const std::wstring w = HostWide(path ? path : "");
  const DWORD access = mode == HostWriteMode::Append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
  const DWORD disposition = mode == HostWriteMode::Create   ? CREATE_ALWAYS
                            : mode == HostWriteMode::Append ? OPEN_ALWAYS
                                                            : OPEN_EXISTING;
  HANDLE h = CreateFileW(w.c_str(), access, kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoNow();
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION bh{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &bh) ||
      (bh.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    errno = EINVAL;
    return -1;
  }
  int flags = _O_WRONLY | _O_BINARY | _O_NOINHERIT | (mode == HostWriteMode::Append ? _O_APPEND : 0);
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) CloseHandle(h);
  return fd;
}

bool HostReplaceFile(const char* from, const char* to) {
  if (MoveFileExW(HostWide(from ? from : "").c_str(), HostWide(to ? to : "").c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  errno = ErrnoNow();
  return false;
}

int64_t HostWriteAt(int fd, const void* bytes, size_t length, uint64_t offset) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  const DWORD want = static_cast<DWORD>(length > (1u << 30) ? (1u << 30) : length);
  if (!WriteFile(h, bytes, want, &done, &at)) {
    errno = ErrnoNow();
    return -1;
  }
  return done;
}

bool HostSetSize(int fd, uint64_t size) { return _chsize_s(fd, static_cast<__int64>(size)) == 0; }

int64_t HostRead(int fd, void* bytes, size_t length) {
  return _read(fd, bytes, static_cast<unsigned>(length > (1u << 30) ? (1u << 30) : length));
}

int64_t HostReadAt(int fd, void* bytes, size_t length, uint64_t offset) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(length > (1u << 30) ? (1u << 30) : length);
  if (!ReadFile(h, bytes, want, &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = ErrnoNow();
    return -1;
  }
  return got;
}

int64_t HostWrite(int fd, const void* bytes, size_t length) {
  return _write(fd, bytes, static_cast<unsigned>(length > (1u << 30) ? (1u << 30) : length));
}

bool HostDescriptorSize(int fd, uint64_t* size) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  LARGE_INTEGER s{};
  if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &s)) return false;
  *size = static_cast<uint64_t>(s.QuadPart);
  return true;
}

void HostClose(int fd) {
  if (fd >= 0) _close(fd);
}

namespace {

// The zone's short name: the initials of the name Windows gives it ("Pacific Standard Time"
// -> "PST"), "UTC" for the coordinated zone.
std::string ShortZoneName(const wchar_t* name) {
  std::string s;
  bool start = true;
  for (const wchar_t* p = name; *p; ++p) {
    if (*p == L' ') {
      start = true;
    } else if (start) {
      if (*p < 0x80 && iswalpha(*p)) s.push_back(static_cast<char>(towupper(*p)));
      start = false;
    }
  }
  if (s == "CUT" || s == "UT" || s == "CU" || s == "GST" || s.empty()) s = "UTC";
  return s;
}

}  // namespace

bool HostCalendarTime(int64_t epochSeconds, bool local, std::tm* out, std::string* zoneName) {
  const __time64_t t = epochSeconds;
  if ((local ? _localtime64_s(out, &t) : _gmtime64_s(out, &t)) != 0) return false;
  if (zoneName) {
    if (!local) {
      *zoneName = "UTC";
    } else {
      TIME_ZONE_INFORMATION tz{};
      DWORD which = GetTimeZoneInformation(&tz);
      const bool daylight = out->tm_isdst > 0 || which == TIME_ZONE_ID_DAYLIGHT;
      if (which == TIME_ZONE_ID_INVALID)
        zoneName->clear();
      else if (tz.Bias == 0 && tz.DaylightBias == 0)
        *zoneName = "UTC";
      else
        *zoneName = ShortZoneName(daylight && out->tm_isdst > 0 ? tz.DaylightName : tz.StandardName);
    }
  }
  return true;
}

bool HostIsNoSpaceError(int e) { return e == ENOSPC || e == EFBIG; }

bool HostTrustStoreIsNative() { return true; }

char HostPathSeparator() { return '\\'; }
bool HostIsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool HostIsAbsolutePath(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && HostIsPathSeparator(path[2])) return true;
  return path.size() >= 2 && HostIsPathSeparator(path[0]) && HostIsPathSeparator(path[1]);
}

std::string HostFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return std::string();
}

std::string HostDefaultLogFolder() { return "C:\\ProgramData\\Korvane\\logs\\"; }

std::string HostUserStateFolder() {
  std::string base;
  if (Host().GetEnvironment("LOCALAPPDATA", base) && !base.empty()) return base;
  return std::string();
}

std::string HostDefaultSimFolder() {
  std::string base = HostUserStateFolder();
  if (!base.empty()) return base + "\\velmar-sim";
  return Host().TempDirectory() + "\\velmar-sim";
}

bool HostSharedLock::Open(const char* path) {
  if (fd_ >= 0) return true;
  const std::wstring w = HostWide(path ? path : "");
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY | _O_NOINHERIT);
  if (fd_ < 0) {
    CloseHandle(h);
    return false;
  }
  LARGE_INTEGER size{};
  bool ok = Lock() && GetFileSizeEx(h, &size) && (size.QuadPart >= 8 || HostSetSize(fd_, 8));
  if (ok) {
    HANDLE m = CreateFileMappingW(h, nullptr, PAGE_READWRITE, 0, 8, nullptr);
    void* view = m ? MapViewOfFile(m, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 8) : nullptr;
    ok = view != nullptr;
    if (ok) {
      mapping_ = m;
      counter_ = static_cast<volatile uint64_t*>(view);
    } else if (m) {
      CloseHandle(m);
    }
  }
  Unlock();
  if (!ok) Close();
  return ok;
}

bool HostSharedLock::Lock() {
  if (fd_ < 0) return false;
  OVERLAPPED at{};
  return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD,
                    &at) != FALSE;
}

void HostSharedLock::Unlock() {
  if (fd_ < 0) return;
  OVERLAPPED at{};
  UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), 0, MAXDWORD, MAXDWORD, &at);
}

// The view and the mapping go before the file, so nothing holds the file open afterwards and
// its folder can be removed.
void HostSharedLock::Close() {
  if (counter_) UnmapViewOfFile(const_cast<uint64_t*>(counter_));
  counter_ = nullptr;
  if (mapping_) CloseHandle(static_cast<HANDLE>(mapping_));
  mapping_ = nullptr;
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}
