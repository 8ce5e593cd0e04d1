#pragma once
// What the commands that take package files (verify, devid, nvm -f) share: the "-f" check of
// the command words, one file's check with its reason in words, and printing library text.
#include <cstdint>
#include <string>

#include "tamsel_lib/hal/nic/nic_package.h"

struct PackageFileCheck {
  uint32_t Status = 0;     // 0, or the library's status
  int32_t Failing = -1;    // the packaged item at fault, -1 when none
  std::string Detail;      // the reason in one line (empty on success)
};

// Reads and verifies a package file; *package (optional) keeps what was read.
PackageFileCheck zclCheckPackageFile(const char* fileName, NicPackage* package = nullptr);

// False (after "Invalid syntax. '-f' requires a vaild firmware package file." and the help
// hint) when a "-f" is not followed by a file name.
bool zclPackageFilesGiven(uint32_t wordCount, char** words, const char* command);

// Prints each line of text the library handed back, as errors when `error`.
void zclPrintTextLines(const std::string& text, bool error);
