#include "tamsel_lib/hal/nic/debug/coredump_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kSystemNameMax = 30;

void PutText(ByteSpan b, const QrixField& f, const std::string& text) {
  if (!LeFits(b.size(), f.Offset, f.Width)) return;
  // One byte of the field stays NUL, so a reader always finds the end.
  const size_t n = std::min(text.size(), f.Width - 1);
  std::memcpy(b.data() + f.Offset, text.data(), n);
}

std::string GetText(ConstByteSpan b, const QrixField& f) {
  if (!LeFits(b.size(), f.Offset, f.Width)) return std::string();
  const char* p = reinterpret_cast<const char*>(b.data() + f.Offset);
  return std::string(p, strnlen(p, f.Width));
}

void PutTime(ByteSpan b, const QrixField& f, const CoreTime& t) {
  const uint16_t v[CoreMasterRecord::TIME_FIELDS] = {t.Year,   t.Month,  t.Day, t.Hour,
                                                     t.Minute, t.Second, static_cast<uint16_t>(t.UtcOffsetMinutes)};
  for (size_t i = 0; i < CoreMasterRecord::TIME_FIELDS; ++i) LePut16(b, f.Offset + 2 * i, v[i]);
}

CoreTime GetTime(ConstByteSpan b, const QrixField& f) {
  CoreTime t;
  uint16_t* v[] = {&t.Year, &t.Month, &t.Day, &t.Hour, &t.Minute, &t.Second};
  for (size_t i = 0; i < std::size(v); ++i) *v[i] = LeGet16(b, f.Offset + 2 * i);
  t.UtcOffsetMinutes = static_cast<int16_t>(LeGet16(b, f.Offset + 12));
  return t;
}

bool HasMagic(ConstByteSpan b, const QrixField& f, const char (&magic)[4]) {
  return LeFits(b.size(), f.Offset, sizeof magic) && std::memcmp(b.data() + f.Offset, magic, sizeof magic) == 0;
}

}  // namespace

CoreTime niciCoreTime(const HostLocalTime& t) {
  CoreTime c;
  c.Year = static_cast<uint16_t>(t.Year);
  c.Month = static_cast<uint16_t>(t.Month);
  c.Day = static_cast<uint16_t>(t.Day);
  c.Hour = static_cast<uint16_t>(t.Hour);
  c.Minute = static_cast<uint16_t>(t.Minute);
  c.Second = static_cast<uint16_t>(t.Second);
  c.UtcOffsetMinutes = static_cast<int16_t>(t.UtcOffsetMinutes);
  return c;
}

std::array<uint8_t, CoreSegmentHeader::SIZE> niciCoreSegmentEncode(const CoreSegmentInfo& info) {
  namespace H = CoreSegmentHeader;
  std::array<uint8_t, H::SIZE> b{};
  std::memcpy(b.data() + H::MAGIC.Offset, H::MAGIC_TEXT, sizeof H::MAGIC_TEXT);
  QrixPut(b, H::COMPONENT_ID, info.ComponentId);
  QrixPut(b, H::SEGMENT_ID, info.SegmentId);
  QrixPut(b, H::FLAGS, info.Flags);
  QrixPut(b, H::VERSION_LOW, info.VersionLow);
  QrixPut(b, H::VERSION_HI, info.VersionHi);
  QrixPut(b, H::FUNCTION_ID, info.FunctionId);
  QrixPut(b, H::LENGTH, info.Length);
  QrixPut(b, H::STATUS, info.Status);
  QrixPut(b, H::DURATION, info.DurationMs);
  QrixPut(b, H::HEADER_SIZE, H::SIZE);
  return b;
}

bool niciCoreSegmentDecode(ConstByteSpan b, CoreSegmentInfo* info) {
  namespace H = CoreSegmentHeader;
  if (b.size() < H::SIZE || !HasMagic(b, H::MAGIC, H::MAGIC_TEXT) || QrixGet(b, H::HEADER_SIZE) != H::SIZE)
    return false;
  info->ComponentId = static_cast<uint32_t>(QrixGet(b, H::COMPONENT_ID));
  info->SegmentId = static_cast<uint32_t>(QrixGet(b, H::SEGMENT_ID));
  info->Flags = static_cast<uint32_t>(QrixGet(b, H::FLAGS));
  info->VersionLow = static_cast<uint8_t>(QrixGet(b, H::VERSION_LOW));
  info->VersionHi = static_cast<uint8_t>(QrixGet(b, H::VERSION_HI));
  info->FunctionId = static_cast<uint16_t>(QrixGet(b, H::FUNCTION_ID));
  info->Length = static_cast<uint32_t>(QrixGet(b, H::LENGTH));
  info->Status = static_cast<uint32_t>(QrixGet(b, H::STATUS));
  info->DurationMs = static_cast<uint32_t>(QrixGet(b, H::DURATION));
  return true;
}

std::vector<uint8_t> niciCoreRecordEncode(const CoreRecordInfo& info) {
  namespace R = CoreMasterRecord;
  std::vector<uint8_t> b(R::SIZE, 0);
  std::memcpy(b.data() + R::MAGIC.Offset, R::MAGIC_TEXT, sizeof R::MAGIC_TEXT);
  QrixPut(b, R::FORMAT, R::FORMAT_VALUE);
  PutText(b, R::SYSTEM_NAME, info.SystemName);
  PutTime(b, R::START_TIME, info.Start);
  PutText(b, R::DUMP_KIND, R::DUMP_KIND_LIVE);
  QrixPut(b, R::SEGMENT_COUNT, info.SegmentCount);
  QrixPut(b, R::OS_MAJOR, info.OsMajor);
  QrixPut(b, R::OS_MINOR, info.OsMinor);
  PutText(b, R::OS_NAME, info.OsName);
  PutTime(b, R::END_TIME, info.End);
  QrixPut(b, R::CHIP_ID, info.ChipId);
  return b;
}

bool niciCoreRecordDecode(ConstByteSpan b, CoreRecordInfo* info) {
  namespace R = CoreMasterRecord;
  if (b.size() < R::SIZE || !HasMagic(b, R::MAGIC, R::MAGIC_TEXT)) return false;
  info->SystemName = GetText(b, R::SYSTEM_NAME);
  info->Start = GetTime(b, R::START_TIME);
  info->SegmentCount = static_cast<uint32_t>(QrixGet(b, R::SEGMENT_COUNT));
  info->OsMajor = static_cast<uint32_t>(QrixGet(b, R::OS_MAJOR));
  info->OsMinor = static_cast<uint32_t>(QrixGet(b, R::OS_MINOR));
  info->OsName = GetText(b, R::OS_NAME);
  info->End = GetTime(b, R::END_TIME);
  info->ChipId = static_cast<uint32_t>(QrixGet(b, R::CHIP_ID));
  return true;
}

std::string niciCoreSystemName(const std::string& computerName) {
  if (computerName.size() <= kSystemNameMax) return computerName;
  return computerName.substr(0, std::min(computerName.find('.'), kSystemNameMax));
}

std::string niciHostOsName(const HostOsVersion& version) {
  std::string name = version.Name;
  // A Windows host that does not name its release: only server editions are told apart, by
  // their build number (a client edition of the same major version is no server).
  if (name.empty() && version.Server && version.Major == 10) {
    name = "Windows Server 2016";
    if (version.Build >= 20170)
      name = "Windows Server 2022";
    else if (version.Build >= 17713)
      name = "Windows Server 2019";
  }
  if (name.size() > CoreMasterRecord::OS_NAME.Width - 1) name.resize(CoreMasterRecord::OS_NAME.Width - 1);
  return name;
}
