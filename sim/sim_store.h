#pragma once
// Files of the state folder: whole-file reads, atomic whole-file writes (temporary file and
// rename) and appends, each under an exclusive flock() of the folder's "lock" file so that two
// processes never interleave their writes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool ReadTextFile(const std::string& path, std::string& out);
bool FileExists(const std::string& path);
bool MakeDirectories(const std::string& path);

// Holds the folder's lock for its lifetime (exclusive).
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Callers hold the FolderLock.
bool WriteFileAtomic(const std::string& dir, const std::string& name, std::span<const uint8_t> data);
bool WriteTextAtomic(const std::string& dir, const std::string& name, const std::string& text);
bool AppendText(const std::string& dir, const std::string& name, const std::string& text);

}  // namespace sim
