#pragma once
// Files the user names, written and read the same way by every command and by the library.
//
// Output: a regular file, or a name that does not exist yet, is written to an unnamed file in
// the same folder (or, where the file system has none, under a hidden temporary name) and put in
// place only once every byte is on disk, so a failure (disk full, file size limit, a kill, even
// SIGKILL where unnamed files exist) never leaves a partial file and never destroys the old one.
// The program may run as root in a folder others can write, so:
//  - a symbolic link is never followed to a file that would be created or replaced; only a link
//    owned by this user or root that leads to a device, FIFO or socket is written through;
//  - an existing file is replaced only when it belongs to this user (it then keeps its mode);
//    another user's file or FIFO is refused and left as it is; a new file is never given away;
//  - a device node or a FIFO the user names is written in place, never replaced.
// A folder is refused. Temporary names are removed on every failure and also when the process is
// ended by SIGINT, SIGTERM or SIGHUP.
//
// Input read whole: only a regular file of bounded size, so a FIFO cannot block the run and a
// device such as /dev/zero cannot feed it forever.
//
// These helpers never print: a caller shows HostFileErrorText in its own way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

enum class HostFileError {
  None,
  IsFolder,    // the name is a folder (or a link to one)
  NotRegular,  // input: a device, FIFO or socket
  TooLarge,    // input: larger than the caller's bound
  Open,        // cannot be created or opened (Errno says why)
  Write,       // a write, flush or rename failed (Errno says why)
  Read,        // a read failed (Errno says why)
  Link,        // output: a symbolic link that is not followed
  OtherOwner,  // output: an existing file or FIFO of another user, left unchanged
  Untrusted,   // configuration: another user's file, or one others may write (EPERM / EACCES)
};

// One output file being written. Not copyable; a file still open when it goes out of scope is
// abandoned (temporary removed).
struct HostOutputFile {
  HostOutputFile() = default;
  HostOutputFile(const HostOutputFile&) = delete;
  HostOutputFile& operator=(const HostOutputFile&) = delete;
  ~HostOutputFile();

  std::string Path;       // the name the user gave
  std::string TempPath;   // the hidden temporary name; empty when unnamed or written in place
  std::string Folder;     // the target's folder, for an unnamed file
  bool Unnamed = false;   // written to an unnamed file, given its name on commit
  int Fd = -1;
  int Slot = -1;          // place in the signal clean-up list, -1 when none
  bool TargetExisted = false;
  // Set before HostOutputOpen for files that hold secrets (keys, tokens, adapter backups, dumps,
  // option scripts, logs): the file is readable and writable by its owner only, whatever the
  // old file's mode or the umask.
  bool OwnerOnly = false;
  uint64_t Written = 0;   // bytes handed to the file so far
  HostFileError Error = HostFileError::None;
  int Errno = 0;
};

// Each returns true on success. On failure the file is already closed, the temporary removed,
// and Error/Errno say what went wrong.
bool HostOutputOpen(const char* path, HostOutputFile* out);
bool HostOutputWrite(HostOutputFile* out, const void* bytes, size_t length);
// Flushes to disk, closes and renames the temporary over the target.
bool HostOutputCommit(HostOutputFile* out);
// Closes and removes the temporary (a file written in place keeps what was written).
void HostOutputAbandon(HostOutputFile* out);

// For tests: false makes outputs take the hidden-temporary path, as on a file system without
// unnamed files (true again restores the usual choice).
void HostOutputAllowUnnamed(bool allowed);

// Open, write, commit in one call. `result` (optional) receives the outcome for the message.
bool HostWriteOutputFile(const char* path, const void* bytes, size_t length, HostOutputFile* result = nullptr);
// The same for a file that holds a secret (HostOutputFile::OwnerOnly).
bool HostWriteOutputFileOwnerOnly(const char* path, const void* bytes, size_t length,
                                  HostOutputFile* result = nullptr);

// Reads a regular file of at most maxBytes bytes whole. Returns HostFileError::None on success;
// errnoOut (optional) receives the reason of an Open/Read failure.
HostFileError HostReadInputFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes,
                                int* errnoOut = nullptr);

// The same for a configuration file, which someone else could have planted where the program
// runs: read only when it is a regular file owned by this user or root that nobody else may
// write; Untrusted otherwise, errnoOut EPERM (another owner) or EACCES (writable by others).
HostFileError HostReadConfigFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes,
                                 int* errnoOut = nullptr);

// The bytes of an input file, for inputs of up to hundreds of megabytes (packages) that are read
// once and checked once. The memory is not cleared by the program before the read, and a large
// buffer is taken in huge pages: clearing or faulting in 256 MiB page by page would cost many
// times the check itself. Only the bytes read are ever exposed. Movable, not copyable.
class HostFileBuffer {
 public:
  HostFileBuffer() = default;
  HostFileBuffer(const HostFileBuffer&) = delete;
  HostFileBuffer& operator=(const HostFileBuffer&) = delete;
  HostFileBuffer(HostFileBuffer&& other) noexcept { *this = std::move(other); }
  HostFileBuffer& operator=(HostFileBuffer&& other) noexcept;
  ~HostFileBuffer() { clear(); }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }
  // Empties the buffer and gives its memory back.
  void clear();

 private:
  friend HostFileError HostReadInputFile(const char*, size_t, HostFileBuffer*, int*);
  // Room for `length` bytes, keeping those read so far; false (memory unchanged) without it.
  bool Reserve(size_t length);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // length of the mapping at data_
};

// The same read into a HostFileBuffer (emptied first, and left empty on failure). A buffer that
// cannot be had is a Read failure with ENOMEM.
HostFileError HostReadInputFile(const char* path, size_t maxBytes, HostFileBuffer* bytes, int* errnoOut = nullptr);

// True when the output was refused to keep another user's link or file out of reach: a reason
// every caller shows, whatever it prints for other failures.
inline bool HostOutputRefused(const HostOutputFile& f) {
  return f.Error == HostFileError::Link || f.Error == HostFileError::OtherOwner;
}

// A log file the program appends to, open for reading and appending: never through a link and
// only a regular file of this user's; a missing one is created owner-only, and *created (when
// given) says so. `truncate` empties it first. Null with errno set (ELOOP for a link, EPERM for
// another user's file, EINVAL for a file that is not regular).
std::FILE* HostOpenLogFile(const char* path, bool truncate, bool* created = nullptr);

// A file of code the program hands to the operating system to run with its privileges (the
// helper driver next to the program): taken only when it is a regular file (not a link) owned by
// this user or root that neither it nor its folder can be written by anyone else. Empty when it
// may be used; otherwise the reason, e.g. "others can write its folder '/opt/x/sdrv/win'".
std::string HostTrustedCodeFileRefusal(const char* path);

// One sentence for the user, e.g. "'out.bin' is a folder; name a file to write to.".
std::string HostFileErrorText(const char* path, HostFileError error, int errnoValue, bool targetKept = false);
inline std::string HostFileErrorText(const HostOutputFile& f) {
  return HostFileErrorText(f.Path.c_str(), f.Error, f.Errno, f.TargetExisted && (f.Unnamed || !f.TempPath.empty()));
}

// Removal of temporary files when the process is interrupted. Up to HOST_TEMP_SLOTS paths are
// kept in a fixed list that the signal handler walks (it only calls unlink and re-raises the
// signal with its default action, so the exit status still says which signal ended the run).
// The handlers are installed on first use for SIGINT, SIGTERM and SIGHUP unless the signal is
// ignored; SIGXFSZ is ignored so a file size limit shows as a failed write instead of a kill.
constexpr int HOST_TEMP_SLOTS = 16;
int HostRegisterTempFile(const char* path);  // slot, or -1 when the list is full or path too long
void HostReleaseTempFile(int slot);

// A folder for the scratch files of one operation, made under the host's temporary folder with
// a name nobody can guess and entered by this user only, so no other user can plant a file or
// link where the operation writes. Its files are created exclusively (never an existing file,
// never through a link) and each is removed on SIGINT/SIGTERM/SIGHUP like any temporary file,
// and so is the folder. A file whose name the caller does not need is unnamed where the file
// system allows (it vanishes with the process, even on SIGKILL), and then no folder is made.
// Remove() (also on destruction) deletes the files made through it and the folder.
struct HostScratchFolder {
  HostScratchFolder() = default;
  HostScratchFolder(const HostScratchFolder&) = delete;
  HostScratchFolder& operator=(const HostScratchFolder&) = delete;
  ~HostScratchFolder() { Remove(); }

  // Names the folder; it is made on the first named file. False (errno set) when the host's
  // temporary folder cannot hold it.
  bool Create(const char* prefix);
  // A new file `name` in the folder, open for reading and writing: its descriptor, or -1 with
  // errno. *path receives its full name; without `path` the file is unnamed where possible.
  int NewFile(const char* name, std::string* path);
  // Closes the descriptor and deletes a file made by NewFile.
  void RemoveFile(int fd, const std::string& path);
  void Remove();

  std::string Path;  // empty until the folder is made

 private:
  bool MakeFolder();
  std::string prefix_;
  bool named_ = false;  // Create was called
  int folderSlot_ = -1;
  struct Entry {
    std::string Path;
    int Slot;
  };
  std::vector<Entry> files_;
};
