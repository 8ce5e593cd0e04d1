#pragma once
// Every status of the program in one table: the front end and the commands (0x0C00xxxx), the
// device-access library (TAMSEL_STATUS_..., mostly 0x0B00xxxx, a few small legacy codes), firmware
// statuses and the transport statuses of the driver exchange (1..16, 255). Statuses are unsigned
// 32-bit values; 0 is success. A status is added here (or in its command's fragment) and nowhere
// else; another name for a value already in the table is an alias row, so every name lookup still
// finds the first name.
// Firmware failures are TAMSEL_FW_STATUS_BASE | error_code or TAMSEL_FW_CMD_STATUS_BASE | cmd_err
// (tamsel_status.h).
#include <cstdint>
#include <cstring>

// X(constant, value, what): a status. A(constant, earlier constant, what): another name for it.
// K(prefix): a kind of status, the prefix its names start with; a value repeats only across kinds.
// Here: the front end, the library, firmware and the driver exchange. Each command's own statuses
// are a fragment output/statuses/<command>.inc of such rows, listed in output/statuses/commands.inc
// and read after this table.
#define VELMAR_STATUS_TABLE(X, A, K) \
  K(ZCL_STATUS_) K(ZCL_COMMAND_STATUS_) K(TAMSEL_STATUS_) K(TAMSEL_FW_STATUS_) K(QRIX_PTVB_) \
  X(ZCL_STATUS_SUCCESS, 0x00000000, "")                                                                             \
  X(ZCL_STATUS_INVALID_SYNTAX, 0x0C000001, "option/handler error, log or JSON set-up failure")                      \
  X(ZCL_STATUS_SERIAL_PORT_NOT_FOUND, 0x0C000002, "no USB serial bridge key names the serial port")                \
  X(ZCL_STATUS_NOTHING_TO_RUN, 0x0C000003, "empty line / empty prompt reply (action 2)")                            \
  X(ZCL_STATUS_EMPTY_REPLY, 0x0C000004, "empty prompt reply (action 1)")                                            \
  X(ZCL_STATUS_NO_MEMORY, 0x0C000005, "allocation failure, too many command words")                                 \
  X(ZCL_STATUS_INDEX_OUT_OF_RANGE, 0x0C00000E, "device index beyond the discovered devices")                        \
  X(ZCL_STATUS_NO_OPTIONS, 0x0C000014, "the command has no words after its name")                                   \
  X(ZCL_STATUS_UNSUPPORTED_OPTION, 0x0C000015, "word is not an option of this command")                             \
  X(ZCL_STATUS_OPTION_TABLE_ERROR, 0x0C000016, "internal option-table error")                                       \
  X(ZCL_STATUS_UNKNOWN_COMMAND, 0x0C000017, "invalid or unknown command")                                           \
  X(ZCL_STATUS_FILE_READ_FAILED, 0x0C000018, "file cannot be opened/read")                                          \
  X(ZCL_STATUS_FILE_WRITE_FAILED, 0x0C000019, "file cannot be created/written")                                     \
  X(ZCL_STATUS_INVALID_ARGUMENT, 0x0C000020, "unknown global option")                                               \
  X(ZCL_STATUS_LIST_DEVICES_JSON, 0x0C00003A, "--list_devices together with JSON output")                           \
  X(ZCL_STATUS_DISCOVERY_FAILED, 0x0C00D001, "discovery failed for any other reason")                               \
  X(ZCL_STATUS_VALIDATION_FAILED, 0x0C00FFFB, "cross-option validation error")                                      \
  X(ZCL_STATUS_PCI_PARSE_FAILED, 0x0C00FFFC, "PCI location parse error")                                            \
  X(ZCL_STATUS_OPTION_SYNTAX, 0x0C00FFFE, "duplicate option, missing or bad value")                                 \
  X(ZCL_STATUS_NOT_AVAILABLE, 0x0C00FFF0, "a command row whose handler is not part of this build")                  \
  X(ZCL_STATUS_NO_SEARCH_KEYWORDS, 0x0C00FFFA, "--search without a keyword")                                     \
  X(ZCL_STATUS_SEARCH_NO_RESULT, 0x0B000011, "--search: no command help accepted, or no command matched")         \
  X(ZCL_COMMAND_STATUS_SYNTAX_ERROR, 0x02020003, "recorded in gLastCommandStatus, never an exit code by itself")    \
  X(ZCL_COMMAND_STATUS_UNKNOWN_COMMAND, 0x02030004, "recorded in gLastCommandStatus, never an exit code by itself") \
  X(ZCL_STATUS_VERIFY_NOT_OPERATIONAL, 0x0C007113, "verify: the selected adapter is not operational")               \
  X(ZCL_STATUS_VERIFY_OPEN_FAILED, 0x0C007120, "verify: a package file cannot be opened")                             \
  X(ZCL_STATUS_VERIFY_UNSUPPORTED_FILE, 0x0C007121, "verify: not a package file")                                     \
  X(ZCL_STATUS_VERIFY_FILE_FAILED, 0x0C00712C, "verify: a package file does not verify")                             \
  X(TAMSEL_STATUS_NIC_PKG_BAD_MAGIC, 0x0B003136, "package file information: no \"PKG0\" header")                     \
  X(TAMSEL_STATUS_NIC_PKG_INFO_BAD_WRAPPER, 0x0B003014, "package file information: wrapper header size out of range") \
  X(TAMSEL_STATUS_NIC_NVM_VERIFY_FAILED, 0x0B003060, "verify: the NVM items do not verify")                           \
  X(TAMSEL_STATUS_SUCCESS, 0x00000000, "")                                                                          \
  X(TAMSEL_STATUS_FAILED, 0x00000001, "")                                                                           \
  X(TAMSEL_STATUS_INVALID_PARAMETER, 0x00000018, "")                                                                \
  X(TAMSEL_STATUS_FILE_OPEN_FAILED, 0x00000019, "")                                                                 \
  X(TAMSEL_STATUS_ACCESS_DENIED, 0x00000504, "")                                                                    \
  X(TAMSEL_STATUS_NIC_INVALID_CHECKSUM, 0x0B003000, "")                                                             \
  X(TAMSEL_STATUS_NIC_MALLOC_FAILURE, 0x0B003001, "")                                                               \
  X(TAMSEL_STATUS_NIC_INVALID_STRING, 0x0B003002, "")                                                               \
  X(TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE, 0x0B003003, "")                                                           \
  X(TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, 0x0B003004, "")                                                            \
  X(TAMSEL_STATUS_NIC_CHECKSUM_NOT_FOUND, 0x0B003005, "")                                                           \
  X(TAMSEL_STATUS_NIC_INVALID_LENGTH, 0x0B003006, "")                                                               \
  X(TAMSEL_STATUS_NIC_FILE_TRUNCATE_FAILURE, 0x0B003007, "")                                                        \
  X(TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE, 0x0B003008, "")                                                           \
  X(TAMSEL_STATUS_NIC_FILE_READ_FAILURE, 0x0B003009, "")                                                            \
  X(TAMSEL_STATUS_NIC_FILE_SEEK_FAILURE, 0x0B00300A, "")                                                            \
  X(TAMSEL_STATUS_NIC_INVALID_POINTER, 0x0B00300B, "")                                                              \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID, 0x0B00300C, "")                                                        \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_CHIP_REV, 0x0B00300D, "")                                                         \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_VENDOR, 0x0B00300E, "")                                                    \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_ID, 0x0B00300F, "")                                                        \
  X(TAMSEL_STATUS_NIC_RESOURCE_NOT_FOUND, 0x0B003010, "")                                                           \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, 0x0B003011, "")                                                        \
  X(TAMSEL_STATUS_NIC_OPT_NOT_ENABLED, 0x0B003030, "")                                                              \
  X(TAMSEL_STATUS_NIC_RECOVERY_FAILED, 0x0B003031, "")                                                              \
  X(TAMSEL_STATUS_NIC_UNSUPPORTED_COMMAND, 0x0B003032, "")                                                          \
  X(TAMSEL_STATUS_NIC_REG_WRITE_FAILURE, 0x0B003033, "")                                                            \
  X(TAMSEL_STATUS_NIC_REG_READ_FAILURE, 0x0B003034, "")                                                             \
  X(TAMSEL_STATUS_NIC_GRCP_UNLOCK_FAILURE, 0x0B003035, "")                                                          \
  X(TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE, 0x0B003036, "")                                                             \
  X(TAMSEL_STATUS_NIC_DOWNLOAD_SRAM_IMAGE_FAILED, 0x0B003037, "")                                                   \
  X(TAMSEL_STATUS_NIC_FASTBOOT_FAILED, 0x0B003038, "")                                                              \
  X(TAMSEL_STATUS_NIC_ONLINEUPDATE_NOT_SUPPORTED, 0x0B003039, "")                                                   \
  X(TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE, 0x0B00303A, "")                                                      \
  X(TAMSEL_STATUS_NIC_FW_UPDATE_RESOURCE_LOCKED, 0x0B00303B, "")                                                    \
  X(TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT, 0x0B003050, "")                                                       \
  X(TAMSEL_STATUS_NIC_NVM_OVERLAPPING_ITEM, 0x0B003051, "")                                                         \
  X(TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND, 0x0B003052, "")                                                           \
  X(TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH, 0x0B003053, "")                                                      \
  X(TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE, 0x0B003054, "")                                                        \
  X(TAMSEL_STATUS_NIC_NVM_TRAILER_NOT_FOUND, 0x0B003055, "")                                                        \
  X(TAMSEL_STATUS_NIC_NVM_DUPLICATE_ITEM, 0x0B003056, "")                                                           \
  X(TAMSEL_STATUS_NIC_NVM_ZERO_LENGTH_ITEM, 0x0B003057, "")                                                         \
  X(TAMSEL_STATUS_NIC_NVM_INVALID_TYPE_PARAMETER, 0x0B003058, "")                                                   \
  X(TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL, 0x0B003059, "")                                                       \
  X(TAMSEL_STATUS_NIC_NVM_UNEXPECTED_DATA, 0x0B00305A, "")                                                          \
  X(TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND, 0x0B00305B, "")                                                   \
  X(TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND, 0x0B00305C, "")                                                         \
  X(TAMSEL_STATUS_NIC_VPD_INVALID_TAG, 0x0B003070, "")                                                              \
  X(TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND, 0x0B003071, "")                                                        \
  X(TAMSEL_STATUS_NIC_VPD_UNEXPECTED_DATA, 0x0B003072, "")                                                          \
  X(TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM, 0x0B003073, "")                                                         \
  X(TAMSEL_STATUS_NIC_VPD_DUPLICATE_ITEM, 0x0B003074, "")                                                           \
  X(TAMSEL_STATUS_NIC_VPD_INVALID_LENGTH, 0x0B003075, "")                                                           \
  X(TAMSEL_STATUS_NIC_VPD_INVALID_END_TAG, 0x0B003076, "")                                                          \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_FILE, 0x0B003120, "")                                                             \
  X(TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED, 0x0B003121, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER, 0x0B003122, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE, 0x0B003123, "")                                                     \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_DIRECTIVE, 0x0B003124, "")                                                        \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER, 0x0B003125, "")                                                          \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_HEADER, 0x0B003126, "")                                                           \
  X(TAMSEL_STATUS_NIC_PKG_TRAILER_NOT_FOUND, 0x0B003127, "")                                                        \
  X(TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM, 0x0B003128, "")                                                         \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH, 0x0B003129, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_OFFSET_PARAM, 0x0B00312A, "")                                                     \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_LENGTH_PARAM, 0x0B00312B, "")                                                     \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 0x0B00312C, "")                                                         \
  X(TAMSEL_STATUS_NIC_PKG_DUPLICATE_ITEM, 0x0B00312D, "")                                                           \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE, 0x0B00312E, "")                                                        \
  X(TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND, 0x0B00312F, "")                                                           \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM, 0x0B003130, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_PROP_LENGTH, 0x0B003131, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_INVALID_DATA_OFFSET, 0x0B003132, "")                                                      \
  X(TAMSEL_STATUS_NIC_PKG_CFG_NOT_FOUND, 0x0B003135, "")                                                            \
  X(TAMSEL_STATUS_NIC_ADMIN_REQUIRED, 0x0B003012, "installation refused without administrative privileges")         \
  X(TAMSEL_STATUS_NIC_PKG_MULTIPLE_SUPPORTED, 0x0B003013, "more than one package file suits the adapter")           \
  X(TAMSEL_STATUS_NIC_UP_TO_DATE, 0x0B003016, "the adapter already has this package version or a newer one")        \
  X(TAMSEL_STATUS_NIC_ANTI_ROLLBACK, 0x0B00303D, "the firmware refused a package below its minimum version")        \
  X(TAMSEL_STATUS_NIC_VR_UPDATE_UNSUPPORTED, 0x0B00303E, "the firmware cannot update the voltage regulators")       \
  X(TAMSEL_STATUS_NIC_OTP_QUERY_FAILED, 0x0B00303F, "the manufacturing OTP query failed")                           \
  X(TAMSEL_STATUS_NIC_FASTBOOT_BAD_HEADER, 0x0B003041, "fastboot image too short or without its signature")        \
  X(TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED, 0x0B003043, "adapter recovery not supported")                         \
  X(TAMSEL_STATUS_NIC_UPDATE_DIR_NOT_FOUND, 0x0B003062, "no update staging item in the NVM")                        \
  X(TAMSEL_STATUS_NIC_ADAPTER_BUSY, 0x0B003064, "another run kept writing the adapter's NVM for the whole wait")   \
  X(TAMSEL_STATUS_NIC_ADAPTER_LOCK_FAILED, 0x0B003065, "the adapter's lock file could not be had safely")           \
  X(TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE, 0x0B003137, "the package does not suit the adapter's PCI ids")            \
  X(TAMSEL_STATUS_NIC_PKG_LIVEPATCH_IN_RECOVERY, 0x0B003138, "a live-patch package given for a recovery")           \
  X(TAMSEL_STATUS_NIC_PKG_CRID_MISMATCH, 0x0B00313B, "the package's secure image is for another chip revision")     \
  X(TAMSEL_STATUS_NIC_ONBOARD_CFG_NOT_FOUND, 0x0B003204, "the package needs an onboard configuration item")         \
  X(TAMSEL_STATUS_NIC_CFG_PKG_UPDATED, 0x0B003303, "a configuration package was installed (a success)")             \
  X(TAMSEL_STATUS_UNKNOWN_DEVICE_TYPE, 0x00000022, "the adapter's device id is not in the board table")             \
  X(TAMSEL_STATUS_USER_CANCELLED, 0x00000002, "the user answered no at the confirmation prompt")                    \
  X(TAMSEL_STATUS_NO_DEVICE_FOUND, 0x00000020, "discovery found no device")                                         \
  X(TAMSEL_STATUS_NO_DIR_ENTRIES, 0x00000021, "the NVM directory is empty")                                         \
  X(TAMSEL_STATUS_NOT_INITIALIZED, 0x0000000B, "the library was not started")                                       \
  X(TAMSEL_STATUS_INFO_SIZE_MISMATCH, 0x00000008, "TamselGetDeviceInfo with another record size")                   \
  X(TAMSEL_STATUS_INDEX_BEYOND_LIST, 0x00000009, "TamselGetDeviceInfo beyond the list")                             \
  X(TAMSEL_STATUS_NOT_NIC_FAMILY, 0x00000012, "the device is not of the NIC family")                                \
  X(TAMSEL_STATUS_NOT_PCI_BUS, 0x00000024, "the adapter is not on a PCI bus")                                       \
  X(TAMSEL_STATUS_INVALID_HANDLE, 0x00000030, "null handle, or its index names no device")                          \
  X(TAMSEL_STATUS_MISSING_BUFFER, 0x00000031, "request, response or DMA buffer missing")                            \
  X(TAMSEL_STATUS_SHORT_RESPONSE, 0x00000032, "the firmware answered fewer bytes than the fields read")           \
  X(TAMSEL_STATUS_BAD_DESCRIPTOR, 0x0B000018, "no request buffer, or more than one DMA indication")                 \
  X(TAMSEL_STATUS_DISCOVERY_ACCESS_DENIED, 0x0B003042, "discovery refused for lack of privileges")                  \
  X(TAMSEL_STATUS_DRIVER_NOT_LOADED, 0x0D0E0001, "the driver device of an adapter cannot be opened")                \
  X(TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG, 0x0B00307B, "VPD image without its identifier string")                        \
  X(TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG, 0x0B00307C, "a VPD value longer than its field allows")                   \
  X(TAMSEL_STATUS_NIC_FRU_NOT_FOUND, 0x0B003139, "no FRU item")                                                     \
  X(TAMSEL_STATUS_NIC_NVM_WRITE_FAILED, 0x0B003149, "an NVM item write failed")                                     \
  X(TAMSEL_STATUS_NIC_DEFRAG_VERIFY_FAILED, 0x0B00B005, "the NVM does not verify after defragmentation")            \
  X(TAMSEL_STATUS_MBX_BUSY, 0x0B003301, "mailbox not ready in time, or token mismatch")                             \
  X(TAMSEL_STATUS_MBX_NOT_RESPONDING, 0x0B003302, "mailbox access failed, time-out, firmware down")                 \
  X(TAMSEL_STATUS_MBX_NO_SIGNATURE, 0x0B003304, "mailbox signature missing")                                        \
  X(TAMSEL_STATUS_MBX_DMA_TOO_LONG, 0x0B00330A, "DMA block longer than the mailbox DMA buffer")                     \
  X(TAMSEL_STATUS_MBX_CTRL_UNREADABLE, 0x0B00330C, "mailbox control register not readable")                         \
  X(TAMSEL_STATUS_MBX_RETRY, 0x0B00330E, "token mismatch on 0x00D9: repeat")                                        \
  X(TAMSEL_FW_STATUS_UNSUPPORTED, 0x0F00FFFF, "the active firmware does not know the request")                      \
  X(QRIX_PTVB_NOT_CONNECTED, 1, "no driver or no device")                                                           \
  X(QRIX_PTVB_NO_MEMORY, 2, "out of memory")                                                                        \
  X(QRIX_PTVB_TOO_LONG, 3, "a buffer above 0x40000000 bytes")                                                       \
  X(QRIX_PTVB_IN_LENGTH_REFUSED, 4, "the driver did not take the in length")                                        \
  X(QRIX_PTVB_OUT_LENGTH_REFUSED, 5, "the driver did not take the out length")                                      \
  X(QRIX_PTVB_IN_BUFFER_REFUSED, 6, "the driver did not take the in buffer")                                        \
  X(QRIX_PTVB_EXEC_FAILED, 7, "the method failed")                                                                  \
  X(QRIX_PTVB_OUT_LENGTH_UNREADABLE, 8, "output length unreadable")                                                 \
  X(QRIX_PTVB_EMPTY_OUTPUT, 9, "empty output")                                                                      \
  X(QRIX_PTVB_OUT_NO_MEMORY, 10, "out of memory for the output")                                                    \
  X(QRIX_PTVB_OUTPUT_UNREADABLE, 11, "output unreadable")                                                           \
  X(QRIX_PTVB_RESPONSE_OFFSET_LOW, 12, "response offset inside the header/DMA area")                                \
  X(QRIX_PTVB_RESPONSE_OFFSET_HIGH, 13, "response offset beyond the out buffer")                                    \
  X(QRIX_PTVB_RESPONSE_ERROR, 14, "the response carries an error_code")                                             \
  X(QRIX_PTVB_DMA_OUT_OF_RANGE, 15, "DMA data beyond the out buffer")                                               \
  X(QRIX_PTVB_BAD_REQUEST, 16, "request missing or shorter than 16 bytes")                                          \
  X(QRIX_PTVB_METHOD_MISSING, 255, "the driver has no QrixPtVb: fall back")                                         \
  X(TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE, 0x0B00EA00, "token enable refused; + firmware cmd_err 1..11")            \
  X(TAMSEL_STATUS_TUNNEL_ALREADY_ALLOCATED, 0x0B003160, "GRE offload enable: result code 1")                          \
  X(TAMSEL_STATUS_TUNNEL_ALREADY_ENABLED, 0x0B003161, "GRE offload enable or disable: result code 3")                 \
  X(TAMSEL_STATUS_TUNNEL_NO_ADMIN, 0x0B003162, "GRE offload disable: result code 1")                                  \
  X(TAMSEL_STATUS_NIC_STATS_NOT_SUPPORTED, 0x0B003015, "statistics block not offered by the port or function")   \
  X(TAMSEL_STATUS_NO_DEBUG_TRACE, 0x0B003400, "the driver holds no firmware debug trace")                         \
  X(TAMSEL_STATUS_FW_STATUS_UNREADABLE, 0x0B00E540, "the firmware status register could not be read")            \
  X(TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE, 0x0B00E541, "a device found by the PCI scan has no driver instance to carry requests") \
  X(TAMSEL_STATUS_HELPER_DRIVER_REFUSED, 0x0B00E542, "the helper driver file is not safe to load")            \
  A(TAMSEL_STATUS_SERIAL_PORT_FAILED, TAMSEL_STATUS_INVALID_PARAMETER, "the serial port cannot be opened or configured") \
  X(TAMSEL_STATUS_REDISCOVERY_FAILED, 0x10000000, "rediscovery or in-band initialisation found nothing")      \
  X(TAMSEL_STATUS_NOT_SUPPORTED, 0x00000005, "not supported on this hardware")                                  \
  X(TAMSEL_STATUS_RESMGMT_NO_ROCE_PF, 0x0B008900, "no RoCE-capable PF, or RoCE not enabled")                    \
  X(TAMSEL_STATUS_RESMGMT_ROCE_PF_COUNT, 0x0B008901, "fewer RoCE-capable PFs than values")                      \
  X(TAMSEL_STATUS_RESMGMT_MAXIMAL_OVER_100, 0x0B008902, "maximal strategy with maximum bandwidths above 100 %")  \
  X(TAMSEL_STATUS_RESMGMT_RESTORE_FAILED, 0x0B008903, "a failed set could not put every PF back")               \
  A(TAMSEL_STATUS_RESMGMT_TOTAL_EXCEEDED, TAMSEL_STATUS_NIC_INVALID_LENGTH, "resmgmt: values above 100 % or the ring limit") \
  A(TAMSEL_STATUS_RESMGMT_NO_CHIP_FAMILY, TAMSEL_STATUS_UNKNOWN_DEVICE_TYPE, "resmgmt: no chip family for the ring limit") \
  X(TAMSEL_STATUS_QOS_QUEUE_CAPS_FAILED, 0x0B00330D, "queue capabilities unreadable, or 0 or above 8 queues")         \
  A(TAMSEL_STATUS_PEA_NOT_SUPPORTED, TAMSEL_STATUS_REDISCOVERY_FAILED, "the device has no in-band (PEA) debug agent") \
  A(TAMSEL_STATUS_QOS_TOO_MANY_TCS, TAMSEL_STATUS_MBX_CTRL_UNREADABLE, "CoSQ state beyond the configurable queues")   \
  A(TAMSEL_STATUS_LIST_EMPTY, TAMSEL_STATUS_FAILED, "TamselGetDeviceCount on an empty list")                        \
  A(TAMSEL_STATUS_NO_DEVICE_LIST, TAMSEL_STATUS_NOT_INITIALIZED, "the library holds no device list")                \
  A(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, TAMSEL_STATUS_NIC_NVM_WRITE_FAILED, "the VPD item write failed")            \
  A(NVM_NO_DIR_ENTRIES, TAMSEL_STATUS_NO_DIR_ENTRIES, "niciGetDir: the directory is empty")                         \
  A(ZCL_DISCOVERY_ACCESS_DENIED, TAMSEL_STATUS_DISCOVERY_ACCESS_DENIED, "passed through to the exit code")

#define X(name, value, what) constexpr uint32_t name = value;
#define A(name, value, what) constexpr uint32_t name = value;
#define K(prefix)
VELMAR_STATUS_TABLE(X, A, K)
#include "output/statuses/commands.inc"
#undef X
#undef A
#undef K

struct VelmarStatusRow {
  // Made from the row's first word by the # operator, so it matches the constant letter for
  // letter, and renaming a constant also changes the text that lookup returns and the prefixes
  // that find it. It points at a string literal, which lives as long as the program and must not
  // be freed. The kind of a status is told by this name rather than by the number:
  // ZCL_STATUS_SEARCH_NO_RESULT is 0x0B000011, in the range used mostly by TAMSEL names.
  const char* Name;  // the constant's name
  // Not unique in the array: 1 belongs to TAMSEL_STATUS_FAILED, to QRIX_PTVB_NOT_CONNECTED and to
  // the alias TAMSEL_STATUS_LIST_EMPTY. The rows keep the order of the table, which is not
  // numeric, so a binary search on this field would fail. A row can also stand for the start of a
  // range: TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE is 0x0B00EA00, and a firmware cmd_err of 3 added
  // to it gives 0x0B00EA03, which has no row of its own.
  uint32_t Value;
  // Lookup skips rows where this is true, so 0x0B003149 is named
  // TAMSEL_STATUS_NIC_NVM_WRITE_FAILED although TAMSEL_STATUS_NIC_VPD_WRITE_FAILED has the same
  // number. The flag follows from the macro parameter the row uses, X or A; numbers are not
  // compared. A second X row with a number already taken therefore stays false, and lookup reaches
  // it only through a prefix that the earlier row's name does not have.
  bool Alias;        // another name of a status listed before it
  // Kept only in this array; the constants do not carry it and the lookup below does not read it.
  // It can name just the command a status comes from, as "cable command" does for a whole group of
  // rows, so it does not identify a status on its own; Name does.
  const char* What;
};

#define X(name, value, what) {#name, value, false, what},
#define A(name, value, what) {#name, value, true, what},
#define K(prefix)
inline constexpr VelmarStatusRow VELMAR_STATUSES[] = {
    VELMAR_STATUS_TABLE(X, A, K)
#include "output/statuses/commands.inc"
};
#undef X
#undef A
#undef K

// The kinds of status, by the prefix of their names.
#define X(name, value, what)
#define A(name, value, what)
#define K(prefix) #prefix,
inline constexpr const char* VELMAR_STATUS_KINDS[] = {
    VELMAR_STATUS_TABLE(X, A, K)
#include "output/statuses/commands.inc"
};
#undef X
#undef A
#undef K

// The first name of a status whose name starts with prefix ("" for any), or nullptr. A value
// repeats only across kinds: the transport status 1 is not the library's 1.
inline const char* VelmarStatusName(uint32_t value, const char* prefix = "") {
  // Measured once, ahead of the loop, because it stays the same for all rows. The prefix must not
  // be null, since strlen reads it at once. It is matched as plain text from the first character
  // and with case: "QRIX" selects the transport statuses, while "qrix" or "STATUS_" selects
  // nothing. With a length of 0 strncmp compares no characters and returns 0, so the number alone
  // decides.
  const size_t n = std::strlen(prefix);
  // A linear search that stops at the first hit. The number 1 without a prefix stops at
  // TAMSEL_STATUS_FAILED; with "QRIX_" the search goes on past that row to
  // QRIX_PTVB_NOT_CONNECTED. In the same way 0 gives ZCL_STATUS_SUCCESS, but TAMSEL_STATUS_SUCCESS
  // with "TAMSEL_". Moving rows that share a number can thus change the name returned. The flag
  // and the number are tested first, so text is compared only for rows that already have the right
  // number.
  for (const auto& row : VELMAR_STATUSES)
    if (!row.Alias && row.Value == value && std::strncmp(row.Name, prefix, n) == 0) return row.Name;
  // Reached for a number without a row, and also when the prefix fits only an alias: 0x21 with
  // "NVM_" ends here, since NVM_NO_DIR_ENTRIES is skipped and the first name starts with
  // "TAMSEL_". Statuses put together from a base and a firmware error can end here as well, such
  // as 0x0C008025 to 0x0C00802F, which the table mentions only in a description. Callers must test
  // the result before printing it, because a null pointer for %s is undefined behaviour; printing
  // the number instead keeps the status readable.
  return nullptr;
}
