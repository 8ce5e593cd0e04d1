#include "sim/sim_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sim {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  close(fd);
  return true;
}

bool ReadTextFile(const std::string& path, std::string& out) {
  std::vector<uint8_t> b;
  if (!ReadWholeFile(path, b)) return false;
  out.assign(b.begin(), b.end());
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string part;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    part = path.substr(0, pos);
    if (part.empty()) continue;
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

StateLock::~StateLock() {
  if (stamp_) munmap(const_cast<uint64_t*>(stamp_), sizeof(uint64_t));
  if (fd_ >= 0) close(fd_);  // also drops the flock
}

bool StateLock::Open(const std::string& dir) {
  if (fd_ >= 0) return true;
  fd_ = open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  // The stamp needs 8 bytes of file before it can be mapped (older folders have an empty lock).
  struct stat st;
  bool ok = Acquire() && fstat(fd_, &st) == 0 && (st.st_size >= 8 || ftruncate(fd_, 8) == 0);
  if (ok) {
    void* m = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    ok = m != MAP_FAILED;
    if (ok) stamp_ = static_cast<volatile uint64_t*>(m);
  }
  Release();
  if (!ok) {
    close(fd_);
    fd_ = -1;
  }
  return ok;
}

bool StateLock::Acquire() {
  if (fd_ < 0) return false;
  if (depth_ == 0)
    while (flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR) return false;
  ++depth_;
  return true;
}

void StateLock::Release() {
  if (depth_ > 0 && --depth_ == 0) flock(fd_, LOCK_UN);
}

uint64_t StateLock::Stamp() const { return stamp_ ? *stamp_ : 0; }

uint64_t StateLock::Bump() {
  if (!stamp_) return 0;
  *stamp_ = *stamp_ + 1;
  return *stamp_;
}

FolderLock::FolderLock(const std::string& dir) {
  if (lock_.Open(dir)) lock_.Acquire();
}

FolderLock::~FolderLock() { lock_.Release(); }

static bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool WriteFileAtomic(const std::string& dir, const std::string& name, std::span<const uint8_t> data) {
  std::string tmp = dir + "/." + name + ".tmp." + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(tmp.c_str(), (dir + "/" + name).c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

bool WriteTextAtomic(const std::string& dir, const std::string& name, const std::string& text) {
  return WriteFileAtomic(dir, name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool AppendText(const std::string& dir, const std::string& name, const std::string& text) {
  int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return (close(fd) == 0) && ok;
}

}  // namespace sim
