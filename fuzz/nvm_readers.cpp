// The library's NVM readers over firmware answers: directory, listing, item verification and
// view, the VPD item, FRU fields, versions, device information and raw reads. The first input
// byte chooses the readers to run (one bit each); the rest are the firmware's QrixPtVb out
// buffers (common/replay.h).
//
// Seeds: VELMAR_FUZZ_RECORD=<file> VELMAR_FUZZ_READERS=<bits> records one from the simulated host.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/replay.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"

namespace {

void RunReaders(uint8_t readers, uint32_t handle) {
  std::string out, err;
  if (readers & 0x01) {
    NvmListOptions options;
    options.Detail = 3;
    options.Totals = true;
    std::vector<NvmListRecord> records;
    niciNvmListDirectory(handle, options, &out, &records);
  }
  if (readers & 0x02) niciNvmVerify(handle, NVM_TYPE_VPD, 2, &out, &err);
  if (readers & 0x04) {
    std::vector<std::string> lines;
    niciNvmViewOperations(handle, "VPD", 2, &lines, &err);
  }
  if (readers & 0x08) {
    VpdTable table;
    nicGetVitalProductDataInformation(handle, &table);
    VpdRecord record;
    niciVpdReadRecord(handle, &record);
    std::string serial;
    niciVpdReadField(handle, "SN", &serial);
  }
  if (readers & 0x10) {
    for (uint32_t field = 1; field <= 4; ++field) {
      std::string text;
      niciNvmGetFRUDataFromNvmDirectory(handle, field, &text);
    }
  }
  if (readers & 0x20) {
    std::string version;
    niciNvmGetInstalledPackageVersion(handle, &version);
    for (uint32_t kind = 0; kind <= 1; ++kind)
      niciNvmGetItemVersionString(handle, NVM_TYPE_VORN_BOOT, 0, 0, kind, &version);
  }
  if (readers & 0x40) {
    uint32_t size = 0;
    niciNvmGetNvramSize(handle, &size);
    std::vector<uint8_t> raw(4096);
    niciNvmRawRead(handle, 0x1000, raw.data(), static_cast<uint32_t>(raw.size()), 1024);
  }
  if (readers & 0x80) {
    std::vector<uint8_t> data;
    niciNvmReadItemData(handle, NVM_TYPE_VPD, 0, 0, &data);
    std::vector<uint8_t> head(64);
    niciNvmReadItemWithFallback(handle, 0, 0, head.data(), static_cast<uint32_t>(head.size()));
  }
}

}  // namespace

void fuzz::Prepare() {
  const char* readers = std::getenv("VELMAR_FUZZ_READERS");
  const uint8_t mask = readers ? static_cast<uint8_t>(std::strtoul(readers, nullptr, 0)) : 0xFF;
  fuzz::RecordSeedIfAsked({mask}, [mask](uint32_t handle) { RunReaders(mask, handle); });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ReplayDriver driver(data + 1, size - 1);
  const uint32_t handle = fuzz::AddOneDevice();
  RunReaders(data[0], handle);
  TamselDeviceListRelease();
  return 0;
}
