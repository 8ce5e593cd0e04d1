// Option values as a user types them for --setoption: the first byte picks the chip and the
// option, the rest is the value text. A value the parser takes must plan writes that fit the
// value buffer, and read back from those writes, shown the way the saved script gives it and
// parsed again, it must plan the same writes (the script replays what was set).
#include <cstring>
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

namespace {

std::vector<const NvmOptionRow*> RowsOf(uint32_t chipBit) {
  std::vector<const NvmOptionRow*> rows;
  niciNvmForEachOptionRow(chipBit, [&](const NvmOptionRow& row) {
    if (row.Flags & NVM_OPTION_FLAG_PUBLIC) rows.push_back(&row);
  });
  return rows;
}

// The value the plan writes, as a read of the option would return it.
NvmOptionReading ReadingOf(const NvmOptionRow& row, const NvmOptionWritePlan& plan) {
  NvmOptionReading r;
  if (niciNvmIsArray(row)) {
    r.Elements.assign(plan.Writes.size(), 0);
    for (const NvmOption& w : plan.Writes) {
      uint16_t element = w.Index[w.Dimensions - 1];
      uint64_t v = 0;
      for (size_t i = 0; i < 8 && i < w.NumberOfBytes; ++i) v |= uint64_t(w.Value[i]) << (8 * i);
      uint32_t bits = row.ElemNumBits;
      if (bits < 64) v &= (1ull << bits) - 1;
      bool negative = bits < 64 && (v >> (bits - 1)) & 1;
      bool isSigned = (row.Option >= 958 && row.Option <= 981) || (row.Option >= 1301 && row.Option <= 1330);
      if (element < r.Elements.size()) r.Elements[element] = isSigned && negative ? int64_t(v | ~((1ull << bits) - 1)) : int64_t(v);
    }
    return r;
  }
  const NvmOption& w = plan.Writes.front();
  r.Bytes.assign(w.Value, w.Value + w.NumberOfBytes);
  for (size_t i = 0; i < 8 && i < w.NumberOfBytes; ++i) r.Number |= uint64_t(w.Value[i]) << (8 * i);
  if (row.Option == NVM_OPT_FACTORY_CFG_NAME) r.Text.assign(reinterpret_cast<const char*>(w.Value), strnlen(reinterpret_cast<const char*>(w.Value), w.NumberOfBytes));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const uint32_t kChipBits[] = {0x01, 0x02, 0x04, 0x08};
  NvmOptionDevice device;
  device.ChipBit = kChipBits[data[0] & 3];
  device.ChipGeneration = device.ChipBit == 0x08 ? 6 : device.ChipBit == 0x04 ? 5 : 4;
  device.PfCount = 4;
  static const std::vector<const NvmOptionRow*> rows[] = {RowsOf(0x01), RowsOf(0x02), RowsOf(0x04), RowsOf(0x08)};
  const std::vector<const NvmOptionRow*>& list = rows[data[0] & 3];
  if (list.empty()) return 0;
  const NvmOptionRow& row = *list[(data[0] >> 2) % list.size()];
  // The program sees a value only up to its first NUL.
  const std::string text(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str());
  NvmOptionInstance instance{row.DirType == NVM_OPTION_DIR_PORT_CFG || row.DirType == NVM_OPTION_DIR_FUNC_CFG, 0};
  NvmOptionWritePlan plan;
  NvmOptionMessages messages;
  if (niciNvmPlanSet(device, row, instance, text.c_str(), &plan, &messages) != 0) {
    fuzz::Check(!messages.Errors.empty(), "a refused value says nothing");
    return 0;
  }
  fuzz::Check(!plan.Writes.empty(), "an accepted value plans no write");
  for (const NvmOption& w : plan.Writes)
    fuzz::Check(w.Length > 0 && w.NumberOfBytes == (w.Length + 7) / 8 && w.NumberOfBytes <= NVM_OPTION_VALUE_BYTES,
                "a planned write does not fit the value buffer");
  if (row.Option == NVM_OPT_MAC_ADDRESS && plan.Writes[0].Option == 0) return 0;
  const std::string replay = niciNvmReplayText(device, row, ReadingOf(row, plan));
  if (replay.empty()) return 0;  // not given back on a command line (text a shell would act on)
  NvmOptionWritePlan again;
  NvmOptionMessages more;
  fuzz::Check(niciNvmPlanSet(device, row, instance, replay.c_str(), &again, &more) == 0,
              "the saved form of an accepted value is refused");
  fuzz::Check(again.Writes.size() == plan.Writes.size(), "the saved form plans other writes");
  for (size_t i = 0; i < plan.Writes.size(); ++i)
    fuzz::Check(std::memcmp(again.Writes[i].Value, plan.Writes[i].Value, plan.Writes[i].NumberOfBytes) == 0 &&
                    std::memcmp(again.Writes[i].Index, plan.Writes[i].Index, sizeof plan.Writes[i].Index) == 0,
                "the saved form writes other values");
  return 0;
}
