#include "sim/sim_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// If the constructor didn't get the lock, the depth is still 0 and Release does nothing.
FolderLock::~FolderLock() { lock_.Release(); }

static std::string TempName(const std::string& dir, const std::string& name) { return dir + "/." + name + ".tmp"; }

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
  // One fixed name per file: writes hold the folder's lock, so no two processes share it.
  std::string tmp = TempName(dir, name);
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

// The journal: magic, the companion (u64 name length, name, u64 text length, text; an empty name
// for none), the kind (u8: 0 ranges follow, 1 the new image waits under its temporary name), then
// for kind 0 the ranges (u64 offset, u64 length, little-endian, then the bytes).
constexpr uint8_t kJournalMagic[4] = {'N', 'V', 'J', '2'};
constexpr size_t kJournalRecordHead = 16;
constexpr uint8_t kJournalRanges = 0, kJournalWhole = 1;

void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
std::string JournalName(const std::string& name) { return name + ".journal"; }

std::vector<uint8_t> JournalHead(const Companion* with, uint8_t kind) {
  std::vector<uint8_t> journal(std::begin(kJournalMagic), std::end(kJournalMagic));
  const std::string name = with ? with->Name : std::string(), text = with ? with->Text : std::string();
  Put64(journal, name.size());
  journal.insert(journal.end(), name.begin(), name.end());
  Put64(journal, text.size());
  journal.insert(journal.end(), text.begin(), text.end());
  journal.push_back(kind);
  return journal;
}

// A journal read back: every length checked against what is there before anything is used.
struct Journal {
  Companion With;
  uint8_t Kind = kJournalRanges;
  std::vector<std::pair<ByteRange, size_t>> Ranges;  // range, position of its bytes in the journal
};

bool ReadText(const std::vector<uint8_t>& j, size_t& at, std::string& out) {
  if (j.size() - at < 8) return false;
  const uint64_t length = Get64(&j[at]);
  at += 8;
  if (length > j.size() - at) return false;
  out.assign(j.begin() + ptrdiff_t(at), j.begin() + ptrdiff_t(at + length));
  at += size_t(length);
  return true;
}

// False when the journal is damaged or does not fit an image of `size` bytes.
bool ParseJournal(const std::vector<uint8_t>& j, size_t size, Journal& out) {
  if (j.size() < sizeof kJournalMagic || !std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), j.begin()))
    return false;
  size_t at = sizeof kJournalMagic;
  if (!ReadText(j, at, out.With.Name) || !ReadText(j, at, out.With.Text) || at >= j.size()) return false;
  // A companion is a plain name in the same folder.
  if (out.With.Name.find('/') != std::string::npos || out.With.Name.find('\\') != std::string::npos ||
      out.With.Name == "." || out.With.Name == "..")
    return false;
  out.Kind = j[at++];
  if (out.Kind == kJournalWhole) return at == j.size();
  if (out.Kind != kJournalRanges) return false;
  while (at < j.size()) {
    if (j.size() - at < kJournalRecordHead) return false;
    const uint64_t offset = Get64(&j[at]), length = Get64(&j[at + 8]);
    at += kJournalRecordHead;
    if (length > j.size() - at || offset > size || length > size - offset) return false;
    out.Ranges.push_back({{size_t(offset), size_t(length)}, at});
    at += size_t(length);
  }
  return true;
}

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
                        std::vector<ByteRange> ranges, const Companion* with) {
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
  // A companion is saved even when only fresh bytes changed.
  if (!ok || (ranges.empty() && !with)) {
    HostClose(fd);
    return ok;
  }
  std::vector<uint8_t> journal = JournalHead(with, kJournalRanges);
  for (const ByteRange& r : ranges) {
    Put64(journal, r.Offset);
    Put64(journal, r.Length);
    journal.insert(journal.end(), data.begin() + ptrdiff_t(r.Offset), data.begin() + ptrdiff_t(r.Offset + r.Length));
  }
  ok = WriteFileAtomic(dir, JournalName(name), journal);
  SimKillPoint("journal");
  for (size_t i = 0; ok && i < ranges.size(); ++i)
    ok = PwriteAll(fd, data.data() + ranges[i].Offset, ranges[i].Length, uint64_t(ranges[i].Offset));
  HostClose(fd);
  SimKillPoint("image");
  if (ok && with) ok = WriteTextAtomic(dir, with->Name, with->Text);
  // On a failure the journal stays: the next load completes the save.
  if (ok) RemoveJournal(dir, name);
  return ok;
}

bool WriteWholeWith(const std::string& dir, const std::string& name, std::span<const uint8_t> data,
                    const Companion& with) {
  RemoveJournal(dir, name);
  const std::string tmp = TempName(dir, name);
  int fd = HostOpenWrite(tmp.c_str(), HostWriteMode::Create);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  HostClose(fd);
  // From here on the save is made: the journal says the image waits under its temporary name.
  ok = ok && WriteFileAtomic(dir, JournalName(name), JournalHead(&with, kJournalWhole));
  if (!ok) {
    HostRemoveFile(tmp.c_str());
    return false;
  }
  SimKillPoint("journal");
  ok = HostReplaceFile(tmp.c_str(), (dir + "/" + name).c_str());
  SimKillPoint("image");
  ok = ok && WriteTextAtomic(dir, with.Name, with.Text);
  if (ok) RemoveJournal(dir, name);
  return ok;
}

bool ReplayJournal(const std::string& dir, const std::string& name, std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(dir + "/" + JournalName(name), bytes)) return true;
  // Checked whole before anything is applied: a journal for another image changes nothing.
  Journal j;
  if (ParseJournal(bytes, data.size(), j)) {
    if (j.Kind == kJournalWhole) {
      // Put in place unless that already happened before the stop.
      const std::string tmp = TempName(dir, name);
      std::vector<uint8_t> image;
      if (ReadWholeFile(tmp, image)) {
        if (!HostReplaceFile(tmp.c_str(), (dir + "/" + name).c_str())) return false;
        data = std::move(image);
      }
    } else {
      for (const auto& [r, at] : j.Ranges)
        std::copy_n(bytes.begin() + ptrdiff_t(at), r.Length, data.begin() + ptrdiff_t(r.Offset));
      if (!WriteFileAtomic(dir, name, data)) return false;
    }
    if (!j.With.Name.empty() && !WriteTextAtomic(dir, j.With.Name, j.With.Text)) return false;
  }
  RemoveJournal(dir, name);
  return true;
}

bool ReplayPendingSave(const std::string& dir, const std::string& name) {
  if (!FileExists(dir + "/" + JournalName(name))) return true;
  std::vector<uint8_t> data;
  ReadWholeFile(dir + "/" + name, data);
  return ReplayJournal(dir, name, data);
}

void RemoveJournal(const std::string& dir, const std::string& name) {
  HostRemoveFile((dir + "/" + JournalName(name)).c_str());
}

void SimKillPoint(const char* point) {
  static std::string wanted;
  static long at = -1;
  static bool read = false;
  static long passed = 0;
  if (!read) {
    read = true;
    std::string text;
    if (Host().GetEnvironment("VELMAR_SIM_KILL", text)) {
      const size_t colon = text.find(':');
      char* end = nullptr;
      const long n = colon == std::string::npos ? -1 : std::strtol(text.c_str() + colon + 1, &end, 10);
      if (n > 0 && end && *end == '\0') {
        wanted = text.substr(0, colon);
        at = n;
      }
    }
  }
  if (at <= 0 || wanted != point || ++passed != at) return;
  std::fflush(nullptr);
  std::_Exit(137);  // as a SIGKILL would: nothing after this runs
}

void RemoveStaleTemporaries(const std::string& dir, const std::string& name) {
  for (const std::string& n : {name, JournalName(name)}) {
    const std::string tmp = TempName(dir, n);
    if (FileExists(tmp)) HostRemoveFile(tmp.c_str());
  }
}

}  // namespace sim
