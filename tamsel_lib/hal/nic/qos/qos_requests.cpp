// The queue, DCB and CoSQ requests.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/qos/qos_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_QUEUE_QPORTCFG), .CmdErrs = {{1, 1}}},
    {QRIX_ROW(QRIX_QUEUE_PFCENABLE_QCFG)},
    {QRIX_ROW(QRIX_QUEUE_PRI2COS_QCFG)},
    {QRIX_ROW(QRIX_QUEUE_COS2BW_QCFG)},
    {QRIX_ROW(QRIX_QUEUE_COS2BW_CFG), .CmdErrs = {{1, 5}}},
    {QRIX_ROW(QRIX_QUEUE_DSCP2PRI_QCFG), .CmdErrs = {{1, 3}}},
    {QRIX_ROW(QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_QCFG)},
    {QRIX_ROW(QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_CFG), .CmdErrs = {{1, 9}}},
    {QRIX_ROW(QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_QCFG)},
    {QRIX_ROW(QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_CFG), .CmdErrs = {{1, 9}}},
    {QRIX_ROW(QRIX_QUEUE_QCAPS)},
    {QRIX_ROW(QRIX_TIMED_TX_PACING_PROFILE_QCFG)},
};

}  // namespace

std::span<const QrixRequestRow> QrixQosRequests() { return kRequests; }
