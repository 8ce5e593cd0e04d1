// What the firmware reports about the adapter beyond its options and store: its temperatures, the
// time of its last crash, the certificate provisioning state, the measurement of the NVM
// configuration and the backup power configuration.
//
// State, one row each, every column optional (a missing one reads as the default below):
//   table "crash":           time (seconds since 1970 UTC, 0 = never crashed)
//   table "cert":            state, slot_map, bank_count, slot_map2, bank0_alg, bank1_slot_map,
//                            bank1_alg
//   table "nvm_measurement": valid, live, hash_kind (0 SHA256, 1 SHA384, 2 SHA512)
//   table "backup_power":    info_ver, load_mw, backup_time_ms, count, status, charge_time_ms
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_state.h"
#include "sim/firmware/debug/debug_messages.h"
#include "sim/firmware/info/info_messages.h"

namespace sim {
namespace {

constexpr const char* kCrashTable = "crash";
constexpr const char* kCertTable = "cert";
constexpr const char* kMeasurementTable = "nvm_measurement";
constexpr const char* kBackupPowerTable = "backup_power";

const SimTable& Table(FwExchange& ex, const char* name) { return ex.Adapter->Tables[name]; }

void CrashTimestamp(FwExchange& ex) {
  namespace R = FwCrashTimestampResponse;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::CRASH_TIME, Table(ex, kCrashTable).Get(0, "time"));
}

// Newer chips carry an SPDM 1.4 agent with a provisioned slot 0; generation 6 adds the MLDSA bank.
void CertState(FwExchange& ex) {
  namespace R = FwCertStateResponse;
  const SimTable& t = Table(ex, kCertTable);
  const bool banks = ex.Adapter->Generation >= 6;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::STATE, t.Get(0, "state", 3) & 0xFF);
  Put(ex.Response, R::SLOT_MAP, t.Get(0, "slot_map", 0x01) & 0xFF);
  Put(ex.Response, R::BANK_COUNT, t.Get(0, "bank_count", banks ? 2 : 1) & 0xFF);
  Put(ex.Response, R::SLOT_MAP2, t.Get(0, "slot_map2", 0x01) & 0xFF);
  Put(ex.Response, R::BANK0_ALGORITHM, t.Get(0, "bank0_alg", 2) & 0xFF);
  Put(ex.Response, R::BANK1_SLOT_MAP, t.Get(0, "bank1_slot_map", banks ? 0x01 : 0) & 0xFF);
  Put(ex.Response, R::BANK1_ALGORITHM, t.Get(0, "bank1_alg", banks ? 3 : 0) & 0xFF);
}

// The keyed hash of the configuration: derived from every option value, so it moves when the
// configuration changes (a stand-in for the firmware's HMAC, not a real one).
void NvmMeasurement(FwExchange& ex) {
  namespace R = FwNvmMeasurementResponse;
  const SimTable& t = Table(ex, kMeasurementTable);
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::VALID, t.Get(0, "valid", 1) & 0xFF);
  Put(ex.Response, R::CALC_TIME, t.Get(0, "live", 0) & 0xFF);
  Put(ex.Response, R::HASH_KIND, t.Get(0, "hash_kind", 1) & 0xFF);
  std::vector<uint8_t> configuration;
  for (const auto& [key, value] : ex.Adapter->Options) {
    for (uint16_t field : {key.OptionNum, key.Dimensions, key.Index[0], key.Index[1], key.Index[2], key.Index[3]})
      configuration.insert(configuration.end(), {uint8_t(field), uint8_t(field >> 8)});
    configuration.insert(configuration.end(), value.Current.begin(), value.Current.end());
  }
  uint32_t state = Crc32(configuration) | 1;
  for (size_t i = 0; i < R::HASH.Width; ++i) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    ex.Response[R::HASH.Offset + i] = uint8_t(state >> 24);
  }
}

}  // namespace

// A board with a backup power module on the newer chips: 18 W for 350 ms, charged in 1.2 s.
void FwBackupPowerAnswer(FwExchange& ex) {
  namespace Q = FwStructuredDataRequest;
  namespace T = FwBackupPowerTable;
  if (Get(ex.Request, Q::DATA_LEN) < T::LENGTH) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimTable& t = Table(ex, kBackupPowerTable);
  std::vector<uint8_t> table(T::LENGTH, 0);
  Put(table, T::STRUCTURE_ID, T::ID);
  Put(table, T::INFO_VERSION, t.Get(0, "info_ver", 1) & 0xFF);
  Put(table, T::LOAD, t.Get(0, "load_mw", 18000) & 0xFFFFFFFF);
  Put(table, T::BACKUP_TIME, t.Get(0, "backup_time_ms", 350) & 0xFFFFFFFF);
  Put(table, T::PLATFORM_COUNT, t.Get(0, "count", 1) & 0xFF);
  Put(table, T::STATUS, t.Get(0, "status", 1) & 0xFF);
  Put(table, T::CHARGE_TIME, t.Get(0, "charge_time_ms", 1200) & 0xFFFFFFFF);
  ex.RespondWithHostData(table);
}

namespace {

// Temperature query (0x00E0): device, PHY and module temperatures; flags 0x1 device, 0x2 PHY,
// 0x4 and 0x8 module not available.
void TempMonitorQuery(FwExchange& ex) {
  namespace R = FwTempMonitorResponse;
  ex.Respond(R::LENGTH);
  const FwField plain[] = {R::DEVICE, R::PHY, R::MODULE}, extended[] = {R::DEVICE_EXT, R::PHY_EXT, R::MODULE_EXT};
  for (int i = 0; i < 3; ++i) {
    const uint8_t t = ex.Adapter->Temperatures[i];
    Put(ex.Response, plain[i], t);
    Put(ex.Response, extended[i], t > 255 - 64 ? 255 : t + 64);
  }
  Put(ex.Response, R::FLAGS, ex.Adapter->TemperatureFlags);
}

const FwRequestRow kRows[] = {
    {QRIX_TEMP_MONITOR_QUERY, "temperature query", FwRequestHeader::SIZE, TempMonitorQuery},
    {QRIX_CRASH_TIMESTAMP, "crash timestamp", 24, CrashTimestamp},
    // Attestation and the configuration measurement came with generation 5.
    {QRIX_CERT_STATE, "cert provision state", FwRequestHeader::SIZE, CertState, 5},
    {QRIX_NVM_MEASUREMENT, "NVM measurement", FwRequestHeader::SIZE, NvmMeasurement, 5},
};

}  // namespace

std::span<const FwRequestRow> FwDeviceStateRequests() { return kRows; }

}  // namespace sim
