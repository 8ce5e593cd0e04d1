// The port requests: PHY configuration, link state, SerDes diagnostics and statistics.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"

namespace {

using In = QrixMethodInputFrom;
using Out = QrixMethodOutputTo;

constexpr QrixDriverMethod kPcieQstats{"KRVN_ExtendedStats",
                                       "QueryPcieStats",
                                       {{"pcie_qstats_length", In::Request, QrixPcieQstatsRequest::STATS_LEN.Offset,
                                         QrixPcieQstatsRequest::STATS_LEN.Width}},
                                       {{"pcie_qstats_length", Out::ResponseField, QrixPcieQstatsResponse::STATS_SIZE.Offset,
                                         QrixPcieQstatsResponse::STATS_SIZE.Width},
                                        {"buffer", Out::DmaBuffer, 0, 0}}};

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_PORT_PHY_CFG), .CmdErrs = {{1, 2}}},
    {QRIX_ROW(QRIX_PORT_MAC_QCFG)},
    {QRIX_ROW(QRIX_PORT_PHY_MDIO_MAD_QCFG)},
    {QRIX_ROW(QRIX_PORT_PM_EVENT_LOG)},
    {QRIX_ROW(QRIX_PORT_SFP_SIDEBAND_QCFG)},
    {QRIX_ROW(QRIX_PORT_TX_FIR_CFG)},
    {QRIX_ROW(QRIX_PORT_TX_FIR_QCFG)},
    {QRIX_ROW(QRIX_PORT_FDR_STATS), .CmdErrs = {{1, 1}}},
    {QRIX_ROW(QRIX_PORT_VDM_CFG)},
    {QRIX_ROW(QRIX_PORT_VDM_QCFG)},
    {QRIX_ROW(QRIX_PORT_VDM_QSTATS)},
    {.Type = QRIX_REQ_DSC_DUMP, .TimeoutSeconds = 180},
    // Statistics.
    {QRIX_ROW(QRIX_FUNC_QSTATS)},
    {QRIX_ROW(QRIX_PORT_QSTATS)},
    {QRIX_ROW(QRIX_PORT_CLR_STATS)},
    {QRIX_ROW(QRIX_PORT_QSTATS_EXT)},
    {QRIX_ROW(QRIX_PORT_PFC_ADV_QSTATS)},
    {QRIX_ROW(QRIX_ROCE_QSTATS)},
    {QRIX_ROW(QRIX_ROCE_QSTATS_EXT)},
    {QRIX_ROW(QRIX_FUNC_QSTATS_EXT), .CmdErrs = {{1, 2}}},
    {QRIX_ROW(QRIX_PCIE_QSTATS), .CmdErrs = {{1, 3}}, .Method = &kPcieQstats},
    {QRIX_ROW(QRIX_STAT_GENERIC_QSTATS), .CmdErrs = {{1, 5}}},
    {QRIX_ROW(QRIX_ADPTV_QOS_RX_QSTATS), .CmdErrs = {{1, 3}}},
    {QRIX_ROW(QRIX_ADPTV_QOS_TX_QSTATS), .CmdErrs = {{1, 3}}},
};

}  // namespace

std::span<const QrixRequestRow> QrixPortRequests() { return kRequests; }
