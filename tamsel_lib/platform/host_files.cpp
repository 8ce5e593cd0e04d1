#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_files_internal.h"

#include "tamsel_lib/platform/host.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// ---- temporary files removed by the signal handler ----

enum : int { kSlotFree = 0, kSlotFilling = 1, kSlotReady = 2 };
std::atomic<int> gSlotState[HOST_TEMP_SLOTS];
char gSlotPath[HOST_TEMP_SLOTS][PATH_MAX];
std::atomic<bool> gHandlersInstalled{false};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Scratch folders, removed by the handler once their files are gone.
constexpr int kFolderSlots = 4;
std::atomic<int> gFolderState[kFolderSlots];
char gFolderPath[kFolderSlots][PATH_MAX];

void RemoveTempFilesAndDie(int sig) {
  int saved = errno;
  for (int i = 0; i < HOST_TEMP_SLOTS; ++i)
    if (gSlotState[i].load() == kSlotReady) unlink(gSlotPath[i]);
  for (int i = 0; i < kFolderSlots; ++i)
    if (gFolderState[i].load() == kSlotReady) rmdir(gFolderPath[i]);
  errno = saved;
  // SA_RESETHAND restored the default action and SA_NODEFER leaves the signal unblocked, so
  // this ends the process with the signal's own status.
  raise(sig);
}

void InstallHandlersOnce() {
  if (gHandlersInstalled.exchange(true)) return;
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    // A signal the parent asked us to ignore (nohup, background jobs) stays ignored; a handler
    // someone else installed stays theirs.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTempFilesAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

// ---- output ----

void CloseOutput(HostOutputFile* out) {
  if (out->Fd >= 0) close(out->Fd);
  out->Fd = -1;
}

void RemoveTemp(HostOutputFile* out) {
  if (!out->TempPath.empty()) unlink(out->TempPath.c_str());
  HostReleaseTempFile(out->Slot);
  out->Slot = -1;
}

bool Fail(HostOutputFile* out, HostFileError error, int errnoValue) {
  CloseOutput(out);
  RemoveTemp(out);
  out->Error = error;
  out->Errno = errnoValue;
  return false;
}

// A call on a file whose open failed keeps the first failure.
bool NotOpen(HostOutputFile* out) {
  if (out->Error == HostFileError::None) {
    out->Error = HostFileError::Write;
    out->Errno = EBADF;
  }
  return false;
}

// "<folder>/.<name>.XXXXXX": hidden, in the target's own folder so the rename stays on one file
// system, and short enough for the name limit whatever the target's name.
std::string TempPattern(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 200) name.resize(200);
  return folder + "." + name + ".XXXXXX";
}

}  // namespace

int HostRegisterTempFile(const char* path) {
  if (!path || std::strlen(path) >= PATH_MAX) return -1;
  InstallHandlersOnce();
  for (int i = 0; i < HOST_TEMP_SLOTS; ++i) {
    int expected = kSlotFree;
    if (!gSlotState[i].compare_exchange_strong(expected, kSlotFilling)) continue;
    std::strcpy(gSlotPath[i], path);
    gSlotState[i].store(kSlotReady);
    return i;
  }
  return -1;
}

void HostReleaseTempFile(int slot) {
  if (slot >= 0 && slot < HOST_TEMP_SLOTS) gSlotState[slot].store(kSlotFree);
}

HostOutputFile::~HostOutputFile() { HostOutputAbandon(this); }

namespace {

// The folder part of `path` ("." for a bare name), for an unnamed file beside the target.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A link is written through only when this user or root made it and it leads to a device, FIFO
// or socket (/dev/stdout, a named pipe): never to a file that would be created or replaced.
bool LinkMayBeFollowed(const struct stat& link, bool resolved, const struct stat& target) {
  if (link.st_uid != geteuid() && link.st_uid != 0) return false;
  return resolved && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

// Another user's FIFO or socket could hand what is written to them; devices only root makes.
bool OwnedHere(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

bool gUnnamedAllowed = true;

// An unnamed file in `folder` where the file system has them and /proc can give it a name.
int OpenUnnamed(const std::string& folder, mode_t mode) {
#ifdef O_TMPFILE
  if (!gUnnamedAllowed) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
  (void)folder;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// A hidden name beside `pattern`'s target, not yet taken: the pattern's XXXXXX made random.
bool RandomName(std::string* name, const std::string& pattern) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t random[6];
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, random, sizeof random);
  close(fd);
  if (n != static_cast<ssize_t>(sizeof random)) return false;
  *name = pattern.substr(0, pattern.size() - 6);
  for (uint8_t r : random) name->push_back(kLetters[r % (sizeof kLetters - 1)]);
  return true;
}

}  // namespace

void HostOutputAllowUnnamed(bool allowed) { gUnnamedAllowed = allowed; }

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
  // Also ignores SIGXFSZ, so a file size limit shows as a failed write.
  InstallHandlersOnce();

  struct stat link {};
  struct stat target {};
  bool named = lstat(path, &link) == 0;
  bool resolved = named && stat(path, &target) == 0;
  if (resolved && S_ISDIR(target.st_mode)) return Fail(out, HostFileError::IsFolder, EISDIR);
  out->TargetExisted = resolved;

  if (named && S_ISLNK(link.st_mode)) {
    if (!LinkMayBeFollowed(link, resolved, target)) return Fail(out, HostFileError::Link, ELOOP);
    if (!OwnedHere(target) && !S_ISCHR(target.st_mode) && !S_ISBLK(target.st_mode))
      return Fail(out, HostFileError::OtherOwner, EPERM);
    out->Fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out->Fd < 0) return Fail(out, HostFileError::Open, errno);
    struct stat opened {};
    if (fstat(out->Fd, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode))
      return Fail(out, HostFileError::Link, ELOOP);
    return true;
  }
  if (named && !S_ISREG(link.st_mode)) {
    // Device, FIFO or socket: written where it is, never replaced.
    if (!OwnedHere(link) && !S_ISCHR(link.st_mode) && !S_ISBLK(link.st_mode))
      return Fail(out, HostFileError::OtherOwner, EPERM);
    out->Fd = open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (out->Fd < 0) return Fail(out, HostFileError::Open, errno);
    struct stat opened {};
    if (fstat(out->Fd, &opened) != 0 || opened.st_dev != link.st_dev || opened.st_ino != link.st_ino)
      return Fail(out, HostFileError::Open, EAGAIN);
    return true;
  }
  // Another user's file is neither written for them nor replaced by one of ours.
  if (named && link.st_uid != geteuid()) return Fail(out, HostFileError::OtherOwner, EPERM);
  // A file the user may not write is not replaced behind its back.
  if (named && access(path, W_OK) != 0) return Fail(out, HostFileError::Open, errno);

  // The mode of the file put in place: the old file's own, or what a plain create would give.
  mode_t mode = 0;
  if (named) {
    mode = link.st_mode & 0777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (out->OwnerOnly) mode &= 0600;

  out->Folder = FolderOf(out->Path);
  out->Fd = OpenUnnamed(out->Folder, 0600);
  if (out->Fd >= 0) {
    out->Unnamed = true;
  } else {
    std::string pattern = TempPattern(out->Path);
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    // The clean-up signals wait while the temporary is created and listed, so no moment passes
    // where a kill would leave it behind.
    InstallHandlersOnce();
    sigset_t cleanup, previous;
    sigemptyset(&cleanup);
    for (int sig : kCleanupSignals) sigaddset(&cleanup, sig);
    pthread_sigmask(SIG_BLOCK, &cleanup, &previous);
    out->Fd = mkostemp(temp.data(), O_CLOEXEC);
    int createErrno = errno;
    if (out->Fd >= 0) {
      out->TempPath = temp.data();
      out->Slot = HostRegisterTempFile(out->TempPath.c_str());
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (out->Fd < 0) return Fail(out, HostFileError::Open, createErrno);
  }
  // Made for the owner only; opened up (never beyond the old file's mode) only now it is ours.
  if (named) {
    // The same group as before where this user may give it (root may; others when a member).
    if (fchown(out->Fd, static_cast<uid_t>(-1), link.st_gid) != 0) mode &= ~static_cast<mode_t>(0070);
  }
  fchmod(out->Fd, mode);
  return true;
}

bool HostOutputWrite(HostOutputFile* out, const void* bytes, size_t length) {
  if (out->Fd < 0) return NotOpen(out);
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    ssize_t n = write(out->Fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(out, HostFileError::Write, n < 0 ? errno : ENOSPC);
    p += n;
    length -= static_cast<size_t>(n);
    out->Written += static_cast<uint64_t>(n);
  }
  return true;
}

namespace {

// Gives the unnamed file its name: directly when the target does not exist (never over a file
// someone made meanwhile), else under a hidden name that is then renamed over the target.
bool NameUnnamed(HostOutputFile* out) {
  std::string self = "/proc/self/fd/" + std::to_string(out->Fd);
  if (!out->TargetExisted) return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, out->Path.c_str(), AT_SYMLINK_FOLLOW) == 0;
  std::string pattern = TempPattern(out->Path);
  InstallHandlersOnce();
  sigset_t cleanup, previous;
  sigemptyset(&cleanup);
  for (int sig : kCleanupSignals) sigaddset(&cleanup, sig);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name;
    if (!RandomName(&name, pattern)) return false;
    pthread_sigmask(SIG_BLOCK, &cleanup, &previous);
    int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    int saved = errno;
    if (linked == 0) {
      out->TempPath = name;
      out->Slot = HostRegisterTempFile(name.c_str());
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (linked == 0) return true;
    errno = saved;
    if (saved != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

bool HostOutputCommit(HostOutputFile* out) {
  if (out->Fd < 0) return NotOpen(out);
  const bool replacing = out->Unnamed || !out->TempPath.empty();
  // A full disk or quota can show only when the data is flushed; learn it before the rename.
  if (replacing && fsync(out->Fd) != 0) return Fail(out, HostFileError::Write, errno);
  if (out->Unnamed && !NameUnnamed(out)) return Fail(out, HostFileError::Write, errno);
  int fd = out->Fd;
  out->Fd = -1;
  if (close(fd) != 0) return Fail(out, HostFileError::Write, errno);
  if (!out->TempPath.empty() && rename(out->TempPath.c_str(), out->Path.c_str()) != 0)
    return Fail(out, HostFileError::Write, errno);
  out->TempPath.clear();
  HostReleaseTempFile(out->Slot);
  out->Slot = -1;
  return true;
}

void HostOutputAbandon(HostOutputFile* out) {
  if (out->Fd < 0 && out->Slot < 0) return;
  CloseOutput(out);
  RemoveTemp(out);
}

namespace {

// Reads a regular file of at most maxBytes bytes whole. grow(n) makes room for n bytes, keeping
// those already read, and returns the memory (null when there is none); *got receives the count.
template <typename Grow>
HostFileError ReadWhole(const char* path, size_t maxBytes, Grow grow, size_t* got, int& err, bool config = false) {
  *got = 0;
  err = 0;
  // Non-blocking open: a FIFO without a writer would otherwise stop the run right here.
  int fd = (path && path[0]) ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0) {
    err = (path && path[0]) ? errno : ENOENT;
    return err == EISDIR ? HostFileError::IsFolder : HostFileError::Open;
  }
  struct stat info {};
  HostFileError result = HostFileError::None;
  if (fstat(fd, &info) != 0) {
    err = errno;
    result = HostFileError::Read;
  } else if (S_ISDIR(info.st_mode)) {
    result = HostFileError::IsFolder;
  } else if (!S_ISREG(info.st_mode)) {
    result = HostFileError::NotRegular;
  } else if (config && info.st_uid != geteuid() && info.st_uid != 0) {
    err = EPERM;
    result = HostFileError::Untrusted;
  } else if (config && (info.st_mode & 0022) != 0) {
    err = EACCES;
    result = HostFileError::Untrusted;
  } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    result = HostFileError::TooLarge;
  }
  if (result != HostFileError::None) {
    close(fd);
    return result;
  }
  // Read up to the bound plus one byte, so a file that grew since fstat is still caught.
  size_t room = static_cast<size_t>(info.st_size) + 1;
  uint8_t* data = grow(room);
  while (data != nullptr) {
    if (*got == room) {
      if (room > maxBytes) break;
      room = std::min(maxBytes + 1, room * 2);
      if ((data = grow(room)) == nullptr) break;
    }
    ssize_t n = read(fd, data + *got, room - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      result = HostFileError::Read;
      break;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  if (data == nullptr) {
    err = ENOMEM;
    result = HostFileError::Read;
  }
  close(fd);
  if (result == HostFileError::None && *got > maxBytes) result = HostFileError::TooLarge;
  return result;
}

}  // namespace

HostFileError HostReadWholeFile(const char* path, size_t maxBytes, const HostGrowFn& grow, size_t* got, int& err,
                                bool config) {
  return ReadWhole(path, maxBytes, grow, got, err, config);
}

std::string HostTrustedCodeFileRefusal(const char* path) {
  struct stat st{};
  if (lstat(path, &st) != 0) return std::string("it cannot be found (") + std::strerror(errno) + ")";
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != 0 && st.st_uid != geteuid()) return "it belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others can write it";
  std::string folder(path);
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  struct stat fs{};
  if (stat(folder.c_str(), &fs) != 0) return "its folder '" + folder + "' cannot be examined";
  if (fs.st_uid != 0 && fs.st_uid != geteuid()) return "its folder '" + folder + "' belongs to another user";
  if (fs.st_mode & (S_IWGRP | S_IWOTH)) return "others can write its folder '" + folder + "'";
  return "";
}

void HostFileBuffer::clear() {
  if (data_ != nullptr) munmap(data_, mapped_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Asks for huge pages on the whole range and faults it in at once (kernels without the advice
// simply keep small pages, faulted in as the read reaches them).
void PrepareBuffer(void* start, size_t length) {
  madvise(start, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

// An anonymous mapping of `length` bytes (a whole number of pages); from one huge page on it
// starts on a huge page boundary, so every part of it can be a huge page.
uint8_t* MapBuffer(size_t length) {
  const bool huge = length >= kHugePage;
  const size_t span = huge ? length + kHugePage : length;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  uint8_t* start = static_cast<uint8_t*>(p);
  if (huge) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    const size_t head = ((at + kHugePage - 1) & ~(kHugePage - 1)) - at;
    if (head > 0) munmap(start, head);
    if (span - head > length) munmap(start + head + length, span - head - length);
    start += head;
  }
  PrepareBuffer(start, length);
  return start;
}

}  // namespace

bool HostFileBuffer::Reserve(size_t length) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (length <= mapped_) return true;
  if (length > SIZE_MAX - 2 * kHugePage) return false;
  const size_t rounded = (length + page - 1) / page * page;
  if (data_ == nullptr) {
    data_ = MapBuffer(rounded);
    mapped_ = data_ != nullptr ? rounded : 0;
    return data_ != nullptr;
  }
  // Only when the file grew while it was read: the kernel moves the pages, no bytes are copied.
  void* moved = mremap(data_, mapped_, rounded, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return false;
  data_ = static_cast<uint8_t*>(moved);
  mapped_ = rounded;
  PrepareBuffer(data_, mapped_);
  return true;
}

// ---- log files ----

std::FILE* HostOpenLogFile(const char* path, bool truncate, bool* created) {
  if (created) *created = false;
  if (!path || !path[0]) {
    errno = ENOENT;
    return nullptr;
  }
  bool made = true;
  int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    // Non-blocking, so a FIFO planted under the name cannot hold the open up.
    fd = open(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return nullptr;
  struct stat st {};
  int problem = 0;
  if (fstat(fd, &st) != 0)
    problem = errno;
  else if (!S_ISREG(st.st_mode))
    problem = EINVAL;
  else if (st.st_uid != geteuid())
    problem = EPERM;
  else if (made)
    fchmod(fd, 0600);
  if (problem == 0) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (truncate && ftruncate(fd, 0) != 0) problem = errno;
  }
  std::FILE* file = problem == 0 ? fdopen(fd, "a+") : nullptr;
  if (file == nullptr) {
    if (problem == 0) problem = errno;
    close(fd);
    if (made) unlink(path);
    errno = problem;
    return nullptr;
  }
  if (created) *created = made;
  return file;
}

// ---- scratch folders ----

namespace {

int RegisterFolder(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  InstallHandlersOnce();
  for (int i = 0; i < kFolderSlots; ++i) {
    int expected = kSlotFree;
    if (!gFolderState[i].compare_exchange_strong(expected, kSlotFilling)) continue;
    std::strcpy(gFolderPath[i], path);
    gFolderState[i].store(kSlotReady);
    return i;
  }
  return -1;
}

}  // namespace

bool HostScratchFolder::Create(const char* prefix) {
  Remove();
  prefix_ = prefix ? prefix : "velmar";
  named_ = true;
  if (access(Host().TempDirectory().c_str(), W_OK | X_OK) != 0) return false;
  return true;
}

bool HostScratchFolder::MakeFolder() {
  if (!Path.empty()) return true;
  std::string pattern = Host().TempDirectory() + "/" + prefix_ + "-XXXXXX";
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  // Blocked signals between the making and the registration, as for the files.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  const bool made = mkdtemp(text.data()) != nullptr;  // mkdtemp makes it 0700
  const int saved = errno;
  if (made) {
    Path = text.data();
    folderSlot_ = RegisterFolder(Path.c_str());
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return made;
}

int HostScratchFolder::NewFile(const char* name, std::string* path) {
  if (!named_ || !name || std::strchr(name, '/')) {
    errno = EINVAL;
    return -1;
  }
#ifdef O_TMPFILE
  if (path == nullptr) {
    // Unnamed in the host's temporary folder: nobody can reach it by a name, and nothing is
    // left when the process ends however it ends.
    int fd = open(Host().TempDirectory().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
  }
#endif
  if (!MakeFolder()) return -1;
  std::string full = Path + "/" + name;
  // Blocked signals between the create and the registration: an interrupt then cannot leave
  // the file behind unregistered.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  int fd = open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int saved = errno;
  if (fd >= 0) files_.push_back({full, HostRegisterTempFile(full.c_str())});
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  if (fd >= 0 && path) *path = full;
  return fd;
}

void HostScratchFolder::RemoveFile(int fd, const std::string& path) {
  if (fd >= 0) close(fd);
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].Path == path) {
      unlink(path.c_str());
      HostReleaseTempFile(files_[i].Slot);
      files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void HostScratchFolder::Remove() {
  for (const Entry& e : files_) {
    unlink(e.Path.c_str());
    HostReleaseTempFile(e.Slot);
  }
  files_.clear();
  if (!Path.empty()) rmdir(Path.c_str());
  if (folderSlot_ >= 0) gFolderState[folderSlot_].store(kSlotFree);
  folderSlot_ = -1;
  Path.clear();
  named_ = false;
}
