#pragma once
// The firmware's statistics record of a transceiver module (QRIX_PORT_MODULE_DIAG_QSTATS), laid
// out once here and rendered as the lines of the statistics display.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Byte positions of the record (little-endian).
namespace ModuleDiagRecord {
constexpr size_t MODULE_TYPE = 0;       // u8 SFF-8024 identifier
constexpr size_t FORMAT = 1;            // u8 management format
constexpr size_t CONNECTOR = 2;         // u8
constexpr size_t HOST_LANES = 3;        // u8
constexpr size_t MEDIA_LANES = 4;       // u8
constexpr size_t MODULE_FAULT = 5;      // u8, non-zero = fault
constexpr size_t FAULT_CAUSE = 6;       // u8
constexpr size_t DATA_VALID = 7;        // u8: bit 0 temperature, 1 high warning, 2 high alarm, 3 voltage
constexpr size_t STATUS = 8;            // u32
constexpr size_t TEMPERATURE = 12;      // 1/256 C
constexpr size_t VOLTAGE = 14;          // 0.1 mV
constexpr size_t TEMP_HIGH_ALARM = 16;  // 1/256 C
constexpr size_t TEMP_HIGH_WARN = 18;   // 1/256 C
constexpr size_t ALARM_FLAGS = 20;      // u32 in SFF-8472 order
constexpr size_t RX_POWER_LANES = 24;   // 4 lane masks: high alarm, low alarm, high warning, low warning
constexpr size_t TX_BIAS_LANES = 28;
constexpr size_t TX_POWER_LANES = 32;
constexpr size_t LANE_STATUS = 36;      // 6 lane masks
constexpr size_t STATUS_CHANGE = 42;    // u8
constexpr size_t RX_POWER = 44;         // 8 x u16, 0.1 uW
constexpr size_t TX_BIAS = 60;          // 8 x u16, 2 uA
constexpr size_t TX_POWER = 76;         // 8 x u16, 0.1 uW
constexpr size_t BER = 92;              // 8 x 2 bytes, packed
constexpr size_t SNR = 108;             // 8 x u16, 1/256 dB
constexpr size_t LTP = 124;             // 8 x u16, 1/256 dB
constexpr size_t TX_FEC_VALID = 140;    // u8
constexpr size_t RX_FEC_VALID = 141;    // u8
constexpr size_t TX_FEC_HISTOGRAM = 144;  // 120 bytes
constexpr size_t RX_FEC_HISTOGRAM = 264;  // 120 bytes
constexpr size_t FEC_HISTOGRAM_SIZE = 120;
constexpr size_t TX_FEC_TOTALS = 384;   // 19 x u64
constexpr size_t RX_FEC_TOTALS = 536;   // 19 x u64
constexpr size_t FEC_BINS = 19;
constexpr size_t LANES = 8;
constexpr size_t SIZE = 688;
}  // namespace ModuleDiagRecord

// The display lines of a record of which the firmware filled dataLength bytes (a record
// shorter than SIZE reads as zeros beyond its end).
void niciModuleDiagStatsLines(std::span<const uint8_t> record, uint32_t dataLength, std::vector<std::string>* lines);

// A media lane pre-FEC BER field (b0 the byte at the lower address): 0, or
// 10^(b0 bits 7-3 - 24) x ((b0 bits 2-0) x 256 + b1) / 2048.
double niciModuleDiagBer(uint8_t b0, uint8_t b1);
