// Run-folder locks on Linux: flock() on an owner-only file, which the kernel lets go when the
// process ends, so a killed run never leaves an adapter locked.
#include "tamsel_lib/platform/host_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tamsel_lib/platform/host.h"

namespace {

uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

// Owned by this user, nobody else may write it.
bool Trusted(const struct stat& st) { return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

}  // namespace

std::string HostRunDirectory() {
  std::string value;
  if (Host().GetEnvironment("VELMAR_RUN_DIR", value) && !value.empty() && value[0] == '/') return value;
  struct stat run{};
  if (geteuid() == 0 && lstat("/run", &run) == 0 && S_ISDIR(run.st_mode)) return "/run/velmar";
  if (Host().GetEnvironment("XDG_RUNTIME_DIR", value) && !value.empty() && value[0] == '/') return value + "/velmar";
  return Host().TempDirectory() + "/velmar-" + std::to_string(geteuid());
}

HostLockResult HostRunLock::Acquire(const char* name, uint32_t waitMs) {
  Release();
  Errno = 0;
  const std::string folder = HostRunDirectory();
  Path = folder + "/" + name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    Errno = errno;
    return HostLockResult::Failed;
  }
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    Errno = errno;
    return errno == ELOOP || errno == ENOTDIR ? HostLockResult::Untrusted : HostLockResult::Failed;
  }
  struct stat st{};
  if (fstat(dir, &st) != 0 || !Trusted(st)) {
    Errno = EPERM;
    close(dir);
    return HostLockResult::Untrusted;
  }
  const int fd = openat(dir, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  const int openErrno = errno;
  close(dir);
  if (fd < 0) {
    Errno = openErrno;
    return openErrno == ELOOP ? HostLockResult::Untrusted : HostLockResult::Failed;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Trusted(st)) {
    Errno = EPERM;
    close(fd);
    return HostLockResult::Untrusted;
  }
  const uint64_t end = MonotonicMs() + waitMs;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      Errno = errno;
      close(fd);
      return HostLockResult::Failed;
    }
    if (MonotonicMs() >= end) {
      close(fd);
      return HostLockResult::Busy;
    }
    const timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  fd_ = fd;
  return HostLockResult::Acquired;
}

void HostRunLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the only descriptor lets the lock go
  fd_ = -1;
}
