#pragma once
// Statuses of the device-access library. Every library operation returns one of these 32-bit
// values; 0 is success. Three families share the space:
//   - library statuses TAMSEL_STATUS_..., mostly in 0x0B00xxxx (a few small legacy codes),
//   - firmware statuses: 0x0F000000 | error_code, and 0x0F0F0000 | cmd_err for a command-specific
//     error the program knows for the request type (QrixTranslateError),
//   - driver transport statuses 1..16 and 255 of the QrixPtVb exchange (qrix_channel.h).
// Defined here once; every other file includes this header instead of repeating a value.
#include <cstdint>
#include <string>

// The named library statuses: one row per code, walked by TamselStatusName.
#define TAMSEL_NAMED_STATUSES(X)                          \
  X(SUCCESS, 0x00000000)                                  \
  X(FAILED, 0x00000001)                                   \
  X(INVALID_PARAMETER, 0x00000018)                        \
  X(FILE_OPEN_FAILED, 0x00000019)                         \
  X(ACCESS_DENIED, 0x00000504)                            \
  X(NIC_INVALID_CHECKSUM, 0x0B003000)                     \
  X(NIC_MALLOC_FAILURE, 0x0B003001)                       \
  X(NIC_INVALID_STRING, 0x0B003002)                       \
  X(NIC_INSUFFICIENT_SPACE, 0x0B003003)                   \
  X(NIC_INVALID_FILE_SIZE, 0x0B003004)                    \
  X(NIC_CHECKSUM_NOT_FOUND, 0x0B003005)                   \
  X(NIC_INVALID_LENGTH, 0x0B003006)                       \
  X(NIC_FILE_TRUNCATE_FAILURE, 0x0B003007)                \
  X(NIC_FILE_WRITE_FAILURE, 0x0B003008)                   \
  X(NIC_FILE_READ_FAILURE, 0x0B003009)                    \
  X(NIC_FILE_SEEK_FAILURE, 0x0B00300A)                    \
  X(NIC_INVALID_POINTER, 0x0B00300B)                      \
  X(NIC_UNSUPPORTED_DEVICE_ID, 0x0B00300C)                \
  X(NIC_UNSUPPORTED_CHIP_REV, 0x0B00300D)                 \
  X(NIC_UNSUPPORTED_SUBSYS_VENDOR, 0x0B00300E)            \
  X(NIC_UNSUPPORTED_SUBSYS_ID, 0x0B00300F)                \
  X(NIC_RESOURCE_NOT_FOUND, 0x0B003010)                   \
  X(NIC_UNSUPPORTED_FILE_TYPE, 0x0B003011)                \
  X(NIC_OPT_NOT_ENABLED, 0x0B003030)                      \
  X(NIC_RECOVERY_FAILED, 0x0B003031)                      \
  X(NIC_UNSUPPORTED_COMMAND, 0x0B003032)                  \
  X(NIC_REG_WRITE_FAILURE, 0x0B003033)                    \
  X(NIC_REG_READ_FAILURE, 0x0B003034)                     \
  X(NIC_GRCP_UNLOCK_FAILURE, 0x0B003035)                  \
  X(NIC_DOWNLOAD_FAILURE, 0x0B003036)                     \
  X(NIC_DOWNLOAD_SRAM_IMAGE_FAILED, 0x0B003037)           \
  X(NIC_FASTBOOT_FAILED, 0x0B003038)                      \
  X(NIC_ONLINEUPDATE_NOT_SUPPORTED, 0x0B003039)           \
  X(NIC_FIRMWARE_UPDATE_FAILURE, 0x0B00303A)              \
  X(NIC_FW_UPDATE_RESOURCE_LOCKED, 0x0B00303B)            \
  X(NIC_NVM_ITEMS_EXCEED_LIMIT, 0x0B003050)               \
  X(NIC_NVM_OVERLAPPING_ITEM, 0x0B003051)                 \
  X(NIC_NVM_ITEM_NOT_FOUND, 0x0B003052)                   \
  X(NIC_NVM_INVALID_DATA_LENGTH, 0x0B003053)              \
  X(NIC_NVM_INVALID_SIGNATURE, 0x0B003054)                \
  X(NIC_NVM_TRAILER_NOT_FOUND, 0x0B003055)                \
  X(NIC_NVM_DUPLICATE_ITEM, 0x0B003056)                   \
  X(NIC_NVM_ZERO_LENGTH_ITEM, 0x0B003057)                 \
  X(NIC_NVM_INVALID_TYPE_PARAMETER, 0x0B003058)           \
  X(NIC_NVM_UNSUPPORTED_DETAIL, 0x0B003059)               \
  X(NIC_NVM_UNEXPECTED_DATA, 0x0B00305A)                  \
  X(NIC_NVM_VERSION_INFO_NOT_FOUND, 0x0B00305B)           \
  X(NIC_NVM_HEADER_NOT_FOUND, 0x0B00305C)                 \
  X(NIC_VPD_INVALID_TAG, 0x0B003070)                      \
  X(NIC_VPD_END_TAG_NOT_FOUND, 0x0B003071)                \
  X(NIC_VPD_UNEXPECTED_DATA, 0x0B003072)                  \
  X(NIC_VPD_ZERO_LENGTH_ITEM, 0x0B003073)                 \
  X(NIC_VPD_DUPLICATE_ITEM, 0x0B003074)                   \
  X(NIC_VPD_INVALID_LENGTH, 0x0B003075)                   \
  X(NIC_VPD_INVALID_END_TAG, 0x0B003076)                  \
  X(NIC_PKG_INVALID_FILE, 0x0B003120)                     \
  X(NIC_PKG_VERIFICATION_FAILED, 0x0B003121)              \
  X(NIC_PKG_INVALID_FILE_HEADER, 0x0B003122)              \
  X(NIC_PKG_INVALID_PREREQUISITE, 0x0B003123)             \
  X(NIC_PKG_INVALID_DIRECTIVE, 0x0B003124)                \
  X(NIC_PKG_INVALID_TRAILER, 0x0B003125)                  \
  X(NIC_PKG_INVALID_HEADER, 0x0B003126)                   \
  X(NIC_PKG_TRAILER_NOT_FOUND, 0x0B003127)                \
  X(NIC_PKG_ZERO_LENGTH_ITEM, 0x0B003128)                 \
  X(NIC_PKG_INVALID_DATA_LENGTH, 0x0B003129)              \
  X(NIC_PKG_INVALID_OFFSET_PARAM, 0x0B00312A)             \
  X(NIC_PKG_INVALID_LENGTH_PARAM, 0x0B00312B)             \
  X(NIC_PKG_INVALID_MANIFEST, 0x0B00312C)                 \
  X(NIC_PKG_DUPLICATE_ITEM, 0x0B00312D)                   \
  X(NIC_PKG_INVALID_SIGNATURE, 0x0B00312E)                \
  X(NIC_PKG_ITEM_NOT_FOUND, 0x0B00312F)                   \
  X(NIC_PKG_INVALID_PROP_STREAM, 0x0B003130)              \
  X(NIC_PKG_INVALID_PROP_LENGTH, 0x0B003131)              \
  X(NIC_PKG_INVALID_DATA_OFFSET, 0x0B003132)              \
  X(NIC_PKG_CFG_NOT_FOUND, 0x0B003135)

#define TAMSEL_DECLARE_STATUS(name, value) constexpr uint32_t TAMSEL_STATUS_##name = value;
TAMSEL_NAMED_STATUSES(TAMSEL_DECLARE_STATUS)
#undef TAMSEL_DECLARE_STATUS

// Library statuses without a name of their own (TamselStatusName gives "Unknown: %d" for them).
constexpr uint32_t TAMSEL_STATUS_NO_DEVICE_LIST = 0x0000000B;        // the library holds no device list
constexpr uint32_t TAMSEL_STATUS_NOT_NIC_FAMILY = 0x00000012;        // the device is not of the NIC family
constexpr uint32_t TAMSEL_STATUS_NO_DEVICE_FOUND = 0x00000020;       // discovery found no device
constexpr uint32_t TAMSEL_STATUS_INVALID_HANDLE = 0x00000030;        // null handle, or its index names no device
constexpr uint32_t TAMSEL_STATUS_MISSING_BUFFER = 0x00000031;        // request/response/DMA buffer missing
constexpr uint32_t TAMSEL_STATUS_BAD_DESCRIPTOR = 0x0B000018;        // no request buffer, or >1 DMA indication

// Register mailbox statuses (0x0B0033xx).
constexpr uint32_t TAMSEL_STATUS_MBX_BUSY = 0x0B003301;              // not ready in time, or token mismatch
constexpr uint32_t TAMSEL_STATUS_MBX_NOT_RESPONDING = 0x0B003302;    // access failed, time-out, firmware down
constexpr uint32_t TAMSEL_STATUS_MBX_NO_SIGNATURE = 0x0B003304;      // mailbox signature missing
constexpr uint32_t TAMSEL_STATUS_MBX_DMA_TOO_LONG = 0x0B00330A;      // DMA block longer than the DMA buffer
constexpr uint32_t TAMSEL_STATUS_MBX_CTRL_UNREADABLE = 0x0B00330C;   // control register not readable
constexpr uint32_t TAMSEL_STATUS_MBX_RETRY = 0x0B00330E;             // token mismatch on 0x00D9: repeat

// Device health states.
constexpr uint32_t TAMSEL_HEALTH_NOT_OPERATIONAL = 0x0B008001;
constexpr uint32_t TAMSEL_HEALTH_HEALTHY = 0x0B008002;
constexpr uint32_t TAMSEL_HEALTH_DEGRADED = 0x0B008003;

// Firmware statuses.
constexpr uint32_t TAMSEL_FW_STATUS_BASE = 0x0F000000;       // | error_code (or | driver fallback status)
constexpr uint32_t TAMSEL_FW_CMD_STATUS_BASE = 0x0F0F0000;   // | cmd_err
constexpr uint32_t TAMSEL_FW_STATUS_UNSUPPORTED = 0x0F00FFFF; // the active firmware does not know the request

// The status name without the TAMSEL_STATUS_ prefix, or "Unknown: <decimal code>".
std::string TamselStatusName(uint32_t status);
// The name when the status is a named one, else nullptr.
const char* TamselStatusNameOrNull(uint32_t status);
