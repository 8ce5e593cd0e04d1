#include "sim/sim_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"

namespace sim {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  int fd = HostOpenRead(path.c_str());
  if (fd < 0) return false;
  // Read straight into a buffer of the file's size (a flash image is tens of MiB); it grows
  // should the file grow meanwhile.
  uint64_t size = 0;
  size_t have = 0;
  out.resize(HostDescriptorSize(fd, &size) ? size_t(size) : 0);
  for (;;) {
    if (have == out.size()) out.resize(out.size() + 65536);
    int64_t n = HostRead(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      HostClose(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    have += size_t(n);
  }
  out.resize(have);
  HostClose(fd);
  return true;
}

bool ReadTextFile(const std::string& path, std::string& out) {
  std::vector<uint8_t> b;
  if (!ReadWholeFile(path, b)) return false;
  out.assign(b.begin(), b.end());
  return true;
}

bool FileExists(const std::string& path) {
  HostPathInfo info;
  return HostQueryPath(path.c_str(), &info);
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  return Host().CreateDirectories(path);
}

StateLock::~StateLock() = default;

bool StateLock::Open(const std::string& dir) { return file_.Open((dir + "/lock").c_str()); }

bool StateLock::Acquire() {
  if (!file_.IsOpen()) return false;
  if (depth_ == 0 && !file_.Lock()) return false;
  ++depth_;
  return true;
}

void StateLock::Release() {
  if (depth_ > 0 && --depth_ == 0) file_.Unlock();
}

void StateLock::Close() {
  depth_ = 0;
  file_.Close();
}

uint64_t StateLock::Stamp() const { return file_.Counter() ? *file_.Counter() : 0; }

uint64_t StateLock::Bump() {
  volatile uint64_t* stamp = file_.Counter();
  if (!stamp) return 0;
  *stamp = *stamp + 1;
  return *stamp;
}

FolderLock::FolderLock(const std::string& dir) {
  if (lock_.Open(dir)) lock_.Acquire();
}

FolderLock::~FolderLock() { lock_.Release(); }

static bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    int64_t w = HostWrite(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool WriteFileAtomic(const std::string& dir, const std::string& name, std::span<const uint8_t> data) {
  std::string tmp = dir + "/." + name + ".tmp." + std::to_string(Host().ProcessId());
  int fd = HostOpenWrite(tmp.c_str(), HostWriteMode::Create);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  HostClose(fd);
  if (ok) ok = HostReplaceFile(tmp.c_str(), (dir + "/" + name).c_str());
  if (!ok) HostRemoveFile(tmp.c_str());
  return ok;
}

bool WriteTextAtomic(const std::string& dir, const std::string& name, const std::string& text) {
  return WriteFileAtomic(dir, name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool AppendText(const std::string& dir, const std::string& name, const std::string& text) {
  int fd = HostOpenWrite((dir + "/" + name).c_str(), HostWriteMode::Append);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  HostClose(fd);
  return ok;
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
    r.Length = std::min(r.Length, size - r.Offset);
    if (r.Length != 0) out.push_back(r);
  }
  std::sort(out.begin(), out.end(), [](const ByteRange& a, const ByteRange& b) { return a.Offset < b.Offset; });
  std::vector<ByteRange> merged;
  for (const ByteRange& r : out) {
    if (!merged.empty() && r.Offset <= merged.back().Offset + merged.back().Length) {
      ByteRange& m = merged.back();
      m.Length = std::max(m.Offset + m.Length, r.Offset + r.Length) - m.Offset;
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

bool PwriteAll(int fd, const uint8_t* p, size_t n, uint64_t at) {
  while (n > 0) {
    int64_t w = HostWriteAt(fd, p, n, at);
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
    at += uint64_t(w);
  }
  return true;
}

}  // namespace

bool WriteRangesInPlace(const std::string& dir, const std::string& name, std::span<const uint8_t> data,
                        std::vector<ByteRange> ranges) {
  const std::string path = dir + "/" + name;
  int fd = HostOpenWrite(path.c_str(), HostWriteMode::Existing);
  if (fd < 0) return false;
  uint64_t size = 0;
  if (!HostDescriptorSize(fd, &size) || size > data.size()) {
    HostClose(fd);
    return false;
  }
  // A file that ends before the ranges grows by erased bytes first, which it reads as already.
  size_t end = 0;
  for (const ByteRange& r : ranges)
    if (r.Offset < data.size()) end = std::max(end, r.Offset + std::min(r.Length, data.size() - r.Offset));
  bool ok = true;
  if (end > size) {
    const std::vector<uint8_t> erased(std::min<size_t>(end - size_t(size), 1 << 20), 0xFF);
    for (size_t at = size_t(size); ok && at < end; at += erased.size())
      ok = PwriteAll(fd, erased.data(), std::min(erased.size(), end - at), uint64_t(at));
  }
  std::vector<ByteRange> fresh;
  for (const ByteRange& r : ranges)
    if (r.Fresh) fresh.push_back(r);
  std::erase_if(ranges, [](const ByteRange& r) { return r.Fresh; });
  fresh = Normalise(std::move(fresh), data.size());
  for (size_t i = 0; ok && i < fresh.size(); ++i)
    ok = PwriteAll(fd, data.data() + fresh[i].Offset, fresh[i].Length, uint64_t(fresh[i].Offset));
  ranges = Normalise(std::move(ranges), data.size());
  if (!ok || ranges.empty()) {
    HostClose(fd);
    return ok;
  }
  std::vector<uint8_t> journal(std::begin(kJournalMagic), std::end(kJournalMagic));
  for (const ByteRange& r : ranges) {
    Put64(journal, r.Offset);
    Put64(journal, r.Length);
    journal.insert(journal.end(), data.begin() + ptrdiff_t(r.Offset), data.begin() + ptrdiff_t(r.Offset + r.Length));
  }
  ok = WriteFileAtomic(dir, JournalName(name), journal);
  for (size_t i = 0; ok && i < ranges.size(); ++i)
    ok = PwriteAll(fd, data.data() + ranges[i].Offset, ranges[i].Length, uint64_t(ranges[i].Offset));
  HostClose(fd);
  if (ok) RemoveJournal(dir, name);
  return ok;
}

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
    fits = length <= journal.size() - at && offset <= data.size() && length <= data.size() - offset;
    if (fits) records.push_back({{size_t(offset), size_t(length)}, at});
    at += size_t(std::min<uint64_t>(length, journal.size() - at));
  }
  if (fits) {
    for (const auto& [r, at] : records)
      std::copy_n(journal.begin() + ptrdiff_t(at), r.Length, data.begin() + ptrdiff_t(r.Offset));
    if (!WriteFileAtomic(dir, name, data)) return false;
  }
  RemoveJournal(dir, name);
  return true;
}

void RemoveJournal(const std::string& dir, const std::string& name) {
  HostRemoveFile((dir + "/" + JournalName(name)).c_str());
}

}  // namespace sim
