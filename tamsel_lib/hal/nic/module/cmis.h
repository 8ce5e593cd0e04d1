#pragma once
// CMIS memory map (lower memory, pages 00h, 01h, 02h, 10h, 11h, 20h-2Fh, 9Fh): byte positions
// named once. Offsets of upper pages are 128-255 as the page view addresses them.
#include <cstddef>
#include <cstdint>

// ---- Lower memory ----
constexpr size_t CMIS_ID = 0;
constexpr size_t CMIS_REVISION = 1;
constexpr size_t CMIS_MEMORY_MODEL = 2;
constexpr uint8_t CMIS_FLAT_MEM = 0x80;
constexpr size_t CMIS_MODULE_STATE = 3;  // bits 3-1
constexpr size_t CMIS_FW_FAULT = 8;
constexpr uint8_t CMIS_DATAPATH_FW_FAULT = 0x04;
constexpr uint8_t CMIS_MODULE_FW_FAULT = 0x02;
constexpr size_t CMIS_MODULE_FLAGS = 9;  // temperature bits 0-3, voltage bits 4-7
constexpr size_t CMIS_TEMPERATURE = 14;
constexpr size_t CMIS_VOLTAGE = 16;
constexpr size_t CMIS_MODULE_CONTROL = 26;
constexpr uint8_t CMIS_LOW_PWR_ALLOW_REQUEST_HW = 0x40;
constexpr uint8_t CMIS_LOW_PWR_REQUEST_SW = 0x10;
constexpr size_t CMIS_CDB_STATUS = 37;  // 37-38
constexpr size_t CMIS_ACTIVE_FW = 39;   // major, minor
constexpr uint32_t CMIS_LANES = 8;

// ---- Page 00h ----
constexpr size_t CMIS_VENDOR_NAME = 129;  // 129-144
constexpr size_t CMIS_VENDOR_NAME_END = 144;
constexpr size_t CMIS_VENDOR_OUI = 145;  // 145-147
constexpr size_t CMIS_VENDOR_PN = 148;  // 148-163
constexpr size_t CMIS_VENDOR_PN_END = 163;
constexpr size_t CMIS_VENDOR_REV = 164;  // 164-165
constexpr size_t CMIS_VENDOR_REV_END = 165;
constexpr size_t CMIS_VENDOR_SN = 166;  // 166-181
constexpr size_t CMIS_VENDOR_SN_END = 181;
constexpr size_t CMIS_DATE_CODE = 182;  // 182-189: YYMMDD and a two-character lot code
constexpr size_t CMIS_DATE_CODE_END = 189;
constexpr size_t CMIS_POWER_CLASS = 200;  // bits 7-5
constexpr size_t CMIS_MAX_POWER = 201;    // 0.25 W units
constexpr size_t CMIS_CABLE_LENGTH = 202;  // bits 7-6 multiplier, 5-0 value
constexpr size_t CMIS_CONNECTOR = 203;
constexpr size_t CMIS_ATTENUATION = 204;  // 204-207: 5, 7, 12.9, 25.8 GHz
constexpr size_t CMIS_MEDIA_TECH = 212;
constexpr uint8_t CMIS_TECH_COPPER = 10;  // this code and above are copper cables

// ---- Page 01h ----
constexpr uint8_t CMIS_PAGE_ADVERTISING = 0x01;
constexpr size_t CMIS_INACTIVE_FW = 128;  // major, minor
constexpr size_t CMIS_LENGTH_SMF = 132;   // bits 7-6 multiplier, 5-0 value
constexpr size_t CMIS_LENGTH_OM5 = 133;
constexpr size_t CMIS_LENGTH_OM4 = 134;
constexpr size_t CMIS_LENGTH_OM3 = 135;
constexpr size_t CMIS_LENGTH_OM2 = 136;
constexpr size_t CMIS_WAVELENGTH = 138;      // 138-139, 0.05 nm
constexpr size_t CMIS_WAVELENGTH_TOL = 140;  // 140-141, 0.005 nm
constexpr size_t CMIS_PAGES_ADVERTISED = 142;
constexpr uint8_t CMIS_VDM_SUPPORTED = 0x40;
constexpr size_t CMIS_RX_MONITORS = 151;
constexpr uint8_t CMIS_RX_POWER_AVERAGE = 0x10;  // clear: OMA
constexpr size_t CMIS_CONTROLS_ADVERTISED = 155;
constexpr uint8_t CMIS_OUTPUT_DISABLE_TX = 0x02;
constexpr size_t CMIS_TX_FLAGS_ADVERTISED = 157;  // bit 0 fault, 1 LOS, 2 LOL, 3 adaptive eq fault
constexpr size_t CMIS_RX_FLAGS_ADVERTISED = 158;  // bit 1 LOS, 2 LOL
constexpr size_t CMIS_LANE_MONITORS = 160;  // bit 0 bias, 1 tx power, 2 rx power; bits 4-3 bias multiplier
constexpr uint8_t CMIS_MON_BIAS = 0x01;
constexpr uint8_t CMIS_MON_TX_POWER = 0x02;
constexpr uint8_t CMIS_MON_RX_POWER = 0x04;
constexpr size_t CMIS_TX_CDR = 161;  // bit 0 CDR, bit 1 bypass control
constexpr size_t CMIS_RX_CDR = 162;
constexpr uint8_t CMIS_CDR = 0x01;
constexpr uint8_t CMIS_CDR_BYPASS = 0x02;
constexpr size_t CMIS_CDB_INSTANCES = 163;  // bits 7-6 instances, bit 5 background mode, 3-0 EPL pages
constexpr size_t CMIS_CDB_RW_LENGTH = 164;  // the byte: (n + 1) x 8 bytes
constexpr uint8_t CMIS_CDB_BACKGROUND = 0x20;
constexpr size_t CMIS_CDB_TRIGGER = 165;
constexpr uint8_t CMIS_CDB_SINGLE_WRITE = 0x80;

// ---- Page 02h: thresholds, high alarm, low alarm, high warning, low warning ----
constexpr uint8_t CMIS_PAGE_THRESHOLDS = 0x02;
constexpr size_t CMIS_TH_TEMPERATURE = 128;
constexpr size_t CMIS_TH_VOLTAGE = 136;
constexpr size_t CMIS_TH_TX_POWER = 176;
constexpr size_t CMIS_TH_BIAS = 184;
constexpr size_t CMIS_TH_RX_POWER = 192;

// ---- Page 10h: lane controls ----
constexpr uint8_t CMIS_PAGE_LANE_CONTROL = 0x10;
constexpr size_t CMIS_OUTPUT_DISABLE = 130;

// ---- Page 11h: lane flags and monitors ----
constexpr uint8_t CMIS_PAGE_LANE_STATUS = 0x11;
constexpr size_t CMIS_TX_FAULT = 135;
constexpr size_t CMIS_TX_LOS = 136;
constexpr size_t CMIS_TX_LOL = 137;
constexpr size_t CMIS_TX_ADAPT_EQ_FAULT = 138;
constexpr size_t CMIS_TX_POWER_FLAGS = 139;  // 139-142: high/low alarm, high/low warning
constexpr size_t CMIS_BIAS_FLAGS = 143;      // 143-146
constexpr size_t CMIS_RX_LOS = 147;
constexpr size_t CMIS_RX_LOL = 148;
constexpr size_t CMIS_RX_POWER_FLAGS = 149;  // 149-152
constexpr size_t CMIS_TX_POWER = 154;        // lanes 1-8, two bytes each
constexpr size_t CMIS_BIAS = 170;
constexpr size_t CMIS_RX_POWER = 186;

// ---- Versatile diagnostics ----
constexpr uint8_t CMIS_PAGE_VDM_DESCRIPTORS = 0x20;  // 20h-23h: 64 descriptors of two bytes each
constexpr uint8_t CMIS_PAGE_VDM_SAMPLES = 0x24;      // 24h-27h: one two-byte sample per descriptor
constexpr uint8_t CMIS_PAGE_VDM_CONTROL = 0x2F;
constexpr size_t CMIS_VDM_GROUPS = 128;  // bits 1-0: groups supported - 1
constexpr uint8_t CMIS_VDM_RX_SNR = 5;   // eSNR, media input
constexpr uint8_t CMIS_VDM_RX_LTP = 7;   // PAM4 level transition parameter, media input

// ---- Page 9Fh: command data block ----
constexpr size_t CMIS_CDB_FEATURE_FLAGS = 154;  // 0042h reply: bit 0 command 0290h supported
constexpr size_t CMIS_HISTOGRAM_HOURS = 137;
constexpr size_t CMIS_HISTOGRAM_TOTAL = 140;
constexpr size_t CMIS_HISTOGRAM_BINS = 144;  // eleven big-endian 32-bit counts
