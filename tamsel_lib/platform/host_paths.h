#pragma once
// Small file-system and time services for code above the platform that is not writing a user's
// output file (host_files.h does that): what a name is, removing a file, making a folder, reading
// a file through a descriptor, the calendar fields of an instant. Each system has its own twin;
// names are UTF-8 everywhere, and every file is opened in binary mode.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

enum class HostPathType { Missing, Regular, Folder, Other };

struct HostPathInfo {
  HostPathType Type = HostPathType::Missing;
  bool Link = false;   // without following: the name is a link (a reparse point on Windows)
  bool Mine = false;   // owned by this user or by the administrator (root, Administrators)
  uint64_t Size = 0;
  int64_t ModifiedNs = 0;  // last change of the content, nanoseconds since 1970 (UTC)
  int Errno = 0;       // why the query failed (ENOENT when the name does not exist)
};

// What `path` is. followLinks=false looks at a link itself. False when the name does not exist
// or cannot be looked at (info->Errno says which, info->Type stays Missing).
bool HostQueryPath(const char* path, HostPathInfo* info, bool followLinks = true);
inline bool HostIsFolder(const char* path) {
  HostPathInfo info;
  return HostQueryPath(path, &info) && info.Type == HostPathType::Folder;
}
inline bool HostIsRegularFile(const char* path) {
  HostPathInfo info;
  return HostQueryPath(path, &info) && info.Type == HostPathType::Regular;
}

// Removes a file (never a folder); false with errno set.
bool HostRemoveFile(const char* path);
// Removes an empty folder; false with errno set.
bool HostRemoveFolder(const char* path);
// Makes one folder, only the user may enter when ownerOnly; false with errno set (EEXIST when
// the name exists).
bool HostMakeFolder(const char* path, bool ownerOnly);
// Makes each missing folder of the path only the user may enter (those that exist stay as they
// are); true when the path then is a folder.
bool HostMakePrivateFolders(const std::string& path);
// Whether this process may write the existing name.
bool HostMayWrite(const char* path);
// Whether a file could be written there, without changing anything: an existing file is opened
// for writing without truncation, a missing one is made exclusively and removed again; a device
// or FIFO is only checked for permission (opening a FIFO would wait for a reader).
bool HostProbeWritable(const char* path);

// A file opened for reading in binary mode, not inherited by child processes; null with errno.
std::FILE* HostOpenReadStream(const char* path);
// The size of an open stream's file; false when unknown.
bool HostStreamSize(std::FILE* f, uint64_t* size);

// Descriptors for reading and writing without the C streams. HostOpenRead never follows a link
// and refuses what is not a regular file (EINVAL).
int HostOpenRead(const char* path);
// Creates a file if missing (owner-only), never through a link; keeps the content. True when the
// name then is a regular file of this user's.
bool HostTouchPrivateFile(const char* path);
// Opens for writing (binary, not inherited, never through a link): Create makes or empties the
// file, Append makes it or adds at its end, Existing writes an existing regular file in place.
enum class HostWriteMode { Create, Append, Existing };
int HostOpenWrite(const char* path, HostWriteMode mode);
// Puts `from` in the place of `to`, replacing a file that is there; false with errno set.
bool HostReplaceFile(const char* from, const char* to);
int64_t HostWriteAt(int fd, const void* bytes, size_t length, uint64_t offset);  // -1 with errno
bool HostSetSize(int fd, uint64_t size);
int64_t HostRead(int fd, void* bytes, size_t length);                     // -1 with errno
int64_t HostReadAt(int fd, void* bytes, size_t length, uint64_t offset);  // -1 with errno
int64_t HostWrite(int fd, const void* bytes, size_t length);              // -1 with errno
bool HostDescriptorSize(int fd, uint64_t* size);
void HostClose(int fd);

// The calendar fields of an instant in local time or UTC; false when it cannot be shown.
// zoneName (optional) receives the zone's short name, e.g. "UTC" or "CET".
bool HostCalendarTime(int64_t epochSeconds, bool local, std::tm* out, std::string* zoneName = nullptr);

// Whether an errno value says the disk, a quota or a file size limit had no room.
bool HostIsNoSpaceError(int errnoValue);

// Whether certificates are trusted through the system's own store (the Windows certificate
// store) rather than CA files the TLS library finds by itself.
bool HostTrustStoreIsNative();

// The folder separator of this system, and whether c separates folders here.
char HostPathSeparator();
bool HostIsPathSeparator(char c);
// Whether a path names its place from the top (a drive or share on Windows) rather than from
// the current folder.
bool HostIsAbsolutePath(const std::string& path);
// The folder part of a path, with its last separator ("" for a bare name).
std::string HostFolderOf(const std::string& path);

// Default places. The log's folder (with its separator at the end); the folder for this user's
// program state (history), empty when the user has none; the simulator's default host folder.
std::string HostDefaultLogFolder();
std::string HostUserStateFolder();
std::string HostDefaultSimFolder();

// A lock file shared by processes: an exclusive lock on the whole file, and its first 8 bytes
// seen by every process at once (a shared mapping), so a counter there shows whether another
// process changed something. Closed (and unlocked) on destruction.
class HostSharedLock {
 public:
  HostSharedLock() = default;
  HostSharedLock(const HostSharedLock&) = delete;
  HostSharedLock& operator=(const HostSharedLock&) = delete;
  ~HostSharedLock() { Close(); }
  // Opens or creates the file and maps its first 8 bytes; false when either fails.
  bool Open(const char* path);
  bool IsOpen() const { return fd_ >= 0; }
  bool Lock();
  void Unlock();
  void Close();
  volatile uint64_t* Counter() const { return counter_; }

 private:
  int fd_ = -1;
  [[maybe_unused]] void* mapping_ = nullptr;  // the mapping object, where the system has one
  volatile uint64_t* counter_ = nullptr;
};
