// File helpers used by the commands to read and write whole files and records.
#include "cli/zcl_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "output/zcl_status.h"

namespace {

// Reads and writes whole files by path, and does checked reads, writes and seeks on open FILE
// handles. The whole-file functions leave opening and the file-kind rules to HostReadInputFile and
// HostWriteOutputFile and turn their results into status codes and messages. The handle functions
// answer every failure with ZCL_STATUS_INVALID_SYNTAX, and formatted output passes through
// zclWriteExact. The path checks answer false for a null or empty path.
bool StatPath(const char* path, struct stat* info) { return path && path[0] && ::stat(path, info) == 0; }

}  // namespace

uint32_t zclReadWholeFile(const char* path, uint8_t** PtrBuffer, size_t* size) {
  if (!PtrBuffer || !size) return ZCL_STATUS_INVALID_SYNTAX;
  *PtrBuffer = nullptr;
  *size = 0;
  struct stat info {};
  // A folder opens for reading on this host but has no bytes to give.
  FILE* file = (StatPath(path, &info) && !S_ISDIR(info.st_mode)) ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    PrintVerbose("Failed to open the specified file %s", path ? path : "");
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  uint64_t length = 0;
  if (zclGetFileSize(file, &length) != ZCL_STATUS_SUCCESS) {
    std::fclose(file);
    PrintError("Unable to get the file handle");
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  if (length == 0) {
    std::fclose(file);
    PrintError("File length is not sufficient, size is less than 1 Byte");
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  if (length > SIZE_MAX) {
    std::fclose(file);
    PrintError("Memory allocation failed.");
    return ZCL_STATUS_NO_MEMORY;
  }
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
  if (!buffer) {
    std::fclose(file);
    PrintError("Memory allocation failed.");
    return ZCL_STATUS_NO_MEMORY;
  }
  size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (got != length) {
    std::free(buffer);
    PrintError("File read operation failed");
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  *PtrBuffer = buffer;
  *size = got;
  return ZCL_STATUS_SUCCESS;
}

void zclFreeFileBuffer(uint8_t* buffer) { std::free(buffer); }

uint32_t zclWriteWholeFile(const char* path, const void* bytes, size_t length) {
  FILE* file = (path && path[0]) ? std::fopen(path, "wb") : nullptr;
  if (!file) {
    PrintError("Unable to open the file/folder for write buffer and/or permissions not available.");
    return ZCL_STATUS_FILE_WRITE_FAILED;
  }
  size_t written = (length && bytes) ? std::fwrite(bytes, 1, length, file) : 0;
  // A full disk may only show when the buffered bytes are flushed.
  bool closed = std::fclose(file) == 0;
  if (written != length || !closed) {
    PrintError("Write failed. Written size '%zu' and actual size '%zu' bytes.", closed ? written : 0, length);
    PrintError("Unable to write the contents to the file '%s'", path);
    return ZCL_STATUS_FILE_WRITE_FAILED;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclWriteExact(FILE* file, const void* bytes, size_t length) {
  if (!file) return ZCL_STATUS_INVALID_SYNTAX;
  // Zero length succeeds without a write, while null bytes with a length count as 0 written and
  // fail. Success means stdio took the bytes; a disk error may only show when the file is flushed
  // or closed.
  size_t written = (length && bytes) ? std::fwrite(bytes, 1, length, file) : 0;
  if (written != length) {
    PrintError("Write failed. Written size '%zu' and actual size '%zu' bytes.", written, length);
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclPrintToFile(FILE* file, const char* format, ...) {
  if (!file || !format) return ZCL_STATUS_INVALID_SYNTAX;
  char text[8192];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return ZCL_STATUS_INVALID_SYNTAX;
  // vsnprintf returns the length the full text would have had. For 9000 characters n is 9000, but
  // only 8191 are in the buffer, so the length is clipped and the rest is dropped without an
  // error.
  size_t length = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
  return zclWriteExact(file, text, length);
}

uint32_t zclReadExact(FILE* file, void* buffer, size_t length) {
  if (!file || (!buffer && length)) return ZCL_STATUS_INVALID_SYNTAX;
  if (length == 0) return ZCL_STATUS_SUCCESS;
  // End of file and a read error give the same status, and by then the buffer may be partly filled
  // and the position moved.
  return std::fread(buffer, 1, length, file) == length ? ZCL_STATUS_SUCCESS : ZCL_STATUS_INVALID_SYNTAX;
}

uint32_t zclGetFileSize(FILE* file, uint64_t* size) {
  if (!file || !size) return ZCL_STATUS_INVALID_SYNTAX;
  off_t old = ::ftello(file);
  if (old < 0 || ::fseeko(file, 0, SEEK_END) != 0) return ZCL_STATUS_INVALID_SYNTAX;
  off_t end = ::ftello(file);
  // Seeking back comes before the test of end, so the old position is restored even when the size
  // could not be read.
  if (::fseeko(file, old, SEEK_SET) != 0 || end < 0) return ZCL_STATUS_INVALID_SYNTAX;
  *size = static_cast<uint64_t>(end);
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclSeek(FILE* file, int64_t offset, int origin) {
  if (!file) return ZCL_STATUS_INVALID_SYNTAX;
  if (::fseeko(file, static_cast<off_t>(offset), origin) != 0) {
    PrintDebug("File seek failed with error code: %d", errno);
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

// A folder or device counts as existing too, which is why zclRunBatch also asks zclIsDirectory.
bool zclFileExists(const char* path) {
  struct stat info {};
  return StatPath(path, &info);
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool zclIsDirectory(const char* path) {
  struct stat info {};
  return StatPath(path, &info) && S_ISDIR(info.st_mode);
}

bool zclIsBinaryFile(const char* path) {
  if (zclIsDirectory(path)) return false;
  FILE* file = (path && path[0]) ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  unsigned char bytes[512];
  size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  for (size_t i = 0; i < got; ++i) {
    unsigned char c = bytes[i];
    // UTF-8 text with a non-ASCII character in the bytes examined counts as binary, for example
    // 0xC3 0xA9.
    if (c > 0x7E) return true;
    if (c < 0x20 && c != 0 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}
