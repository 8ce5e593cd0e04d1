#pragma once
// The core file: a sequence of segments (a 64-byte segment header, then that many data bytes)
// closed by one 1024-byte master record. Both records are declared here once, as named fields;
// the collection writes them through Encode and a reader walks a file through Decode.
// All integers are little-endian.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/platform/host.h"

namespace CoreSegmentHeader {
inline constexpr QrixField MAGIC{"magic", 0, 4};  // "sEgM", no terminator
inline constexpr QrixField COMPONENT_ID{"component_id", 4, 4};
inline constexpr QrixField SEGMENT_ID{"segment_id", 8, 4};
inline constexpr QrixField FLAGS{"flags", 12, 4};  // fw_flags, | FLAG_LENGTH_DIFFERS
inline constexpr QrixField VERSION_LOW{"version_low", 16, 1};
inline constexpr QrixField VERSION_HI{"version_hi", 17, 1};
inline constexpr QrixField FUNCTION_ID{"function_id", 18, 2};
inline constexpr QrixField RESERVED{"reserved", 20, 4};
// Data follows a header only when its status is 0; a failed segment names the length announced
// for it (or 0) and is followed directly by the next header.
inline constexpr QrixField LENGTH{"length", 24, 4};
inline constexpr QrixField STATUS{"status", 28, 4};  // 0, or why the segment holds no data
inline constexpr QrixField DURATION{"duration_ms", 32, 4};
inline constexpr QrixField HEADER_SIZE{"header_size", 36, 4};  // SIZE
inline constexpr QrixField FIELDS[] = {MAGIC,       COMPONENT_ID, SEGMENT_ID, FLAGS,  VERSION_LOW,
                                       VERSION_HI,  FUNCTION_ID,  RESERVED,   LENGTH, STATUS,
                                       DURATION,    HEADER_SIZE};
constexpr size_t SIZE = 64;  // bytes 40..63 are zero
inline constexpr char MAGIC_TEXT[4] = {'s', 'E', 'g', 'M'};
constexpr uint32_t FLAG_LENGTH_DIFFERS = 0x200;  // collected length is not the announced one
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace CoreSegmentHeader

namespace CoreMasterRecord {
inline constexpr QrixField MAGIC{"magic", 0, 4};  // "cOrE"
inline constexpr QrixField FORMAT{"format", 8, 2};  // FORMAT_VALUE
inline constexpr QrixField SYSTEM_NAME{"system_name", 16, 32};
inline constexpr QrixField START_TIME{"start_time", 48, 14};  // TIME_FIELDS x u16
inline constexpr QrixField DUMP_KIND{"dump_kind", 64, 256};   // "live"
inline constexpr QrixField SEGMENT_COUNT{"segment_count", 320, 4};
inline constexpr QrixField OS_MAJOR{"os_major", 324, 4};
inline constexpr QrixField OS_MINOR{"os_minor", 328, 4};
inline constexpr QrixField OS_NAME{"os_name", 336, 32};
inline constexpr QrixField END_TIME{"end_time", 368, 14};
inline constexpr QrixField CHIP_ID{"chip_id", 384, 4};
inline constexpr QrixField FIELDS[] = {MAGIC,         FORMAT,   SYSTEM_NAME, START_TIME, DUMP_KIND, SEGMENT_COUNT,
                                       OS_MAJOR,      OS_MINOR, OS_NAME,     END_TIME,   CHIP_ID};
constexpr size_t SIZE = 1024;  // zero wherever no field is declared
inline constexpr char MAGIC_TEXT[4] = {'c', 'O', 'r', 'E'};
constexpr uint16_t FORMAT_VALUE = 0x0100;
constexpr size_t TIME_FIELDS = 7;  // year, month, day, hour, minute, second, UTC offset (minutes, signed)
constexpr const char* DUMP_KIND_LIVE = "live";
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace CoreMasterRecord

// Component ids this program adds to the firmware's own.
constexpr uint32_t CORE_COMPONENT_FW_VERSION = 2;
constexpr uint32_t CORE_COMPONENT_DRIVER_TEXT = 13;
constexpr uint32_t CORE_COMPONENT_DEBUG_LOG = 14;

struct CoreSegmentInfo {
  uint32_t ComponentId = 0;
  uint32_t SegmentId = 0;
  uint32_t Flags = 0;
  uint8_t VersionLow = 0;
  uint8_t VersionHi = 0;
  uint16_t FunctionId = 0;
  uint32_t Length = 0;
  uint32_t Status = 0;
  uint32_t DurationMs = 0;
};

struct CoreTime {
  uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int16_t UtcOffsetMinutes = 0;
};
CoreTime niciCoreTime(const HostLocalTime& t);

struct CoreRecordInfo {
  std::string SystemName;
  CoreTime Start, End;
  uint32_t SegmentCount = 0;
  uint32_t OsMajor = 0, OsMinor = 0;
  std::string OsName;
  uint32_t ChipId = 0;
};

std::array<uint8_t, CoreSegmentHeader::SIZE> niciCoreSegmentEncode(const CoreSegmentInfo& info);
// False when the bytes are not a segment header (short, wrong magic or header size).
bool niciCoreSegmentDecode(ConstByteSpan bytes, CoreSegmentInfo* info);
std::vector<uint8_t> niciCoreRecordEncode(const CoreRecordInfo& info);
bool niciCoreRecordDecode(ConstByteSpan bytes, CoreRecordInfo* info);

// The system name of the record: the computer name when it has at most 30 characters, else its
// part before the first "." cut to 30.
std::string niciCoreSystemName(const std::string& computerName);
// The host's release for the record: the name the host gives it; without one, a server edition
// told by its build number; otherwise empty. At most 31 characters.
std::string niciHostOsName(const HostOsVersion& version);
