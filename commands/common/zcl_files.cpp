// File helpers used by the commands and the front end to read and write whole files and records.
#include "commands/common/zcl_files.h"


#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output/zcl_status.h"
#include "tamsel_lib/platform/host_paths.h"

uint32_t zclReadWholeFile(const char* path, uint8_t** PtrBuffer, size_t* size, size_t maxBytes,
                          HostFileError* problem) {
  if (!PtrBuffer || !size) return ZCL_STATUS_INVALID_SYNTAX;
  *PtrBuffer = nullptr;
  *size = 0;
  std::vector<uint8_t> bytes;
  int reason = 0;
  HostFileError error = HostReadInputFile(path, maxBytes, &bytes, &reason);
  if (problem) *problem = error;
  switch (error) {
    case HostFileError::None:
      break;
    case HostFileError::Open:
    case HostFileError::IsFolder:
      PrintVerbose("Failed to open the specified file %s", path ? path : "");
      return ZCL_STATUS_FILE_READ_FAILED;
    case HostFileError::Read:
      PrintError("File read operation failed");
      return ZCL_STATUS_FILE_READ_FAILED;
    default:
      PrintVerbose("%s", HostFileErrorText(path, error, reason).c_str());
      return ZCL_STATUS_FILE_READ_FAILED;
  }
  if (bytes.empty()) {
    PrintError("File length is not sufficient, size is less than 1 Byte");
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!buffer) {
    PrintError("Memory allocation failed.");
    return ZCL_STATUS_NO_MEMORY;
  }
  std::memcpy(buffer, bytes.data(), bytes.size());
  *PtrBuffer = buffer;
  *size = bytes.size();
  return ZCL_STATUS_SUCCESS;
}

void zclFreeFileBuffer(uint8_t* buffer) { std::free(buffer); }

uint32_t zclWriteWholeFile(const char* path, const void* bytes, size_t length, bool ownerOnly, bool* writeFailed) {
  HostOutputFile out;
  out.OwnerOnly = ownerOnly;
  if (writeFailed) *writeFailed = false;
  if (HostWriteOutputFile(path, bytes, length, &out)) return ZCL_STATUS_SUCCESS;
  if (out.Error == HostFileError::Write) {
    if (writeFailed) *writeFailed = true;
    PrintError("Write failed. Written size '%zu' and actual size '%zu' bytes.", static_cast<size_t>(out.Written), length);
    PrintError("Unable to write the contents to the file '%s'", path);
    // The failed write and its reason (a full disk, a size limit).
    PrintError("%s", HostFileErrorText(out).c_str());
    return ZCL_STATUS_FILE_WRITE_FAILED;
  }
  PrintError("Unable to open the file/folder for write buffer and/or permissions not available.");
  // The reason in words: shown for a folder or a refused name, traced otherwise.
  if (out.Error == HostFileError::IsFolder || HostOutputRefused(out))
    PrintError("%s", HostFileErrorText(out).c_str());
  else
    PrintVerbose("%s", HostFileErrorText(out).c_str());
  return ZCL_STATUS_FILE_WRITE_FAILED;
}

uint32_t zclWriteExact(FILE* file, const void* bytes, size_t length) {
  if (!file) return ZCL_STATUS_INVALID_SYNTAX;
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
  size_t length = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
  return zclWriteExact(file, text, length);
}

uint32_t zclReadExact(FILE* file, void* buffer, size_t length) {
  if (!file || (!buffer && length)) return ZCL_STATUS_INVALID_SYNTAX;
  if (length == 0) return ZCL_STATUS_SUCCESS;
  return std::fread(buffer, 1, length, file) == length ? ZCL_STATUS_SUCCESS : ZCL_STATUS_INVALID_SYNTAX;
}

uint32_t zclGetFileSize(FILE* file, uint64_t* size) {
  if (!file || !size) return ZCL_STATUS_INVALID_SYNTAX;
  off_t old = ::ftello(file);
  if (old < 0 || ::fseeko(file, 0, SEEK_END) != 0) return ZCL_STATUS_INVALID_SYNTAX;
  off_t end = ::ftello(file);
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

bool zclFileExists(const char* path) {
  HostPathInfo info;
  return HostQueryPath(path, &info);
}

bool zclIsDirectory(const char* path) { return HostIsFolder(path); }

bool zclIsBinaryFile(const char* path) {
  if (zclIsDirectory(path)) return false;
  FILE* file = (path && path[0]) ? HostOpenReadStream(path) : nullptr;
  if (!file) return false;
  unsigned char bytes[512];
  size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  for (size_t i = 0; i < got; ++i) {
    unsigned char c = bytes[i];
    if (c > 0x7E) return true;
    if (c < 0x20 && c != 0 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}
