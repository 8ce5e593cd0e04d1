#pragma once
// Files of the state folder: whole-file reads, atomic whole-file writes (temporary file and
// rename) and appends, each under an exclusive flock() of the folder's "lock" file so that two
// processes never interleave their writes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tamsel_lib/platform/host_paths.h"

namespace sim {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool ReadTextFile(const std::string& path, std::string& out);
bool FileExists(const std::string& path);
bool MakeDirectories(const std::string& path);

// The folder's "lock" file. flock() on it serialises every load-change-save of the host across
// processes; its first 8 bytes hold the host's stamp, which every save moves on, so a process can
// tell with one memory read whether the state it loaded is still current. Acquire() nests within
// one process (the same open file), so a call that already holds the lock can save and log.
class StateLock {
 public:
  StateLock() = default;
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  // Opens (creating) the lock file of `dir`; false when it cannot be opened for writing.
  bool Open(const std::string& dir);
  bool IsOpen() const { return file_.IsOpen(); }
  bool Acquire();
  void Release();
  // Closes the lock file (a folder whose files are open cannot be removed on Windows).
  void Close();
  bool Held() const { return depth_ > 0; }
  // The stamp as the folder has it now; Bump() moves it on (hold the lock).
  uint64_t Stamp() const;
  uint64_t Bump();

 private:
  HostSharedLock file_;
  int depth_ = 0;
};

// Holds the folder's lock for its lifetime (exclusive).
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return lock_.Held(); }
  uint64_t Bump() { return lock_.Bump(); }

 private:
  StateLock lock_;
};

// Callers hold the FolderLock. The temporary is ".<name>.tmp": a process killed half-way leaves
// at most that one file, which the next write of the same file takes again and
// RemoveStaleTemporaries() removes.
bool WriteFileAtomic(const std::string& dir, const std::string& name, std::span<const uint8_t> data);
bool WriteTextAtomic(const std::string& dir, const std::string& name, const std::string& text);
bool AppendText(const std::string& dir, const std::string& name, const std::string& text);

// Changed byte ranges of a large file (a flash image), written in place instead of rewriting the
// whole file. The ranges go first to the file's journal ("<name>.journal", written atomically),
// then into the file, then the journal is removed. A process that stops half-way leaves the
// journal, and the next load completes that save (ReplayJournal, ReplayPendingSave); so a reader
// sees the file either before or after a whole save, as with WriteFileAtomic.
//
// A companion file (the adapter's state beside its flash) can be saved in the same step: its new
// text goes into the journal too, so a kill at any point leaves both old or, once replayed, both
// new, never a state that speaks of a flash it does not have. Callers hold the FolderLock.
struct ByteRange {
  size_t Offset = 0, Length = 0;
  // Bytes that nothing saved reads yet (flash outside every item's data, which only the journaled
  // directory will name): written in place before the journal and not into it, so each is
  // written once, and a save that stops half-way leaves them unread.
  bool Fresh = false;
};
struct Companion {
  std::string Name;
  std::string Text;
};
// The file may be shorter than data (its end reads as erased flash): it is first extended with
// 0xFF bytes to the end of the last range. False when the file is not there or longer than data
// (write it whole then) or a write fails. Ranges may overlap and are clipped to the data.
bool WriteRangesInPlace(const std::string& dir, const std::string& name, std::span<const uint8_t> data,
                        std::vector<ByteRange> ranges, const Companion* with = nullptr);
// The whole file and its companion in one step (the new image is made under its temporary name
// first and put in place once the journal holds the companion).
bool WriteWholeWith(const std::string& dir, const std::string& name, std::span<const uint8_t> data,
                    const Companion& with);
// Completes a save a journal was left for: applies it to `data` (the file's content as read),
// writes the file whole and the companion. A journal that does not fit the data is dropped. False
// when the file cannot be written.
bool ReplayJournal(const std::string& dir, const std::string& name, std::vector<uint8_t>& data);
// The same when the caller has not read the file: reads it only when a journal is there. Run
// before the companion is read.
bool ReplayPendingSave(const std::string& dir, const std::string& name);
// Drops a journal before the file is replaced whole.
void RemoveJournal(const std::string& dir, const std::string& name);
// Test hook for kill safety: with VELMAR_SIM_KILL="point:n" the process ends at once the n-th time
// it reaches `point`, the way SIGKILL ends it (no clean-up, no exit handlers). Points: "save" (a
// call's changes are about to be saved), "journal" (a journal is written, the file not yet),
// "image" (the file is written, its companion not yet), "state" (an adapter's state is saved).
void SimKillPoint(const char* point);

// Removes the temporaries of `name` and of its journal a killed process may have left (no save
// is pending for them once ReplayPendingSave ran).
void RemoveStaleTemporaries(const std::string& dir, const std::string& name);

}  // namespace sim
