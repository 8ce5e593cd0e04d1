// Core dump collection: the firmware version segment, the component list in pages, each
// segment initiated and retrieved in chunks through a scratch file, the snap dump's driver text
// and debug log, and the master record; or, with the host-memory option, the driver's crash dump.
#include "tamsel_lib/hal/nic/debug/coredump.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/log.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/platform.h"

namespace {

constexpr const char* kFwCoredumpClass = "KRVN_FwCoredump";
constexpr const char* kDebugClass = "KRVN_Debug";
// The general failure of the firmware message operation, of scratch files and of writes.
constexpr uint32_t kGeneralFailure = 0x0C000001;
static_assert(kGeneralFailure == ZCL_STATUS_INVALID_SYNTAX);

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    int64_t w = HostWrite(fd, p, n);
    if (w == 0) errno = ENOSPC;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The firmware function id for segment headers: the firmware's own answer, else the PCI
// function number discovery recorded.
uint16_t FunctionId(TamselDevice* d) {
  QrixExchange ex(d, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  const uint32_t status = ex.Send();
  const uint16_t fid = ex.Get16(QrixFuncQcapsResponse::FID);
  return ex.Result(status) == 0 ? fid : d->Info.Function;
}

std::string DefaultFileName(const HostLocalTime& t) {
  std::string computer = Host().ComputerName();
  std::replace(computer.begin(), computer.end(), '/', '_');
  if (computer.empty()) computer = "host";
  char name[CORE_FILE_NAME_MAX + 1];
  std::snprintf(name, sizeof name, "%s_%04u%02u%02u_%02u%02u%02u_%u.core", computer.c_str(), unsigned(t.Year),
                unsigned(t.Month), unsigned(t.Day), unsigned(t.Hour), unsigned(t.Minute), unsigned(t.Second),
                Host().ProcessId());
  return name;
}

// How one segment's retrieval ended.
enum class Retrieval { Complete, RequestFailed, WriteFailed, TooLarge };

class Collector {
 public:
  Collector(TamselDevice* device, const CoreDumpRequest& request, CoreDumpOutcome* outcome)
      : d_(device), request_(request), out_(outcome), chunk_(QrixCoredumpRetrieveRequest::BUFFER_SIZE) {}

  uint32_t Run();

 private:
  uint32_t Open(const HostLocalTime& start);
  uint32_t HostRamDump();
  uint32_t FirmwareVersionSegment();
  uint32_t ComponentList(std::vector<uint8_t>* list);
  uint32_t Segment(ConstByteSpan entry, size_t index);
  uint32_t Retrieve(const CoreSegmentInfo& h, int fd, uint64_t* total, Retrieval* how);
  uint32_t CopyBack(int fd, uint64_t total);
  void DriverTextSegment();
  void DebugLogSegment();
  uint32_t Close(const HostLocalTime& start);

  bool Write(const void* bytes, size_t length) {
    if (writeFailed_) return false;
    if (!HostOutputWrite(&file_, bytes, length)) writeFailed_ = true;
    return !writeFailed_;
  }
  void Header(const CoreSegmentInfo& h) {
    if (!Write(niciCoreSegmentEncode(h).data(), CoreSegmentHeader::SIZE))
      LibDebug("Failed: Exit nicWriteCoreDumpSegmentHeader");
    ++out_->SegmentCount;
  }
  // A segment recorded as a header alone: no data follows, the status says why.
  void HeaderOnly(CoreSegmentInfo h, uint32_t length, uint32_t status) {
    h.Length = length;
    h.Status = status;
    Header(h);
    out_->Skipped.push_back({h.ComponentId, h.SegmentId, status});
  }
  uint32_t WriteFailure() {
    out_->Detail = HostFileErrorText(file_);
    return kGeneralFailure;
  }

  TamselDevice* d_;
  const CoreDumpRequest& request_;
  CoreDumpOutcome* out_;
  HostOutputFile file_;
  HostScratchFolder scratch_;
  std::vector<uint8_t> chunk_;
  bool writeFailed_ = false;
  uint16_t functionId_ = 0;
  uint32_t chipId_ = 0;
};

uint32_t Collector::Open(const HostLocalTime& start) {
  out_->FileName = request_.FileName ? request_.FileName : DefaultFileName(start);
  file_.OwnerOnly = true;
  if (out_->FileName.size() > CORE_FILE_NAME_MAX || !HostOutputOpen(out_->FileName.c_str(), &file_)) {
    LibDebug("Unsuccessful to open file %s", out_->FileName.c_str());
    out_->Detail = out_->FileName.size() > CORE_FILE_NAME_MAX
                       ? niciFormat("The file name is longer than %zu characters.", CORE_FILE_NAME_MAX)
                       : HostFileErrorText(file_);
    return TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE;
  }
  return 0;
}

uint32_t Collector::Run() {
  DriverManagement* driver = Platform().Driver;
  if (request_.HostRam) {
    if (d_->InterfaceName.empty()) return DEBUG_CMD_STATUS_NO_INTERFACE_NAME;
    if (!driver) return DEBUG_CMD_STATUS_CRASHDUMP_CHECK_FAILED;
  }
  const HostLocalTime start = Host().LocalTime();
  if (request_.HostRam) return HostRamDump();
  if (uint32_t status = Open(start)) return status;

  uint32_t status = FirmwareVersionSegment();
  if (status != 0) return status;
  std::vector<uint8_t> list;
  status = ComponentList(&list);
  if (status != 0 || list.empty()) return DEBUG_CMD_STATUS_LIST_FAILED;
  const size_t count = list.size() / QrixCoredumpListEntry::SIZE;
  LibDebug("Coredump component list: %zu entries", count);
  scratch_.Create("velmar-core");
  for (size_t i = 0; i < count && !writeFailed_; ++i) {
    status = Segment(ConstByteSpan(list).subspan(i * QrixCoredumpListEntry::SIZE, QrixCoredumpListEntry::SIZE), i);
    if (status != 0) {
      if (out_->Detail.empty()) out_->Detail = niciFormat("Segment collection stopped with status 0x%X.", status);
      return DEBUG_CMD_STATUS_SEGMENTS_FAILED;
    }
  }
  scratch_.Remove();
  if (request_.Snap) {
    DriverTextSegment();
    DebugLogSegment();
  }
  return Close(start);
}

// The driver's crash dump, written as the whole file: no segments, no master record.
uint32_t Collector::HostRamDump() {
  DriverManagement& driver = *Platform().Driver;
  uint64_t announced = 0;
  uint32_t rc = niciCoreDumpHostRamSize(d_->ProductHandle, &announced);
  if (rc == DRIVER_METHOD_MISSING) return DEBUG_CMD_STATUS_DDR_NOT_SUPPORTED;
  if (rc != 0) return DEBUG_CMD_STATUS_CRASHDUMP_CHECK_FAILED;
  if (announced == 0) return DEBUG_CMD_STATUS_CRASHDUMP_NOT_AVAILABLE;
  if (announced > request_.SegmentLimit) {
    out_->Detail = niciFormat("The crash dump in host memory is larger than %llu bytes.",
                          static_cast<unsigned long long>(request_.SegmentLimit));
    return DEBUG_CMD_STATUS_CRASHDUMP_FAILED;
  }
  if (uint32_t status = Open(Host().LocalTime())) return status;
  DriverValues out;
  rc = driver.InvokeMethod(d_->InterfaceName, kFwCoredumpClass, "GetCoredumpFromHostRam",
                           {DriverNumber("BufferLength", announced)}, out);
  const DriverValue* delivered = FindDriverValue(out, "BufferLength");
  const DriverValue* bytes = FindDriverValue(out, "buffer");
  // The driver must deliver no more than it announced, and every byte it says it delivered.
  if (rc != 0 || !delivered || delivered->IsArray || !bytes || !bytes->IsArray || delivered->Number == 0 ||
      delivered->Number > announced || bytes->Bytes.size() < delivered->Number) {
    LibDebug("Failed to retreive crashdump data. status = 0x%x", rc);
    return DEBUG_CMD_STATUS_CRASHDUMP_FAILED;
  }
  if (!Write(bytes->Bytes.data(), delivered->Number) || !HostOutputCommit(&file_)) return WriteFailure();
  return 0;
}

uint32_t Collector::FirmwareVersionSegment() {
  functionId_ = FunctionId(d_);
  uint8_t version[QrixVerGetResponse::SIZE] = {};
  if (QrixInterfaceHandshake(d_, version) != 0) return DEBUG_CMD_STATUS_FW_VERSION_FAILED;
  chipId_ = uint32_t(LeGet16(version, QrixVerGetResponse::CHIP_NUMBER)) << 16 |
            uint32_t(LeGet8(version, QrixVerGetResponse::CHIP_REV)) << 8 | LeGet8(version, QrixVerGetResponse::CHIP_METAL);
  CoreSegmentInfo h;
  h.ComponentId = CORE_COMPONENT_FW_VERSION;
  h.FunctionId = functionId_;
  h.Length = sizeof version;
  Header(h);
  Write(version, sizeof version);
  return 0;
}

// Gathers the whole list. Every page is cut to whole entries inside what the firmware says it
// wrote and inside the buffer; a firmware that never stops saying "more" is refused.
uint32_t Collector::ComponentList(std::vector<uint8_t>* list) {
  namespace Q = QrixCoredumpListRequest;
  namespace R = QrixCoredumpListResponse;
  std::vector<uint8_t> page(Q::BUFFER_SIZE);
  const uint32_t pageLimit = std::min<uint32_t>(request_.ListPageLimit, 0x10000);
  for (uint32_t n = 0;; ++n) {
    if (n >= pageLimit) {
      LibDebug("Coredump list still announces more after %u pages", n);
      out_->Detail = niciFormat("The adapter still announced more of its component list after %u pages.", n);
      list->clear();
      return kGeneralFailure;
    }
    QrixExchange ex(d_, QRIX_DBG_COREDUMP_LIST, Q::SIZE, R::SIZE);
    ex.Put(Q::BUFFER_LENGTH, page.size());
    ex.Put(Q::SEQUENCE, n);
    std::fill(page.begin(), page.end(), uint8_t{0});
    uint32_t status = ex.SendDma(QRIX_HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, page);
    // A page whose count and length did not come back would end the list early.
    if (status == 0 && !ex.Require(R::DATA_LENGTH)) status = ex.ReadStatus();
    if (status != 0) {
      LibDebug("QRIX_DBG_COREDUMP_LIST failed with status 0x%x, error code 0x%x", status,
               LeGet16(ex.Resp(), QrixResponseHeader::ERROR_CODE));
      list->clear();
      return status;
    }
    const CoreListPage got = niciCoreDumpListPage(ex.Resp(), page, list);
    if (got.Cut) LibDebug("resp.data_len exceeds allocation, truncating.");
    if (got.Entries == 0 || !got.More) return 0;
  }
}

uint32_t Collector::Segment(ConstByteSpan entry, size_t index) {
  namespace E = QrixCoredumpListEntry;
  CoreSegmentInfo h;
  h.ComponentId = static_cast<uint32_t>(QrixGet(entry, E::COMPONENT_ID));
  h.SegmentId = static_cast<uint32_t>(QrixGet(entry, E::SEGMENT_ID));
  h.Flags = static_cast<uint32_t>(QrixGet(entry, E::FW_FLAGS));
  h.VersionLow = static_cast<uint8_t>(QrixGet(entry, E::VERSION_LOW));
  h.VersionHi = static_cast<uint8_t>(QrixGet(entry, E::VERSION_HI));
  h.FunctionId = functionId_;
  const uint32_t announced = static_cast<uint32_t>(QrixGet(entry, E::SEGMENT_LEN));
  LibDebug("component_id %u segment_id %u max_instances %u version_hi %u version_low %u seg_flags 0x%x fw_flags 0x%x "
           "segment_len %u",
           h.ComponentId, h.SegmentId, unsigned(QrixGet(entry, E::MAX_INSTANCES)), h.VersionHi, h.VersionLow,
           unsigned(QrixGet(entry, E::SEG_FLAGS)), h.Flags, announced);

  std::string temp;
  // Unnamed where the file system allows, so not even a SIGKILL leaves a segment behind.
  const int fd = scratch_.NewFile(niciFormat("segment_%zu.core", index).c_str(), nullptr);
  if (fd < 0) {
    LibDebug("Unsuccessful to open temporary file %s", temp.c_str());
    out_->Detail = niciFormat("No scratch file for the segment: %s.", std::strerror(errno));
    return kGeneralFailure;
  }
  const uint64_t started = Host().TickMs();

  QrixExchange initiate(d_, QRIX_DBG_COREDUMP_INITIATE, QrixCoredumpInitiateRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  initiate.Put(QrixCoredumpInitiateRequest::COMPONENT_ID, h.ComponentId);
  initiate.Put(QrixCoredumpInitiateRequest::SEGMENT_ID, h.SegmentId);
  initiate.Put(QrixCoredumpInitiateRequest::SEG_FLAGS,
               request_.L1Cache ? QrixCoredumpInitiateRequest::SEG_FLAGS_L1_CACHE : 0);
  uint32_t status = initiate.Send();
  if (status != 0) {
    LibDebug("Unsuccessful to Initiate CoreDump for component %u and segment %u", h.ComponentId, h.SegmentId);
    scratch_.RemoveFile(fd, temp);
    HeaderOnly(h, announced, status);
    return 0;
  }

  uint64_t total = 0;
  Retrieval how = Retrieval::Complete;
  status = Retrieve(h, fd, &total, &how);
  h.DurationMs = static_cast<uint32_t>(std::min<uint64_t>(Host().TickMs() - started, UINT32_MAX));
  if (how == Retrieval::RequestFailed || how == Retrieval::WriteFailed) {
    LibDebug("Debug Retrieve Coredump failed for component %u and segment %u with status %u", h.ComponentId,
             h.SegmentId, status);
    scratch_.RemoveFile(fd, temp);
    return status;
  }
  // What cannot be kept whole is recorded without data, so every later segment stays readable.
  uint64_t staged = 0;
  if (how == Retrieval::Complete && (!HostDescriptorSize(fd, &staged) || staged != total)) {
    LibDebug("Invalid temp file size %lld.", static_cast<long long>(staged));
    status = TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
    how = Retrieval::TooLarge;
  }
  if (total != announced || how != Retrieval::Complete) h.Flags |= CoreSegmentHeader::FLAG_LENGTH_DIFFERS;
  if (how != Retrieval::Complete) {
    scratch_.RemoveFile(fd, temp);
    HeaderOnly(h, 0, status);
    return 0;
  }
  h.Length = static_cast<uint32_t>(total);
  Header(h);
  status = CopyBack(fd, total);
  scratch_.RemoveFile(fd, temp);
  return status;
}

uint32_t Collector::Retrieve(const CoreSegmentInfo& h, int fd, uint64_t* total, Retrieval* how) {
  namespace Q = QrixCoredumpRetrieveRequest;
  namespace R = QrixCoredumpRetrieveResponse;
  *total = 0;
  for (uint32_t s = 0;; ++s) {
    if (s >= CORE_RETRIEVE_CHUNK_LIMIT) {
      LibDebug("Coredump retrieve still announces more after %u chunks", s);
      *how = Retrieval::TooLarge;
      return TAMSEL_STATUS_NIC_INVALID_FILE_SIZE;
    }
    QrixExchange ex(d_, QRIX_DBG_COREDUMP_RETRIEVE, Q::SIZE, R::SIZE);
    ex.Put(Q::BUFFER_LENGTH, chunk_.size());
    ex.Put(Q::COMPONENT_ID, h.ComponentId & 0xFFFF);
    ex.Put(Q::SEGMENT_ID, h.SegmentId & 0xFFFF);
    ex.Put(Q::SEQUENCE, s);
    uint32_t status = ex.SendDma(QRIX_HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, chunk_);
    const uint64_t n = ex.Get(R::DATA_LENGTH);
    const bool more = (ex.Get(R::FLAGS) & QRIX_COREDUMP_MORE) != 0;
    status = ex.Result(status);
    if (status != 0) {
      *total = 0;
      *how = Retrieval::RequestFailed;
      return status;
    }
    if (n == 0 || n > chunk_.size()) {
      LibDebug("Invalid buffer or length.");
      *how = Retrieval::WriteFailed;
      return kGeneralFailure;
    }
    // The limit holds before the scratch file grows past it.
    if (*total + n > request_.SegmentLimit) {
      LibDebug("Segment of component %u and segment %u exceeds %llu bytes", h.ComponentId, h.SegmentId,
               static_cast<unsigned long long>(request_.SegmentLimit));
      *how = Retrieval::TooLarge;
      return TAMSEL_STATUS_NIC_INVALID_FILE_SIZE;
    }
    if (!WriteAll(fd, chunk_.data(), n)) {
      const int reason = errno ? errno : ENOSPC;
      LibDebug("nicWriteSegmentData write failed with status: %d", reason);
      out_->Detail = HostIsNoSpaceError(reason)
                         ? niciFormat("The scratch space in %s is too small for segment %u of component %u (%s).",
                                      Host().TempDirectory().c_str(), unsigned(h.SegmentId), unsigned(h.ComponentId),
                                      std::strerror(reason))
                         : niciFormat("Writing segment %u of component %u to the scratch space failed: %s.",
                                      unsigned(h.SegmentId), unsigned(h.ComponentId), std::strerror(reason));
      *how = Retrieval::WriteFailed;
      return kGeneralFailure;
    }
    *total += n;
    if (!more) return 0;
  }
}

// The staged segment into the core file, chunk by chunk (never the whole segment in memory).
uint32_t Collector::CopyBack(int fd, uint64_t total) {
  for (uint64_t done = 0; done < total;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk_.size(), total - done));
    int64_t got = HostReadAt(fd, chunk_.data(), want, done);
    if (got <= 0) {
      LibDebug("Breaking from nicEnumerateCoreDumpSegments");
      out_->Detail = "A staged segment could not be read back.";
      return kGeneralFailure;
    }
    if (!Write(chunk_.data(), static_cast<size_t>(got))) return WriteFailure();
    done += static_cast<uint64_t>(got);
  }
  return 0;
}

void Collector::DriverTextSegment() {
  DriverManagement* driver = Platform().Driver;
  DriverValues out;
  uint32_t rc = driver ? driver->ReadProperties(d_->InterfaceName, kDebugClass, out) : DRIVER_METHOD_MISSING;
  const DriverValue* text = rc == 0 ? FindDriverValue(out, "DebugText") : nullptr;
  size_t length = text && text->IsArray ? text->Bytes.size() : 0;
  if (length > 0) length = strnlen(reinterpret_cast<const char*>(text->Bytes.data()), length);
  if (length == 0 || length > request_.SegmentLimit) {
    LibDebug("Unsuccessful fetching driver logs");
    LibDebug("Unsuccessful to get driver info. Failed with rc = %d", int(rc ? rc : 1));
    return;
  }
  CoreSegmentInfo h;
  h.ComponentId = CORE_COMPONENT_DRIVER_TEXT;
  h.FunctionId = functionId_;
  h.Length = static_cast<uint32_t>(length);
  Header(h);
  Write(text->Bytes.data(), length);
}

// Only a log this run created and writes is embedded: no other file (one a configuration file
// named, one that was there before) can be pulled into a dump that goes to support.
void Collector::DebugLogSegment() {
  std::vector<uint8_t> log;
  HostFileError error = HostFileError::Open;
  zclLogFlush();
  if (zclLogCreatedThisRun()) error = HostReadInputFile(zclLogPath().c_str(), request_.SegmentLimit, &log);
  if (error != HostFileError::None || log.empty()) {
    LibDebug("Unsuccessful fetching clilogs");
    LibDebug("Unsuccessful to get cli log info. Failed with rc = %d", int(error));
    return;
  }
  CoreSegmentInfo h;
  h.ComponentId = CORE_COMPONENT_DEBUG_LOG;
  h.FunctionId = functionId_;
  h.Length = static_cast<uint32_t>(log.size());
  Header(h);
  Write(log.data(), log.size());
}

uint32_t Collector::Close(const HostLocalTime& start) {
  const HostOsVersion os = Host().OsVersion();
  CoreRecordInfo r;
  r.SystemName = niciCoreSystemName(Host().ComputerName());
  r.Start = niciCoreTime(start);
  r.End = niciCoreTime(Host().LocalTime());
  r.SegmentCount = out_->SegmentCount;
  r.OsMajor = os.Major;
  r.OsMinor = os.Minor;
  r.OsName = niciHostOsName(os);
  r.ChipId = chipId_;
  const std::vector<uint8_t> record = niciCoreRecordEncode(r);
  if (!Write(record.data(), record.size()) || !HostOutputCommit(&file_)) return WriteFailure();
  return 0;
}

}  // namespace

CoreListPage niciCoreDumpListPage(ConstByteSpan response, ConstByteSpan buffer, std::vector<uint8_t>* list) {
  namespace R = QrixCoredumpListResponse;
  constexpr size_t kEntry = QrixCoredumpListEntry::SIZE;
  CoreListPage page;
  const uint64_t entries = QrixGet(response, R::ENTRY_COUNT), length = QrixGet(response, R::DATA_LENGTH);
  if (entries == 0 || length == 0) return page;
  page.Entries = static_cast<size_t>(std::min<uint64_t>({length, buffer.size(), entries * kEntry}) / kEntry);
  page.Cut = page.Entries * kEntry != length || page.Entries != entries;
  page.More = (QrixGet(response, R::FLAGS) & QRIX_COREDUMP_MORE) != 0;
  list->insert(list->end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(page.Entries * kEntry));
  return page;
}

uint32_t niciRetrieveCoreDump(uint32_t handle, const CoreDumpRequest& request, CoreDumpOutcome* outcome) {
  if (!outcome) return TAMSEL_STATUS_INVALID_PARAMETER;
  *outcome = CoreDumpOutcome{};
  uint32_t status = 0;
  TamselDevice* d = QrixNicDevice(handle, &status);
  if (!d) return status;
  Collector collector(d, request, outcome);
  // The collector's file is abandoned (its temporary removed) unless the run committed it.
  return collector.Run();
}

uint32_t niciCoreDumpHostRamSize(uint32_t handle, uint64_t* size) {
  *size = 0;
  uint32_t status = 0;
  TamselDevice* d = QrixNicDevice(handle, &status);
  if (!d) return status;
  DriverValues out;
  const uint32_t rc =
      Platform().Driver->InvokeMethod(d->InterfaceName, kFwCoredumpClass, "QueryCoredumpFromHostRamBufferSize", {}, out);
  if (rc == DRIVER_METHOD_MISSING) return rc;
  const DriverValue* length = FindDriverValue(out, "BufferLength");
  if (rc != 0 || !length || length->IsArray) {
    LibDebug("niciKrvnNicIsCrashDumpAvailable failed with rc = 0x%x", rc);
    return rc != 0 ? rc : TAMSEL_STATUS_FAILED;
  }
  *size = length->Number;
  return 0;
}

bool niciCoreDumpMayAdminister(uint32_t handle) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (!d) return true;
  // A query that fails or answers short leaves the decision to the firmware, as before.
  QrixExchange cfg(d, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  cfg.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  uint32_t status = cfg.Send();
  const uint16_t flags = cfg.Get16(QrixFuncQcfg::FLAGS);
  if (cfg.Result(status) != 0 || !(flags & QrixFuncQcfg::FLAGS_SECURE_MODE)) return true;
  QrixExchange caps(d, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  caps.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  status = caps.Send();
  const uint64_t capsFlags = caps.Get(QrixFuncQcapsResponse::FLAGS);
  if (caps.Result(status) != 0 || (capsFlags & QrixFuncQcapsResponse::FLAGS_MAY_ADMINISTER)) return true;
  LibDebug("This operation do not have administrative privileges for given interface");
  return false;
}
