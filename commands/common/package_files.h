#pragma once
// What the commands that take package files (verify, devid, show, nvm -f) share: the "-f" check of
// the command words, one file's check with its reason in words, and printing library text.
#include <cstdint>
#include <string>
#include <vector>

#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"

struct TamselDeviceInfo;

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

// What a package file targets: its device IDs with the subsystem IDs as "0x%04X:..." texts.
struct PackageTargets {
  bool Readable = false;  // the file could be read (else: "%s firmware file read error.")
  bool Sound = false;     // and it is a package that verifies
  std::vector<std::string> Ids;
};
PackageTargets zclReadPackageTargets(const char* file);
// The "Package File" block of one file (number: its place among the files, from 1).
void zclPrintPackageTargets(const char* file, uint32_t number, const PackageTargets& targets, FieldPrinter& out);
// The PCI identity rows of one adapter.
void zclPrintAdapterPciIds(const TamselDeviceInfo* info, FieldPrinter& out);
