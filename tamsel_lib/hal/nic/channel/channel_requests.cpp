// The channel's own requests: the interface handshake, the function's capabilities and
// configuration, the firmware health and the NVM option values every area reads.
#include <span>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"

namespace {

using In = QrixMethodInputFrom;
using Out = QrixMethodOutputTo;

constexpr QrixDriverMethod kVerGet{"KRVN_FwCoredump", "CoredumpVerGet", {}, {{"buffer", Out::ResponseMessage, 0, 0}}};
constexpr QrixDriverMethod kFuncQcfg{"KRVN_FuncInfo", "FuncQCfg", {}, {{"buffer", Out::ResponseMessage, 0, 0}}};
constexpr QrixDriverMethod kFwHealthCheck{
    KRVN_NVRAM_ACCESS, "GetFwHealthStatus", {}, {{"FwHealthStatus", Out::ResponseField, QrixFwHealthCheck::FW_STATUS.Offset, QrixFwHealthCheck::FW_STATUS.Width}}};

// GetNvmOpt and SetNvmOpt take the same option address; the value travels in the DMA buffer.
constexpr QrixDriverMethod NvmVariableMethod(const char* methodName, QrixMethodInput value, QrixMethodOutput result) {
  using namespace QrixNvmVariable;
  return {KRVN_NVRAM_ACCESS,
          methodName,
          {{"length", In::Request, DATA_LEN.Offset, DATA_LEN.Width},
           {"option_num", In::Request, OPTION_NUM.Offset, OPTION_NUM.Width},
           {"dimensions", In::Request, DIMENSIONS.Offset, DIMENSIONS.Width},
           {"index_0", In::Request, INDEX_0.Offset, INDEX_0.Width},
           {"index_1", In::Request, INDEX_1.Offset, INDEX_1.Width},
           {"index_2", In::Request, INDEX_2.Offset, INDEX_2.Width},
           {"index_3", In::Request, INDEX_3.Offset, INDEX_3.Width},
           value},
          {result}};
}
constexpr QrixDriverMethod kGetNvmOpt = NvmVariableMethod("GetNvmOpt", {}, {"out_buff", Out::DmaBuffer, 0, 0});
constexpr QrixDriverMethod kSetNvmOpt = NvmVariableMethod("SetNvmOpt", {"in_buff", In::DmaData, 0, 0}, {});

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_VER_GET), .DriverOnly = true, .Method = &kVerGet},
    {QRIX_ROW(QRIX_FUNC_QCAPS)},
    {QRIX_ROW(QRIX_FUNC_QCFG), .Method = &kFuncQcfg},
    {QRIX_ROW(QRIX_FW_HEALTH_CHECK), .Method = &kFwHealthCheck},
    {QRIX_ROW(QRIX_NVM_GET_VARIABLE), .CmdErrs = {{1, 4}}, .DriverOnly = true, .Method = &kGetNvmOpt},
    {QRIX_ROW(QRIX_NVM_SET_VARIABLE), .CmdErrs = {{1, 9}}, .DriverOnly = true, .Method = &kSetNvmOpt},
};

}  // namespace

std::span<const QrixRequestRow> QrixChannelRequests() { return kRequests; }
