// Host facts other parts of the program record: the OS description and the local time.
#include <cstdio>

#include "cli/zcl_cli.h"
#include "tamsel_lib/hal/nic/debug/coredump_file.h"
#include "tamsel_lib/platform/host.h"

// Copies what Host() reports into the caller's variables. Each output of the OS query may be null
// and is then skipped, and an edition name longer than ZCL_OS_EDITION_MAX - 1 characters is cut
// but still terminated.
void zclGetHostOsDescription(uint32_t* major, uint32_t* minor, char edition[ZCL_OS_EDITION_MAX]) {
  const HostOsVersion version = Host().OsVersion();
  if (major) *major = version.Major;
  if (minor) *minor = version.Minor;
  if (edition) std::snprintf(edition, ZCL_OS_EDITION_MAX, "%s", niciHostOsName(version).c_str());
}

void zclGetLocalTime(ZCL_LOCAL_TIME* time) {
  if (!time) return;
  // One call supplies all the fields, so they belong to the same moment.
  const HostLocalTime now = Host().LocalTime();
  time->Year = static_cast<uint32_t>(now.Year);
  time->Month = static_cast<uint32_t>(now.Month);
  time->Day = static_cast<uint32_t>(now.Day);
  time->Hour = static_cast<uint32_t>(now.Hour);
  time->Minute = static_cast<uint32_t>(now.Minute);
  time->Second = static_cast<uint32_t>(now.Second);
  time->UtcOffsetMinutes = now.UtcOffsetMinutes;
}
