// The Windows twin of the file layer. Every file is binary (no CR LF, no Ctrl-Z end), opened
// with FILE_SHARE_DELETE so a file the program holds open can still be renamed or removed, and
// names cross the Win32 boundary as UTF-16. A new output is written under a hidden name beside
// the target, flushed to disk and moved over it (ReplaceFileW keeps the old file's attributes and
// security; MoveFileExW with write-through otherwise). Owner-only files get a protected DACL for
// the owner and Administrators. Reparse points (symbolic links, junctions) are refused where
// the POSIX side refuses links. Temporary names are removed when a console control event
// (Ctrl-C, Ctrl-Break, closing the console, log-off, shut-down) ends the process.
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_files_internal.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/host_windows_text.h"
#include "tamsel_lib/platform/host_windows_security.h"

namespace {

constexpr size_t kPathMax = 4096;

// ---- temporary files removed on a console control event ----

enum : int { kSlotFree = 0, kSlotFilling = 1, kSlotReady = 2 };
std::atomic<int> gSlotState[HOST_TEMP_SLOTS];
wchar_t gSlotPath[HOST_TEMP_SLOTS][kPathMax];
std::atomic<bool> gHandlerInstalled{false};

constexpr int kFolderSlots = 4;
std::atomic<int> gFolderState[kFolderSlots];
wchar_t gFolderPath[kFolderSlots][kPathMax];

// Runs on a thread of its own; returning FALSE lets the default handling end the process.
BOOL WINAPI RemoveTempFilesOnControl(DWORD) {
  for (int i = 0; i < HOST_TEMP_SLOTS; ++i)
    if (gSlotState[i].load() == kSlotReady) DeleteFileW(gSlotPath[i]);
  for (int i = 0; i < kFolderSlots; ++i)
    if (gFolderState[i].load() == kSlotReady) RemoveDirectoryW(gFolderPath[i]);
  return FALSE;
}

void InstallHandlerOnce() {
  if (gHandlerInstalled.exchange(true)) return;
  SetConsoleCtrlHandler(RemoveTempFilesOnControl, TRUE);
}

int RegisterWide(const std::wstring& w, std::atomic<int>* states, wchar_t (*paths)[kPathMax], int count) {
  if (w.size() >= kPathMax) return -1;
  InstallHandlerOnce();
  for (int i = 0; i < count; ++i) {
    int expected = kSlotFree;
    if (!states[i].compare_exchange_strong(expected, kSlotFilling)) continue;
    std::wmemcpy(paths[i], w.c_str(), w.size() + 1);
    states[i].store(kSlotReady);
    return i;
  }
  return -1;
}

int ErrnoNow() { return HostErrnoOf(GetLastError()); }

// A CRT descriptor in binary mode for a handle; the handle is closed when this fails.
int DescriptorFor(HANDLE h, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a name is, without following a reparse point.
struct NameInfo {
  bool Exists = false;
  bool Folder = false;
  bool Reparse = false;
  bool Device = false;  // NUL, CON, COM1, a pipe
  int Errno = 0;
};

bool IsDeviceName(const std::wstring& w) {
  if (w.rfind(L"\\\\.\\", 0) == 0) return true;
  std::wstring leaf = w.substr(w.find_last_of(L"\\/") == std::wstring::npos ? 0 : w.find_last_of(L"\\/") + 1);
  size_t dot = leaf.find(L'.');
  if (dot != std::wstring::npos) leaf.resize(dot);
  for (auto& c : leaf) c = static_cast<wchar_t>(towupper(c));
  static const wchar_t* kNames[] = {L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"};
  for (auto* n : kNames)
    if (leaf == n) return true;
  return leaf.size() == 4 && (leaf.rfind(L"COM", 0) == 0 || leaf.rfind(L"LPT", 0) == 0) && leaf[3] >= L'1' &&
         leaf[3] <= L'9';
}

NameInfo LookAt(const std::wstring& w) {
  NameInfo n;
  if (IsDeviceName(w)) {
    n.Exists = n.Device = true;
    return n;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) {
    n.Errno = ErrnoNow();
    return n;
  }
  n.Exists = true;
  n.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  n.Reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return n;
}

std::wstring FolderOfWide(const std::wstring& w) {
  size_t slash = w.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : w.substr(0, slash + 1);
}

bool RandomLetters(std::wstring* out, size_t count) {
  static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t random[16];
  if (count > sizeof random ||
      BCryptGenRandom(nullptr, random, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    return false;
  for (size_t i = 0; i < count; ++i) out->push_back(kLetters[random[i] % 36]);
  return true;
}

// ---- output ----

void CloseOutput(HostOutputFile* out) {
  if (out->Fd >= 0) _close(out->Fd);
  out->Fd = -1;
}

void RemoveTemp(HostOutputFile* out) {
  if (!out->TempPath.empty()) DeleteFileW(HostWide(out->TempPath).c_str());
  HostReleaseTempFile(out->Slot);
  out->Slot = -1;
}

bool Fail(HostOutputFile* out, HostFileError error, int errnoValue) {
  CloseOutput(out);
  RemoveTemp(out);
  out->TempPath.clear();
  out->Error = error;
  out->Errno = errnoValue;
  return false;
}

bool NotOpen(HostOutputFile* out) {
  if (out->Error == HostFileError::None) {
    out->Error = HostFileError::Write;
    out->Errno = EBADF;
  }
  return false;
}

}  // namespace

int HostRegisterTempFile(const char* path) {
  if (!path) return -1;
  return RegisterWide(HostWide(path), gSlotState, gSlotPath, HOST_TEMP_SLOTS);
}

void HostReleaseTempFile(int slot) {
  if (slot >= 0 && slot < HOST_TEMP_SLOTS) gSlotState[slot].store(kSlotFree);
}

HostOutputFile::~HostOutputFile() { HostOutputAbandon(this); }

// Windows outputs always take a hidden temporary name.
void HostOutputAllowUnnamed(bool) {}

bool HostOutputOpen(const char* path, HostOutputFile* out) {
  HostOutputAbandon(out);
  out->Path = path ? path : "";
  out->TempPath.clear();
  out->Folder.clear();
  out->Unnamed = false;
  out->TargetExisted = false;
  out->Written = 0;
  out->Error = HostFileError::None;
  out->Errno = 0;
  if (out->Path.empty()) return Fail(out, HostFileError::Open, ENOENT);
  InstallHandlerOnce();

  const std::wstring target = HostWide(out->Path);
  const NameInfo name = LookAt(target);
  if (name.Exists && name.Reparse) return Fail(out, HostFileError::Link, ELOOP);
  if (name.Exists && name.Folder) return Fail(out, HostFileError::IsFolder, EISDIR);
  out->TargetExisted = name.Exists;
  if (name.Device) {
    // A device is written where it is, never replaced.
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(out, HostFileError::Open, ErrnoNow());
    out->Fd = DescriptorFor(h, _O_WRONLY);
    if (out->Fd < 0) return Fail(out, HostFileError::Open, errno);
    return true;
  }
  if (name.Exists) {
    // Another user's file is neither written for them nor replaced by one of ours, and a file
    // the user may not write is not replaced behind its back.
    HANDLE h = CreateFileW(target.c_str(), READ_CONTROL | FILE_WRITE_DATA, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(out, HostFileError::Open, ErrnoNow());
    const bool mine = HostWinHandleOwnedHere(h, false);
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!mine) return Fail(out, HostFileError::OtherOwner, EPERM);
    if (!disk) return Fail(out, HostFileError::NotRegular, EINVAL);
  }

  HostWinOwnerOnlySecurity security;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  if (out->OwnerOnly) {
    if (!security.Make()) return Fail(out, HostFileError::Open, EACCES);
    sa.lpSecurityDescriptor = security.Descriptor();
  }
  const std::wstring folder = FolderOfWide(target);
  std::wstring leaf = target.substr(folder.size());
  if (leaf.size() > 200) leaf.resize(200);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::wstring temp = folder + L"." + leaf + L".";
    if (!RandomLetters(&temp, 6)) return Fail(out, HostFileError::Open, EIO);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, kShareAll, &sa,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
      return Fail(out, HostFileError::Open, HostErrnoOf(e));
    }
    if (out->OwnerOnly && !HostWinApplyOwnerOnly(h)) {
      CloseHandle(h);
      DeleteFileW(temp.c_str());
      return Fail(out, HostFileError::Open, EACCES);
    }
    out->TempPath = HostUtf8(temp);
    out->Slot = HostRegisterTempFile(out->TempPath.c_str());
    out->Fd = DescriptorFor(h, _O_RDWR);
    if (out->Fd < 0) return Fail(out, HostFileError::Open, errno);
    return true;
  }
  return Fail(out, HostFileError::Open, EEXIST);
}

bool HostOutputWrite(HostOutputFile* out, const void* bytes, size_t length) {
  if (out->Fd < 0) return NotOpen(out);
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(length, 1u << 30));
    int n = _write(out->Fd, p, chunk);
    if (n <= 0) return Fail(out, HostFileError::Write, n < 0 ? errno : ENOSPC);
    p += n;
    length -= static_cast<size_t>(n);
    out->Written += static_cast<uint64_t>(n);
  }
  return true;
}

bool HostOutputCommit(HostOutputFile* out) {
  if (out->Fd < 0) return NotOpen(out);
  const bool replacing = !out->TempPath.empty();
  if (replacing && !FlushFileBuffers(HandleOf(out->Fd))) return Fail(out, HostFileError::Write, ErrnoNow());
  int fd = out->Fd;
  out->Fd = -1;
  if (_close(fd) != 0) return Fail(out, HostFileError::Write, errno);
  if (replacing) {
    const std::wstring temp = HostWide(out->TempPath), target = HostWide(out->Path);
    // Over an existing file that keeps its own security, ReplaceFileW carries it over; a secret
    // keeps the owner-only security it was made with.
    bool moved = false;
    if (out->TargetExisted && !out->OwnerOnly)
      moved = ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!moved)
      moved = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) return Fail(out, HostFileError::Write, ErrnoNow());
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  out->TempPath.clear();
  HostReleaseTempFile(out->Slot);
  out->Slot = -1;
  return true;
}

void HostOutputAbandon(HostOutputFile* out) {
  if (out->Fd < 0 && out->Slot < 0 && out->TempPath.empty()) return;
  CloseOutput(out);
  RemoveTemp(out);
  out->TempPath.clear();
}

namespace {

template <typename Grow>
HostFileError ReadWhole(const char* path, size_t maxBytes, Grow grow, size_t* got, int& err, bool config = false) {
  *got = 0;
  err = 0;
  if (!path || !path[0]) {
    err = ENOENT;
    return HostFileError::Open;
  }
  const std::wstring w = HostWide(path);
  const NameInfo name = LookAt(w);
  if (name.Exists && name.Folder) return HostFileError::IsFolder;
  if (name.Device) return HostFileError::NotRegular;
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = ErrnoNow();
    return HostFileError::Open;
  }
  HostFileError result = HostFileError::None;
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK) {
    result = HostFileError::NotRegular;
  } else if (!GetFileSizeEx(h, &size)) {
    err = ErrnoNow();
    result = HostFileError::Read;
  } else if (config && !HostWinHandleOwnedHere(h, false)) {
    err = EPERM;
    result = HostFileError::Untrusted;
  } else if (config && HostWinOthersMayWrite(h)) {
    err = EACCES;
    result = HostFileError::Untrusted;
  } else if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    result = HostFileError::TooLarge;
  }
  if (result != HostFileError::None) {
    CloseHandle(h);
    return result;
  }
  size_t room = static_cast<size_t>(size.QuadPart) + 1;
  uint8_t* data = grow(room);
  while (data != nullptr) {
    if (*got == room) {
      if (room > maxBytes) break;
      room = std::min(maxBytes + 1, room * 2);
      if ((data = grow(room)) == nullptr) break;
    }
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(room - *got, 1u << 30));
    if (!ReadFile(h, data + *got, want, &n, nullptr)) {
      err = ErrnoNow();
      result = HostFileError::Read;
      break;
    }
    if (n == 0) break;
    *got += n;
  }
  if (data == nullptr) {
    err = ENOMEM;
    result = HostFileError::Read;
  }
  CloseHandle(h);
  if (result == HostFileError::None && *got > maxBytes) result = HostFileError::TooLarge;
  return result;
}

}  // namespace

HostFileError HostReadWholeFile(const char* path, size_t maxBytes, const HostGrowFn& grow, size_t* got, int& err,
                                bool config) {
  return ReadWhole(path, maxBytes, grow, got, err, config);
}

namespace {

// Whether the opened file or folder is the user's (or the administration's) and no one else may
// write it: the owner check and the DACL walk the configuration files also get.
std::string OwnerAndWritersRefusal(const std::wstring& w, bool folder) {
  HANDLE h = CreateFileW(w.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr);
  if (h == INVALID_HANDLE_VALUE) return "cannot be examined";
  std::string refusal;
  if (!HostWinHandleOwnedHere(h, false))
    refusal = "belongs to another user";
  else if (HostWinOthersMayWrite(h))
    refusal = "others can write";
  CloseHandle(h);
  return refusal;
}

}  // namespace

std::string HostTrustedCodeFileRefusal(const char* path) {
  const std::wstring w = HostWide(path ? path : "");
  const NameInfo name = LookAt(w);
  if (!name.Exists) return std::string("it cannot be found (") + std::strerror(name.Errno ? name.Errno : ENOENT) + ")";
  if (name.Reparse) return "it is a symbolic link";
  if (name.Folder || name.Device) return "it is not a regular file";
  std::string why = OwnerAndWritersRefusal(w, false);
  if (why == "cannot be examined") return "it cannot be examined";
  if (why == "belongs to another user") return "it belongs to another user";
  if (!why.empty()) return "others can write it";
  std::string folder = HostFolderOf(path ? path : "");
  if (folder.empty()) folder = ".";
  else if (folder.size() > 1 && HostIsPathSeparator(folder.back()) && folder[folder.size() - 2] != ':') folder.pop_back();
  why = OwnerAndWritersRefusal(HostWide(folder), true);
  if (why == "cannot be examined") return "its folder '" + folder + "' cannot be examined";
  if (why == "belongs to another user") return "its folder '" + folder + "' belongs to another user";
  if (!why.empty()) return "others can write its folder '" + folder + "'";
  return "";
}

void HostFileBuffer::clear() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

// Committed pages come zeroed from the system and are touched only as the read reaches them.
bool HostFileBuffer::Reserve(size_t length) {
  if (length <= mapped_) return true;
  const size_t page = 65536;
  if (length > SIZE_MAX - page) return false;
  const size_t rounded = (length + page - 1) / page * page;
  void* p = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) return false;
  if (data_ != nullptr) {
    std::memcpy(p, data_, mapped_);
    VirtualFree(data_, 0, MEM_RELEASE);
  }
  data_ = static_cast<uint8_t*>(p);
  mapped_ = rounded;
  return true;
}

// ---- log files ----

std::FILE* HostOpenLogFile(const char* path, bool truncate, bool* created) {
  if (created) *created = false;
  if (!path || !path[0]) {
    errno = ENOENT;
    return nullptr;
  }
  const std::wstring w = HostWide(path);
  const NameInfo name = LookAt(w);
  if (name.Exists && name.Reparse) {
    errno = ELOOP;
    return nullptr;
  }
  if (name.Exists && (name.Folder || name.Device)) {
    errno = EINVAL;
    return nullptr;
  }
  HostWinOwnerOnlySecurity security;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  if (security.Make()) sa.lpSecurityDescriptor = security.Descriptor();
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC, kShareAll, &sa,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoNow();
    return nullptr;
  }
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  int problem = 0;
  if (made && !HostWinApplyOwnerOnly(h))
    problem = EACCES;
  else if (GetFileType(h) != FILE_TYPE_DISK)
    problem = EINVAL;
  else if (!made && !HostWinHandleOwnedHere(h, true))
    problem = EPERM;
  else if (truncate && !SetEndOfFile(h))
    problem = ErrnoNow();
  if (problem != 0) {
    CloseHandle(h);
    if (made) DeleteFileW(w.c_str());
    errno = problem;
    return nullptr;
  }
  int fd = DescriptorFor(h, _O_RDWR | _O_APPEND);
  std::FILE* file = fd >= 0 ? _fdopen(fd, "a+b") : nullptr;
  if (file == nullptr) {
    problem = errno;
    if (fd >= 0) _close(fd);
    if (made) DeleteFileW(w.c_str());
    errno = problem;
    return nullptr;
  }
  if (created) *created = made;
  return file;
}

// ---- scratch folders ----

bool HostScratchFolder::Create(const char* prefix) {
  Remove();
  prefix_ = prefix ? prefix : "velmar";
  named_ = true;
  return HostIsFolder(Host().TempDirectory().c_str());
}

bool HostScratchFolder::MakeFolder() {
  if (!Path.empty()) return true;
  std::string made = Host().MakeTempDirectory((prefix_ + "-").c_str());
  if (made.empty()) return false;
  Path = made;
  folderSlot_ = RegisterWide(HostWide(Path), gFolderState, gFolderPath, kFolderSlots);
  return true;
}

int HostScratchFolder::NewFile(const char* name, std::string* path) {
  if (!named_ || !name || std::strpbrk(name, "/\\:")) {
    errno = EINVAL;
    return -1;
  }
  HostWinOwnerOnlySecurity security;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  if (security.Make()) sa.lpSecurityDescriptor = security.Descriptor();
  if (path == nullptr) {
    // Nobody needs its name: it goes when its last handle closes, however the process ends.
    std::wstring full = HostWide(Host().TempDirectory()) + L"\\" + HostWide(prefix_) + L"-";
    if (!RandomLetters(&full, 12)) return -1;
    HANDLE h = CreateFileW(full.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, kShareAll, &sa,
                           CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      HostWinApplyOwnerOnly(h);
      return DescriptorFor(h, _O_RDWR);
    }
  }
  if (!MakeFolder()) return -1;
  std::string full = Path + "\\" + name;
  HANDLE h = CreateFileW(HostWide(full).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, kShareAll, &sa,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoNow();
    return -1;
  }
  HostWinApplyOwnerOnly(h);
  int fd = DescriptorFor(h, _O_RDWR);
  if (fd < 0) {
    DeleteFileW(HostWide(full).c_str());
    return -1;
  }
  files_.push_back({full, HostRegisterTempFile(full.c_str())});
  if (path) *path = full;
  return fd;
}

void HostScratchFolder::RemoveFile(int fd, const std::string& path) {
  if (fd >= 0) _close(fd);
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].Path == path) {
      DeleteFileW(HostWide(path).c_str());
      HostReleaseTempFile(files_[i].Slot);
      files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void HostScratchFolder::Remove() {
  for (const Entry& e : files_) {
    DeleteFileW(HostWide(e.Path).c_str());
    HostReleaseTempFile(e.Slot);
  }
  files_.clear();
  if (!Path.empty()) RemoveDirectoryW(HostWide(Path).c_str());
  if (folderSlot_ >= 0) gFolderState[folderSlot_].store(kSlotFree);
  folderSlot_ = -1;
  Path.clear();
  named_ = false;
}

