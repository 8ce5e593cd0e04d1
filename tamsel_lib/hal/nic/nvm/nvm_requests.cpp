// The NVM requests: the store's directory, reads and writes, install, and the option
// administration requests.
#include <span>

#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"

namespace {

using In = QrixMethodInputFrom;
using Out = QrixMethodOutputTo;

// An input or output that is one field of the request or response layout.
constexpr QrixMethodInput FromRequest(const char* name, const QrixField& f) {
  return {name, In::Request, static_cast<uint8_t>(f.Offset), static_cast<uint8_t>(f.Width)};
}
constexpr QrixMethodOutput ToResponse(const char* name, const QrixField& f) {
  return {name, Out::ResponseField, static_cast<uint8_t>(f.Offset), static_cast<uint8_t>(f.Width)};
}

constexpr QrixDriverMethod kGetDirEntries{
    KRVN_NVRAM_ACCESS, "GetDirectoryEntries", {{"length", In::DmaLength, 0, 0}}, {{"buffer", Out::DmaBuffer, 0, 0}}};
constexpr QrixDriverMethod kGetDirInfo{KRVN_NVRAM_ACCESS,
                                       "GetDirectoryInfo",
                                       {},
                                       {ToResponse("num_dir_entries", QrixNvmDirInfoResponse::ENTRIES),
                                        ToResponse("dir_entry_length", QrixNvmDirInfoResponse::ENTRY_LENGTH)}};
constexpr QrixDriverMethod kCreate{KRVN_NVRAM_ACCESS,
                                   "Create",
                                   {FromRequest("dir_type", QrixNvmWriteRequest::DIR_TYPE),
                                    FromRequest("dir_ordinal", QrixNvmWriteRequest::DIR_ORDINAL),
                                    FromRequest("dir_ext", QrixNvmWriteRequest::DIR_EXT),
                                    FromRequest("dir_attr", QrixNvmWriteRequest::DIR_ATTR),
                                    FromRequest("dir_item_length", QrixNvmWriteRequest::DIR_ITEM_LENGTH)},
                                   {}};
constexpr QrixDriverMethod kModify{KRVN_NVRAM_ACCESS,
                                   "Modify",
                                   {FromRequest("dir_index", QrixNvmModifyRequest::DIR_IDX),
                                    FromRequest("offset", QrixNvmModifyRequest::OFFSET),
                                    FromRequest("length", QrixNvmModifyRequest::LEN),
                                    {"buffer", In::DmaData, 0, 0}},
                                   {}};
constexpr QrixDriverMethod kRead{KRVN_NVRAM_ACCESS,
                                 "Read",
                                 {FromRequest("dir_index", QrixNvmReadRequest::DIR_IDX),
                                  FromRequest("length", QrixNvmReadRequest::LEN),
                                  FromRequest("offset", QrixNvmReadRequest::OFFSET)},
                                 {{"buffer", Out::DmaBuffer, 0, 0}}};
constexpr QrixDriverMethod kFlush{KRVN_NVRAM_ACCESS, "FlushNvm", {{"dummy", In::Zero, 0, 0}}, {}};
constexpr QrixDriverMethod kInstallUpdate{KRVN_NVRAM_ACCESS,
                                          "InstallUpdate",
                                          {FromRequest("install_type", QrixNvmInstallRequest::INSTALL_TYPE)},
                                          {ToResponse("result", QrixNvmInstallResponse::RESULT),
                                           ToResponse("problem_item", QrixNvmInstallResponse::PROBLEM_ITEM),
                                           ToResponse("reset_required", QrixNvmInstallResponse::RESET_REQUIRED),
                                           ToResponse("installed_items_0", QrixNvmInstallResponse::INSTALLED_ITEMS_0),
                                           ToResponse("installed_items_1", QrixNvmInstallResponse::INSTALLED_ITEMS_1)}};

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_NVM_DEFRAG), .TimeoutSeconds = 150, .CmdErrs = {{1, 2}}, .DriverOnly = true},
    {QRIX_ROW(QRIX_NVM_FACTORY_DEFAULTS), .CmdErrs = {{1, 3}}},
    {QRIX_ROW(QRIX_NVM_FLUSH), .CmdErrs = {{1, 1}}, .Method = &kFlush},
    // The driver's install method stands in when its passthrough is missing; never the plain one.
    {QRIX_ROW(QRIX_NVM_INSTALL_UPDATE), .TimeoutSeconds = 150, .CmdErrs = {{1, 6}}, .DriverOnly = true,
     .NoPlainFallback = true, .Method = &kInstallUpdate},
    {QRIX_ROW(QRIX_NVM_MODIFY), .CmdErrs = {{1, 8}}, .DriverOnly = true, .Method = &kModify},
    {QRIX_ROW(QRIX_NVM_GET_DEV_INFO)},
    {QRIX_ROW(QRIX_NVM_GET_DIR_ENTRIES), .CmdErrs = {{1, 1}}, .DriverOnly = true, .Method = &kGetDirEntries},
    {QRIX_ROW(QRIX_NVM_GET_DIR_INFO), .DriverOnly = true, .Method = &kGetDirInfo},
    {QRIX_ROW(QRIX_NVM_RAW_DUMP), .CmdErrs = {{1, 3}}},
    {QRIX_ROW(QRIX_NVM_READ), .CmdErrs = {{1, 4}}, .DriverOnly = true, .Method = &kRead},
    {QRIX_ROW(QRIX_NVM_WRITE), .TimeoutSeconds = 60, .CmdErrs = {{1, 7}}, .DriverOnly = true, .Method = &kCreate},
    {QRIX_ROW(QRIX_NVM_RAW_WRITE_BLK), .TimeoutSeconds = 60, .CmdErrs = {{1, 3}}, .DriverOnly = true},
    // Option administration.
    {.Type = QRIX_REQ_FUNC_CFG_WRITE, .CmdErrs = {{1, 12}, {15, 16}}},
    {.Type = QRIX_REQ_REBOOT_STATUS},
    {.Type = QRIX_REQ_FW_SYNC, .TimeoutSeconds = 40, .CmdErrs = {{1, 3}}},
};

}  // namespace

std::span<const QrixRequestRow> QrixNvmRequests() { return kRequests; }
