#pragma once
// Small file helpers shared by the commands and the front end. Every helper returns a status
// (0 = success) and prints its own messages.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "output/messages.h"
#include "tamsel_lib/platform/host_files.h"

// Reads a whole regular file of at most maxBytes bytes into a new buffer holding exactly its
// bytes (no terminator). The buffer belongs to the caller: release it with zclFreeFileBuffer.
// ZCL_STATUS_FILE_READ_FAILED when the file cannot be opened or read, is empty, is not a regular
// file or is larger than maxBytes (*problem, when given, says which); ZCL_STATUS_NO_MEMORY when
// it does not fit in memory. A device or FIFO is refused unread, so it can neither block the
// run nor feed it forever.
constexpr size_t ZCL_WHOLE_FILE_MAX = 64u << 20;
uint32_t zclReadWholeFile(const char* path, uint8_t** PtrBuffer, size_t* size, size_t maxBytes = ZCL_WHOLE_FILE_MAX,
                          HostFileError* problem = nullptr);
void zclFreeFileBuffer(uint8_t* buffer);

// Writes a file the user named through the host's output writer (temporary name and rename for
// a regular or new file, in place for a device, FIFO or link, a folder refused) and prints the
// reason of a failure; ZCL_STATUS_FILE_WRITE_FAILED on failure.
// ownerOnly: the file holds a secret and is readable by its owner only. *writeFailed (when given)
// tells a failed write (the file could be made but not filled) from one that could not be made.
uint32_t zclWriteWholeFile(const char* path, const void* bytes, size_t length, bool ownerOnly = false,
                           bool* writeFailed = nullptr);

// Writes exactly length bytes to an open file; ZCL_STATUS_INVALID_SYNTAX without a file or on a
// short write.
uint32_t zclWriteExact(FILE* file, const void* bytes, size_t length);

// Formats at most 8191 characters and writes them like zclWriteExact.
uint32_t zclPrintToFile(FILE* file, const char* format, ...) VELMAR_PRINTF(2, 3);

// 0 when exactly length bytes were read, else ZCL_STATUS_INVALID_SYNTAX.
uint32_t zclReadExact(FILE* file, void* buffer, size_t length);

// The size of an open file; its position is left where it was.
uint32_t zclGetFileSize(FILE* file, uint64_t* size);

// origin is SEEK_SET, SEEK_CUR or SEEK_END.
uint32_t zclSeek(FILE* file, int64_t offset, int origin);

bool zclFileExists(const char* path);
bool zclIsDirectory(const char* path);
// Looks at the first 512 bytes: true when one is above 0x7E or a control byte other than NUL,
// tab, line feed and carriage return. False for a missing or empty file.
bool zclIsBinaryFile(const char* path);
