#pragma once
// QSFP family memory map (lower memory, upper pages 00h and 03h): byte positions named once.
#include <cstddef>
#include <cstdint>

// ---- Lower memory ----
constexpr size_t SFF8636_ID = 0;
constexpr size_t SFF8636_REV_COMPLIANCE = 1;
constexpr size_t SFF8636_STATUS = 2;
constexpr uint8_t SFF8636_FLAT_MEM = 0x04;  // upper page 00h only
constexpr size_t SFF8636_LOS = 3;           // bits 3-0 rx, 7-4 tx
constexpr size_t SFF8636_FAULT = 4;         // bits 3-0 tx fault, 7-4 tx adaptive eq fault
constexpr size_t SFF8636_LOL = 5;           // bits 3-0 rx, 7-4 tx
constexpr size_t SFF8636_TEMP_FLAGS = 6;    // bits 7-4: high/low alarm, high/low warning
constexpr size_t SFF8636_VOLT_FLAGS = 7;
constexpr size_t SFF8636_RX_POWER_FLAGS = 9;   // 9-10, four bits per lane, lane 1 high nibble
constexpr size_t SFF8636_BIAS_FLAGS = 11;      // 11-12
constexpr size_t SFF8636_TX_POWER_FLAGS = 13;  // 13-14
constexpr size_t SFF8636_TEMPERATURE = 22;
constexpr size_t SFF8636_VOLTAGE = 26;
constexpr size_t SFF8636_RX_POWER = 34;  // 34-41, lanes 1-4
constexpr size_t SFF8636_BIAS = 42;      // 42-49
constexpr size_t SFF8636_TX_POWER = 50;  // 50-57
constexpr size_t SFF8636_POWER_CONTROL = 93;
constexpr uint8_t SFF8636_HIGH_POWER_CLASS = 0x04;
constexpr uint8_t SFF8636_POWER_SET = 0x02;
constexpr uint8_t SFF8636_POWER_OVERRIDE = 0x01;
constexpr uint32_t SFF8636_LANES = 4;

// ---- Upper page 00h ----
constexpr size_t SFF8636_EXT_ID = 129;
constexpr uint8_t SFF8636_EXT_ID_TX_CDR = 0x08;
constexpr uint8_t SFF8636_EXT_ID_RX_CDR = 0x04;
constexpr size_t SFF8636_CONNECTOR = 130;
constexpr size_t SFF8636_TRANSCEIVER = 131;  // 131-138
constexpr size_t SFF8636_TRANSCEIVER_COUNT = 8;
constexpr size_t SFF8636_ENCODING = 139;
constexpr size_t SFF8636_BR_NOMINAL = 140;  // 100 Mb/s units; 0xFF: see byte 222
constexpr size_t SFF8636_RATE_ID = 141;
constexpr size_t SFF8636_LENGTH_SMF_KM = 142;
constexpr size_t SFF8636_LENGTH_OM3 = 143;  // 2 m units
constexpr size_t SFF8636_LENGTH_OM2 = 144;
constexpr size_t SFF8636_LENGTH_OM1 = 145;
constexpr size_t SFF8636_LENGTH_COPPER = 146;
constexpr size_t SFF8636_DEVICE_TECH = 147;  // bits 7-4 transmitter technology
constexpr uint8_t SFF8636_TECH_COPPER = 0xA0;  // this code and above are copper cables
constexpr size_t SFF8636_VENDOR_NAME = 148;  // 148-163
constexpr size_t SFF8636_VENDOR_NAME_END = 163;
constexpr size_t SFF8636_VENDOR_OUI = 165;  // 165-167
constexpr size_t SFF8636_VENDOR_PN = 168;  // 168-183
constexpr size_t SFF8636_VENDOR_PN_END = 183;
constexpr size_t SFF8636_VENDOR_REV = 184;  // 184-185
constexpr size_t SFF8636_VENDOR_REV_END = 185;
constexpr size_t SFF8636_WAVELENGTH = 186;  // 186-187, 0.05 nm; copper: attenuation 186-189
constexpr size_t SFF8636_WAVELENGTH_TOL = 188;  // 188-189, 0.005 nm
constexpr size_t SFF8636_EXT_COMPLIANCE = 192;
constexpr size_t SFF8636_OPTIONS1 = 193;
constexpr uint8_t SFF8636_OPT_TX_ADAPT_EQ_FAULT = 0x08;
constexpr size_t SFF8636_OPTIONS2 = 194;
constexpr uint8_t SFF8636_OPT_TX_LOL = 0x20;
constexpr uint8_t SFF8636_OPT_RX_LOL = 0x10;
constexpr size_t SFF8636_OPTIONS3 = 195;
constexpr uint8_t SFF8636_OPT_TX_FAULT = 0x08;
constexpr uint8_t SFF8636_OPT_TX_LOS = 0x02;
constexpr size_t SFF8636_VENDOR_SN = 196;  // 196-211
constexpr size_t SFF8636_VENDOR_SN_END = 211;
constexpr size_t SFF8636_DATE_CODE = 212;  // 212-219
constexpr size_t SFF8636_DATE_CODE_END = 219;
constexpr size_t SFF8636_DIAG_TYPE = 220;
constexpr uint8_t SFF8636_DIAG_RX_AVERAGE = 0x08;  // clear: OMA
constexpr size_t SFF8636_BR_NOMINAL_EXT = 222;  // 250 Mb/s units

// ---- Upper page 03h: thresholds, high alarm, low alarm, high warning, low warning ----
constexpr uint8_t SFF8636_THRESHOLD_PAGE = 3;
constexpr size_t SFF8636_TH_TEMPERATURE = 128;
constexpr size_t SFF8636_TH_VOLTAGE = 144;
constexpr size_t SFF8636_TH_RX_POWER = 176;
constexpr size_t SFF8636_TH_BIAS = 184;
constexpr size_t SFF8636_TH_TX_POWER = 192;
