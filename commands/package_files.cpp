#include "commands/package_files.h"

#include <cstring>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"
#include "tamsel_lib/hal/nic/tamsel_text.h"

PackageFileCheck zclCheckPackageFile(const char* fileName, NicPackage* kept) {
  PackageFileCheck check;
  NicPackage local;
  // The caller's package is filled when one is given, also if verification then fails; otherwise a
  // local one lives just for this call.
  NicPackage& package = kept ? *kept : local;
  check.Status = readPackage(fileName, &package);
  if (check.Status != 0) {
    check.Detail = niciFormat("Package '%s' read error: %s", fileName, TamselStatusName(check.Status).c_str());
    return check;
  }
  check.Status = qelpkgVerify(package.Bytes(), &check.Failing);
  if (check.Status == 0) return check;
  // Failing counts from zero, so item 0 is reported as #1. A negative value means the fault
  // belongs to no single item.
  if (check.Failing >= 0)
    check.Detail = niciFormat("Packaged item #%d verification error: %s", check.Failing + 1,
                              TamselStatusName(check.Status).c_str());
  else
    check.Detail = niciFormat("Package verification error: %s", TamselStatusName(check.Status).c_str());
  return check;
}

bool zclPackageFilesGiven(uint32_t wordCount, char** words, const char* command) {
  // Starts at 1 because the first word is not an option.
  for (uint32_t i = 1; i < wordCount; ++i) {
    if (strcmp(words[i], "-f") != 0) continue;
    // A following word that begins with '-' does not count as a file name. With "-f a.bin -f" the
    // first passes and the last fails, as nothing follows it.
    if (i + 1 < wordCount && words[i + 1][0] != '-') continue;
    PrintError("Invalid syntax. '-f' requires a vaild firmware package file.");
    PrintError("Use 'help %s' to display the detailed help menu.", command);
    return false;
  }
  return true;
}

void zclPrintTextLines(const std::string& text, bool error) {
  // Lines are passed as arguments to "%s", so a percent sign in the text is printed and not taken
  // as a format.
  for (const std::string& line : niciTextLines(text)) {
    if (error)
      PrintError("%s", line.c_str());
    else
      PrintLine("%s", line.c_str());
  }
}
