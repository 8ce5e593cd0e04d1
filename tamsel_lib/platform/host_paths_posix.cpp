#include "tamsel_lib/platform/host_paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tamsel_lib/platform/host.h"

namespace {

bool OwnedHere(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

}  // namespace

bool HostQueryPath(const char* path, HostPathInfo* info, bool followLinks) {
  *info = HostPathInfo{};
  if (!path || !path[0]) {
    info->Errno = ENOENT;
    return false;
  }
  struct stat st {};
  if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0) {
    info->Errno = errno;
    return false;
  }
  info->Link = S_ISLNK(st.st_mode);
  info->Type = S_ISREG(st.st_mode) ? HostPathType::Regular
               : S_ISDIR(st.st_mode) ? HostPathType::Folder
                                     : HostPathType::Other;
  info->Mine = OwnedHere(st);
  info->Size = static_cast<uint64_t>(st.st_size);
  info->ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool HostRemoveFile(const char* path) { return ::unlink(path) == 0; }

bool HostRemoveFolder(const char* path) { return ::rmdir(path) == 0; }

bool HostMakeFolder(const char* path, bool ownerOnly) { return ::mkdir(path, ownerOnly ? 0700 : 0755) == 0; }

bool HostMakePrivateFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return HostIsFolder(path.c_str());
}

bool HostMayWrite(const char* path) { return ::access(path, W_OK) == 0; }

bool HostProbeWritable(const char* path) {
  struct stat info {};
  if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return !S_ISDIR(info.st_mode) && ::access(path, W_OK) == 0;
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != ENOENT) return false;
  fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path);
  return true;
}

std::FILE* HostOpenReadStream(const char* path) { return std::fopen(path, "rbe"); }

bool HostStreamSize(std::FILE* f, uint64_t* size) {
  struct stat st {};
  if (!f || ::fstat(fileno(f), &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

int HostOpenRead(const char* path) {
  int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // Regular files never block; the flag only kept a FIFO from stalling the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool HostTouchPrivateFile(const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  ::close(fd);
  return ok;
}

int HostOpenWrite(const char* path, HostWriteMode mode) {
  int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
  if (mode == HostWriteMode::Create) flags |= O_CREAT | O_TRUNC;
  if (mode == HostWriteMode::Append) flags |= O_CREAT | O_APPEND;
  int fd = ::open(path, flags, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool HostReplaceFile(const char* from, const char* to) { return ::rename(from, to) == 0; }

int64_t HostWriteAt(int fd, const void* bytes, size_t length, uint64_t offset) {
  for (;;) {
    ssize_t n = ::pwrite(fd, bytes, length, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool HostSetSize(int fd, uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

int64_t HostRead(int fd, void* bytes, size_t length) {
  for (;;) {
    ssize_t n = ::read(fd, bytes, length);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int64_t HostReadAt(int fd, void* bytes, size_t length, uint64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, bytes, length, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

int64_t HostWrite(int fd, const void* bytes, size_t length) {
  for (;;) {
    ssize_t n = ::write(fd, bytes, length);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool HostDescriptorSize(int fd, uint64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

void HostClose(int fd) {
  if (fd >= 0) ::close(fd);
}

bool HostCalendarTime(int64_t epochSeconds, bool local, std::tm* out, std::string* zoneName) {
  const time_t t = static_cast<time_t>(epochSeconds);
  if (static_cast<int64_t>(t) != epochSeconds) return false;
  if (!(local ? ::localtime_r(&t, out) : ::gmtime_r(&t, out))) return false;
  if (zoneName) *zoneName = out->tm_zone ? out->tm_zone : (local ? "" : "UTC");
  return true;
}

bool HostIsNoSpaceError(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG; }

bool HostTrustStoreIsNative() { return false; }

char HostPathSeparator() { return '/'; }
bool HostIsPathSeparator(char c) { return c == '/'; }

bool HostIsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string HostFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string HostDefaultLogFolder() { return "/var/log/korvane/"; }

std::string HostUserStateFolder() {
  std::string base;
  if (Host().GetEnvironment("XDG_STATE_HOME", base) && !base.empty() && base[0] == '/') return base;
  if (Host().GetEnvironment("HOME", base) && !base.empty() && base[0] == '/') return base + "/.local/state";
  return std::string();
}

std::string HostDefaultSimFolder() {
  std::string v;
  if (Host().GetEnvironment("HOME", v) && !v.empty()) return v + "/.velmar-sim";
  return "/tmp/.velmar-sim";
}

bool HostSharedLock::Open(const char* path) {
  if (fd_ >= 0) return true;
  fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  // The counter needs 8 bytes of file before it can be mapped (older lock files are empty).
  struct stat st {};
  bool ok = Lock() && ::fstat(fd_, &st) == 0 && (st.st_size >= 8 || ::ftruncate(fd_, 8) == 0);
  if (ok) {
    void* m = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    ok = m != MAP_FAILED;
    if (ok) counter_ = static_cast<volatile uint64_t*>(m);
  }
  Unlock();
  if (!ok) Close();
  return ok;
}

bool HostSharedLock::Lock() {
  if (fd_ < 0) return false;
  while (::flock(fd_, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

void HostSharedLock::Unlock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

void HostSharedLock::Close() {
  if (counter_) ::munmap(const_cast<uint64_t*>(counter_), sizeof(uint64_t));
  counter_ = nullptr;
  if (fd_ >= 0) ::close(fd_);  // also drops the lock
  fd_ = -1;
}
