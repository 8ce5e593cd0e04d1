/*
 * Reads and writes the files of a state folder and serialises access to it between processes.
 * Whole-file writes go through a temporary file and a rename, while small changes to a large file
 * go through WriteRangesInPlace, which first saves the new bytes in a journal beside it. A journal
 * that outlives an interrupted write is applied by ReplayJournal, which needs the file's content
 * already loaded. StateLock pairs an flock with a change stamp mapped from the lock file, and the
 * file functions take no lock themselves.
 */
#include "sim/sim_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace sim {

// On a read error `out` keeps the bytes read so far, so use it only after true. An empty file
// gives true and an empty vector.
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

// Creates one level per slash: "/a/b" tries "/a", then "/a/b", as the search starts after the
// first character.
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
  // EEXIST is also reported for a plain file of that name, so the end result is checked to be a
  // directory.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

StateLock::~StateLock() {
  if (stamp_) munmap(const_cast<uint64_t*>(stamp_), sizeof(uint64_t));
  if (fd_ >= 0) close(fd_);  // also drops the flock
}

// Calling it again on an open lock changes nothing.
bool StateLock::Open(const std::string& dir) {
  if (fd_ >= 0) return true;
  fd_ = open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  // The stamp needs 8 bytes of file before it can be mapped (older folders have an empty lock).
  struct stat st;
  // Size check and growth run under the lock, so two processes can't interleave them. ftruncate
  // fills with zeros, so a new stamp starts at 0, while a file of 8 bytes or more keeps its stamp.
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

// Nests: only the outermost call takes the flock, and each successful call needs its own Release.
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

// A plain memory read through the shared mapping, without a system call; 0 also stands for "not
// open".
uint64_t StateLock::Stamp() const { return stamp_ ? *stamp_ : 0; }

// Call with the lock held: the increment is a separate read and write, so two unserialised callers
// could lose one.
uint64_t StateLock::Bump() {
  if (!stamp_) return 0;
  *stamp_ = *stamp_ + 1;
  return *stamp_;
}

FolderLock::FolderLock(const std::string& dir) {
  if (lock_.Open(dir)) lock_.Acquire();
}

// If the constructor didn't get the lock, the depth is still 0 and Release does nothing.
FolderLock::~FolderLock() { lock_.Release(); }

static bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A write that takes 0 bytes counts as failure, otherwise the loop might never end.
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool WriteFileAtomic(const std::string& dir, const std::string& name, std::span<const uint8_t> data) {
  // The temporary file sits in the same folder because rename can't cross file systems; the
  // process id keeps writers in different processes apart.
  std::string tmp = dir + "/." + name + ".tmp." + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  // close may report a delayed write error, so its result counts before the rename replaces the
  // old file.
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(tmp.c_str(), (dir + "/" + name).c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

bool WriteTextAtomic(const std::string& dir, const std::string& name, const std::string& text) {
  return WriteFileAtomic(dir, name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Adds at the current end of the file, creating it if needed. After a failure part of the text may
// already be there.
bool AppendText(const std::string& dir, const std::string& name, const std::string& text) {
  int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return (close(fd) == 0) && ok;
}

}  // namespace sim

namespace sim {
namespace {

constexpr uint8_t kJournalMagic[4] = {'N', 'V', 'J', '1'};
constexpr size_t kJournalRecordHead = 16;  // u64 offset, u64 length (little-endian), then the bytes

void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
std::string JournalName(const std::string& name) { return name + ".journal"; }

// Sorted, merged and clipped to `size`.
std::vector<ByteRange> Normalise(std::vector<ByteRange> ranges, size_t size) {
  std::vector<ByteRange> out;
  for (ByteRange& r : ranges) {
    if (r.Offset >= size) continue;
    // Clips without computing Offset + Length, which could overflow; the check above keeps the
    // subtraction from wrapping.
    r.Length = std::min(r.Length, size - r.Offset);
    if (r.Length != 0) out.push_back(r);
  }
  std::sort(out.begin(), out.end(), [](const ByteRange& a, const ByteRange& b) { return a.Offset < b.Offset; });
  std::vector<ByteRange> merged;
  for (const ByteRange& r : out) {
    // Touching ranges merge too: with size 6, {0,4} and {4,4} become {0,4} and {4,2}, then {0,6}.
    if (!merged.empty() && r.Offset <= merged.back().Offset + merged.back().Length) {
      ByteRange& m = merged.back();
      m.Length = std::max(m.Offset + m.Length, r.Offset + r.Length) - m.Offset;
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

bool PwriteAll(int fd, const uint8_t* p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
    at += w;
  }
  return true;
}

}  // namespace

// `data` is the complete new content, of which only `ranges` are written. False before the journal
// exists leaves the file untouched; false after it leaves the journal for ReplayJournal.
bool WriteRangesInPlace(const std::string& dir, const std::string& name, std::span<const uint8_t> data,
                        std::vector<ByteRange> ranges) {
  const std::string path = dir + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  // Offsets only make sense in a regular file of exactly the image's size, so this path can't
  // create or resize one.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != data.size()) {
    close(fd);
    return false;
  }
  ranges = Normalise(std::move(ranges), data.size());
  std::vector<uint8_t> journal(std::begin(kJournalMagic), std::end(kJournalMagic));
  for (const ByteRange& r : ranges) {
    Put64(journal, r.Offset);
    Put64(journal, r.Length);
    journal.insert(journal.end(), data.begin() + ptrdiff_t(r.Offset), data.begin() + ptrdiff_t(r.Offset + r.Length));
  }
  // Must be complete before the first byte of the target changes, since a half-done update can
  // only be finished from it. One range of 2 bytes makes a journal of 4 + 16 + 2 = 22 bytes.
  bool ok = WriteFileAtomic(dir, JournalName(name), journal);
  for (size_t i = 0; ok && i < ranges.size(); ++i)
    ok = PwriteAll(fd, data.data() + ranges[i].Offset, ranges[i].Length, off_t(ranges[i].Offset));
  ok = (close(fd) == 0) && ok;
  if (ok) RemoveJournal(dir, name);
  return ok;
}

// `data` must hold the file's current content and is updated along with it. Replaying twice gives
// the same bytes, so an interrupted replay can simply run again.
bool ReplayJournal(const std::string& dir, const std::string& name, std::vector<uint8_t>& data) {
  std::vector<uint8_t> journal;
  if (!ReadWholeFile(dir + "/" + JournalName(name), journal)) return true;
  // Checked whole before anything is applied: a journal for another image changes nothing.
  bool fits = journal.size() >= sizeof kJournalMagic && std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), journal.begin());
  std::vector<std::pair<ByteRange, size_t>> records;  // range, position of its bytes in the journal
  for (size_t at = sizeof kJournalMagic; fits && at < journal.size();) {
    fits = journal.size() - at >= kJournalRecordHead;
    if (!fits) break;
    const uint64_t offset = Get64(&journal[at]), length = Get64(&journal[at + 8]);
    at += kJournalRecordHead;
    // The order matters: offset <= data.size() is tested before the subtraction, which would
    // otherwise wrap. For 100 bytes of data, offset 90 with length 10 fits and length 11 doesn't.
    fits = length <= journal.size() - at && offset <= data.size() && length <= data.size() - offset;
    if (fits) records.push_back({{size_t(offset), size_t(length)}, at});
    // The clamp keeps `at` inside the journal even when a bad length is about to end the loop.
    at += size_t(std::min<uint64_t>(length, journal.size() - at));
  }
  if (fits) {
    for (const auto& [r, at] : records)
      std::copy_n(journal.begin() + ptrdiff_t(at), r.Length, data.begin() + ptrdiff_t(r.Offset));
    // On failure the journal stays, so a later call can try again.
    if (!WriteFileAtomic(dir, name, data)) return false;
  }
  RemoveJournal(dir, name);
  return true;
}

void RemoveJournal(const std::string& dir, const std::string& name) {
  unlink((dir + "/" + JournalName(name)).c_str());
}

}  // namespace sim
