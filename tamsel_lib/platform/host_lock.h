#pragma once
// Locks shared by every run of the program on this host, such as the one that keeps two runs
// from writing the same adapter's NVM at once. Each lock is a file in the host's run folder
// (HostRunDirectory), held for as long as the process keeps it and let go by the system when
// the process ends, however it ends.
//
// The program runs as root where others may write, so the folder and its files cannot be
// planted: the folder is made owner-only, and is used only when it is a real folder (not a
// link) of this user that nobody else may write; a lock file is opened without following a
// link and used only when it is a regular file of this user's, created owner-only.
#include <cstdint>
#include <string>

// The folder of the host's locks: VELMAR_RUN_DIR when set to an absolute path, else /run/velmar
// for root (where /run exists), else the user's runtime folder, else a per-user folder in the
// temporary folder.
std::string HostRunDirectory();

enum class HostLockResult {
  Acquired,
  Busy,       // another process held it for the whole wait
  Untrusted,  // the folder or the file is a link, another user's, or writable by others
  Failed,     // the folder or the file could not be made or opened (Errno says why)
};

class HostRunLock {
 public:
  HostRunLock() = default;
  HostRunLock(const HostRunLock&) = delete;
  HostRunLock& operator=(const HostRunLock&) = delete;
  ~HostRunLock() { Release(); }

  // Takes the lock `name` (a plain file name) for this process, waiting at most waitMs while
  // another process holds it. The wait is in real time whatever clock the program runs on: the
  // other holder is a real process.
  HostLockResult Acquire(const char* name, uint32_t waitMs);
  void Release();
  bool Held() const { return fd_ >= 0; }

  std::string Path;  // the lock file, once named
  int Errno = 0;

 private:
  int fd_ = -1;
};
