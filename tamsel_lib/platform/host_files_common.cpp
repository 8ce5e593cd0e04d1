// The file layer's parts that are the same on every system; the system calls are in
// host_files.cpp (POSIX) and host_files_windows.cpp.
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_files_internal.h"

namespace {

HostFileError ReadIntoVector(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes, int* errnoOut,
                             bool config) {
  bytes->clear();
  int unused = 0;
  size_t got = 0;
  HostFileError result = HostReadWholeFile(
      path, maxBytes,
      [&](size_t room) {
        bytes->resize(room);
        return bytes->data();
      },
      &got, errnoOut ? *errnoOut : unused, config);
  if (result != HostFileError::None) {
    bytes->clear();
    return result;
  }
  bytes->resize(got);
  return HostFileError::None;
}

}  // namespace

HostFileError HostReadInputFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes, int* errnoOut) {
  return ReadIntoVector(path, maxBytes, bytes, errnoOut, false);
}

HostFileError HostReadConfigFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes, int* errnoOut) {
  return ReadIntoVector(path, maxBytes, bytes, errnoOut, true);
}

bool HostWriteOutputFile(const char* path, const void* bytes, size_t length, HostOutputFile* result) {
  HostOutputFile local;
  HostOutputFile* out = result ? result : &local;
  return HostOutputOpen(path, out) && HostOutputWrite(out, bytes, length) && HostOutputCommit(out);
}

bool HostWriteOutputFileOwnerOnly(const char* path, const void* bytes, size_t length, HostOutputFile* result) {
  HostOutputFile local;
  HostOutputFile* out = result ? result : &local;
  out->OwnerOnly = true;
  return HostWriteOutputFile(path, bytes, length, out);
}

HostFileBuffer& HostFileBuffer::operator=(HostFileBuffer&& other) noexcept {
  if (this != &other) {
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

HostFileError HostReadInputFile(const char* path, size_t maxBytes, HostFileBuffer* bytes, int* errnoOut) {
  bytes->clear();
  int unused = 0;
  size_t got = 0;
  HostFileError result = HostReadWholeFile(
      path, maxBytes, [&](size_t room) { return bytes->Reserve(room) ? bytes->data_ : nullptr; }, &got,
      errnoOut ? *errnoOut : unused, false);
  if (result != HostFileError::None) {
    bytes->clear();
    return result;
  }
  bytes->size_ = got;
  return HostFileError::None;
}

std::string HostFileErrorText(const char* path, HostFileError error, int errnoValue, bool targetKept) {
  std::string name = std::string("'") + (path ? path : "") + "'";
  std::string reason = errnoValue ? std::strerror(errnoValue) : "unknown error";
  switch (error) {
    case HostFileError::None:
      return std::string();
    case HostFileError::IsFolder:
      return name + " is a folder; name a file instead.";
    case HostFileError::NotRegular:
      return name + " is not a regular file.";
    case HostFileError::TooLarge:
      return name + " is too large.";
    case HostFileError::Open:
      return "Unable to open " + name + ": " + reason + ".";
    case HostFileError::Write:
      return "Unable to write " + name + ": " + reason + "." + (targetKept ? " The existing file was left unchanged." : "");
    case HostFileError::Read:
      return "Unable to read " + name + ": " + reason + ".";
    case HostFileError::Link:
      return name + " is a symbolic link; it is not followed for a file this program writes. Name the file itself.";
    case HostFileError::OtherOwner:
      return name + " belongs to another user and was left unchanged; remove it or name another file.";
    case HostFileError::Untrusted:
      return errnoValue == EACCES ? name + " can be written by other users." : name + " belongs to another user.";
  }
  return std::string();
}

