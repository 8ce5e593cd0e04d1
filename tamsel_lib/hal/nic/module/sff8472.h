#pragma once
// SFP family memory map: byte positions of the 0xA0 identification memory and the 0xA2
// diagnostics memory, each named once.
#include <cstddef>
#include <cstdint>

// ---- 0xA0 ----
constexpr size_t SFF8472_ID = 0;
constexpr size_t SFF8472_EXT_ID = 1;
constexpr size_t SFF8472_CONNECTOR = 2;
constexpr size_t SFF8472_TRANSCEIVER = 3;  // 3-10: compliance codes
constexpr size_t SFF8472_TRANSCEIVER_COUNT = 8;
constexpr size_t SFF8472_FC_TECH = 8;  // bit 2 passive cable, bit 3 active cable
constexpr uint8_t SFF8472_PASSIVE_CABLE = 0x04;
constexpr uint8_t SFF8472_ACTIVE_CABLE = 0x08;
constexpr size_t SFF8472_ENCODING = 11;
constexpr size_t SFF8472_BR_NOMINAL = 12;  // 100 MBd units
constexpr size_t SFF8472_RATE_ID = 13;
constexpr size_t SFF8472_LENGTH_SMF_KM = 14;
constexpr size_t SFF8472_LENGTH_SMF = 15;  // 100 m units
constexpr size_t SFF8472_LENGTH_50UM = 16;  // 10 m units
constexpr size_t SFF8472_LENGTH_62_5UM = 17;  // 10 m units
constexpr size_t SFF8472_LENGTH_COPPER = 18;
constexpr size_t SFF8472_LENGTH_OM3 = 19;  // 10 m units
constexpr size_t SFF8472_VENDOR_NAME = 20;  // 20-35
constexpr size_t SFF8472_VENDOR_NAME_END = 35;
constexpr size_t SFF8472_EXT_COMPLIANCE = 36;
constexpr size_t SFF8472_VENDOR_OUI = 37;  // 37-39
constexpr size_t SFF8472_VENDOR_PN = 40;  // 40-55
constexpr size_t SFF8472_VENDOR_PN_END = 55;
constexpr size_t SFF8472_VENDOR_REV = 56;  // 56-59
constexpr size_t SFF8472_VENDOR_REV_END = 59;
constexpr size_t SFF8472_WAVELENGTH = 60;  // 60-61, or cable compliance in 60
constexpr size_t SFF8472_OPTIONS = 64;  // 64-65
constexpr size_t SFF8472_BR_MAX = 66;
constexpr size_t SFF8472_BR_MIN = 67;
constexpr size_t SFF8472_VENDOR_SN = 68;  // 68-83
constexpr size_t SFF8472_VENDOR_SN_END = 83;
constexpr size_t SFF8472_DATE_CODE = 84;  // 84-91
constexpr size_t SFF8472_DATE_CODE_END = 91;
constexpr size_t SFF8472_DIAG_TYPE = 92;
constexpr uint8_t SFF8472_DIAG_IMPLEMENTED = 0x40;
constexpr uint8_t SFF8472_DIAG_INTERNAL_CAL = 0x20;
constexpr uint8_t SFF8472_DIAG_EXTERNAL_CAL = 0x10;
constexpr uint8_t SFF8472_DIAG_RX_AVERAGE = 0x08;  // clear: OMA
constexpr size_t SFF8472_ENHANCED = 93;
constexpr uint8_t SFF8472_ENHANCED_FLAGS = 0x80;  // alarm and warning flags implemented

// ---- 0xA2 ----
// Thresholds: high alarm, low alarm, high warning, low warning, two bytes each.
constexpr size_t SFF8472_TH_TEMPERATURE = 0;
constexpr size_t SFF8472_TH_VOLTAGE = 8;
constexpr size_t SFF8472_TH_BIAS = 16;
constexpr size_t SFF8472_TH_TX_POWER = 24;
constexpr size_t SFF8472_TH_RX_POWER = 32;
// External calibration constants.
constexpr size_t SFF8472_CAL_RX_POWER4 = 56;  // five big-endian floats, 4th order term first
constexpr size_t SFF8472_CAL_BIAS_SLOPE = 76;  // unsigned 8.8 fixed point, then signed offset
constexpr size_t SFF8472_CAL_TX_POWER_SLOPE = 80;
constexpr size_t SFF8472_CAL_TEMPERATURE_SLOPE = 84;
constexpr size_t SFF8472_CAL_VOLTAGE_SLOPE = 88;
// Live values.
constexpr size_t SFF8472_TEMPERATURE = 96;
constexpr size_t SFF8472_VOLTAGE = 98;
constexpr size_t SFF8472_BIAS = 100;
constexpr size_t SFF8472_TX_POWER = 102;
constexpr size_t SFF8472_RX_POWER = 104;
// Alarm flags 112-113, warning flags 116-117.
constexpr size_t SFF8472_ALARMS = 112;
constexpr size_t SFF8472_ALARMS_RX = 113;
constexpr size_t SFF8472_WARNINGS = 116;
constexpr size_t SFF8472_WARNINGS_RX = 117;

// Externally calibrated temperature: raw (1/256 degree C) times the unsigned 8.8 slope plus the
// signed offset of 0xA2 bytes 84-87, within the signed 16-bit range.
int16_t Sff8472ExternalTemperature(int16_t raw, uint16_t slope, int16_t offset);
