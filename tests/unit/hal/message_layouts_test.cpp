// The program and the simulated firmware declare every message on their own; these tests hold
// the two declarations side by side, so a field moved, resized or renamed on one side fails
// here instead of being mirrored on the other.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "sim/firmware/fw_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_messages.h"

namespace {

// Pairs the two independent declarations of one message, so that a single loop can compare them
// all. A row only views the static FIELDS arrays and owns nothing. The rows are brace-initialised
// by position, so the member order here is part of every row: inserting or reordering a member
// means touching the whole table. Program data comes before simulator data in both the spans and
// the lengths.
struct MessagePair {
  // Goes into the failure trace and is compared with nothing, so plain wording such as "DSC dump
  // request" serves as well as a command name. It should still be unique, since it is what tells
  // one row's failure from another's.
  const char* Message;
  // A view of a static array, so it stays valid for the whole run. The order of the elements
  // counts, because the test matches them with Simulator by index and not by name.
  std::span<const QrixField> Program;
  // The element type differs from that of Program, so a row with the two spans exchanged does not
  // compile. The two lengths below have no such protection: both are size_t, and exchanging them
  // would turn the request comparison round without a word from the compiler.
  std::span<const sim::FwField> Simulator;
  // Usually the SIZE of the program's type. A few rows take another constant because only part of
  // a structure is compared: REQUEST_LENGTH for the NVM variable, HEADER_SIZE for the claims table
  // and ENTRIES for the passthrough buffer.
  size_t ProgramLength;    // what the program sends, or the response buffer it reads
  // Taken from MIN_LENGTH in the request rows. The other rows use the fixed LENGTH, SIZE or HEADER
  // of the simulator's type, because there the lengths have to agree exactly.
  size_t SimulatorLength;  // the shortest request the firmware takes, or the response it sends
  // Chooses the length rule. With a program length of 32 and a simulator length of 24, a request
  // passes, since 32 >= 24, while a response fails, since the two are not equal. It is also false
  // for pieces that are not whole responses, such as list entries, table headers and statistics
  // blocks, so that they get the exact rule too.
  bool IsRequest;
};

// A message is compared only if it has a row here, so a message newly declared on both sides needs
// a new row as well. The array takes its size from the initialiser and the loop runs over the
// whole of it, so nothing else has to change. One row can stand for several commands that share a
// layout, as with GET/SET_VARIABLE or RAW_DUMP/RAW_WRITE_BLK. When adding a row, keep the flag in
// step with the constant: MIN_LENGTH goes with true, a fixed length with false.
const MessagePair kPairs[] = {
    {"QRIX_NVM_GET_DIR_INFO response", QrixNvmDirInfoResponse::FIELDS, sim::FwNvmDirInfoResponse::FIELDS,
     QrixNvmDirInfoResponse::SIZE, sim::FwNvmDirInfoResponse::LENGTH, false},
    {"QRIX_NVM_GET_DIR_ENTRIES request", QrixNvmDirEntriesRequest::FIELDS, sim::FwNvmDirEntriesRequest::FIELDS,
     QrixNvmDirEntriesRequest::SIZE, sim::FwNvmDirEntriesRequest::MIN_LENGTH, true},
    {"QRIX_NVM_READ request", QrixNvmReadRequest::FIELDS, sim::FwNvmReadRequest::FIELDS, QrixNvmReadRequest::SIZE,
     sim::FwNvmReadRequest::MIN_LENGTH, true},
    {"QRIX_NVM_MODIFY request", QrixNvmModifyRequest::FIELDS, sim::FwNvmModifyRequest::FIELDS,
     QrixNvmModifyRequest::SIZE, sim::FwNvmModifyRequest::MIN_LENGTH, true},
    {"QRIX_NVM_WRITE request", QrixNvmWriteRequest::FIELDS, sim::FwNvmWriteRequest::FIELDS, QrixNvmWriteRequest::SIZE,
     sim::FwNvmWriteRequest::MIN_LENGTH, true},
    {"QRIX_NVM_RAW_DUMP/RAW_WRITE_BLK request", QrixNvmRawRequest::FIELDS, sim::FwNvmRawRequest::FIELDS,
     QrixNvmRawRequest::SIZE, sim::FwNvmRawRequest::MIN_LENGTH, true},
    {"QRIX_NVM_DEFRAG request", QrixNvmDefragRequest::FIELDS, sim::FwNvmDefragRequest::FIELDS,
     QrixNvmDefragRequest::SIZE, sim::FwNvmDefragRequest::MIN_LENGTH, true},
    {"QRIX_NVM_GET_DEV_INFO request", QrixNvmDevInfoRequest::FIELDS, sim::FwNvmDevInfoRequest::FIELDS,
     QrixNvmDevInfoRequest::SIZE, sim::FwNvmDevInfoRequest::MIN_LENGTH, true},
    {"QRIX_NVM_GET_DEV_INFO response", QrixNvmDevInfoResponse::FIELDS, sim::FwNvmDevInfoResponse::FIELDS,
     QrixNvmDevInfoResponse::SIZE, sim::FwNvmDevInfoResponse::LENGTH, false},
    {"QRIX_NVM_GET/SET_VARIABLE request", QrixNvmVariable::FIELDS, sim::FwNvmOptionRequest::FIELDS,
     QrixNvmVariable::REQUEST_LENGTH, sim::FwNvmOptionRequest::MIN_LENGTH, true},
    {"QRIX_PORT_PHY_QCFG request", QrixPortPhyQcfgRequest::FIELDS, sim::FwPortPhyQcfgRequest::FIELDS,
     QrixPortPhyQcfgRequest::SIZE, sim::FwPortPhyQcfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_PHY_QCFG response", QrixPortPhyQcfgResponse::FIELDS, sim::FwPortPhyQcfgResponse::FIELDS,
     QrixPortPhyQcfgResponse::SIZE, sim::FwPortPhyQcfgResponse::LENGTH, false},
    {"QRIX_PORT_PHY_QCAPS request", QrixPortPhyQcapsRequest::FIELDS, sim::FwPortPhyQcapsRequest::FIELDS,
     QrixPortPhyQcapsRequest::SIZE, sim::FwPortPhyQcapsRequest::MIN_LENGTH, true},
    {"QRIX_PORT_PHY_QCAPS response", QrixPortPhyQcapsResponse::FIELDS, sim::FwPortPhyQcapsResponse::FIELDS,
     QrixPortPhyQcapsResponse::SIZE, sim::FwPortPhyQcapsResponse::LENGTH, false},
    {"QRIX_PORT_PHY_I2C_READ request", QrixModuleI2cReadRequest::FIELDS, sim::FwModuleI2cReadRequest::FIELDS,
     QrixModuleI2cReadRequest::SIZE, sim::FwModuleI2cReadRequest::MIN_LENGTH, true},
    {"QRIX_PORT_PHY_I2C_READ response", QrixModuleI2cReadResponse::FIELDS, sim::FwModuleI2cReadResponse::FIELDS,
     QrixModuleI2cReadResponse::SIZE, sim::FwModuleI2cReadResponse::LENGTH, false},
    {"QRIX_PORT_PHY_I2C_WRITE request", QrixModuleI2cWriteRequest::FIELDS, sim::FwModuleI2cWriteRequest::FIELDS,
     QrixModuleI2cWriteRequest::SIZE, sim::FwModuleI2cWriteRequest::MIN_LENGTH, true},
    {"QRIX_PORT_SFP_SIDEBAND_CFG request", QrixSfpSidebandCfgRequest::FIELDS, sim::FwSfpSidebandCfgRequest::FIELDS,
     QrixSfpSidebandCfgRequest::SIZE, sim::FwSfpSidebandCfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_MODULE_DIAG_QSTATS request", QrixModuleDiagQstatsRequest::FIELDS,
     sim::FwModuleDiagQstatsRequest::FIELDS, QrixModuleDiagQstatsRequest::SIZE,
     sim::FwModuleDiagQstatsRequest::MIN_LENGTH, true},
    {"QRIX_PORT_MODULE_DIAG_QSTATS response", QrixModuleDiagQstatsResponse::FIELDS,
     sim::FwModuleDiagQstatsResponse::FIELDS, QrixModuleDiagQstatsResponse::SIZE,
     sim::FwModuleDiagQstatsResponse::LENGTH, false},
    {"QRIX_PORT_PHY_CFG request", QrixPortPhyCfgRequest::FIELDS, sim::FwPortPhyCfgRequest::FIELDS, QrixPortPhyCfgRequest::SIZE,
     sim::FwPortPhyCfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_MAC_QCFG request", QrixPortMacQcfgRequest::FIELDS, sim::FwPortMacQcfgRequest::FIELDS, QrixPortMacQcfgRequest::SIZE,
     sim::FwPortMacQcfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_MAC_QCFG response", QrixPortMacQcfgResponse::FIELDS, sim::FwPortMacQcfgResponse::FIELDS, QrixPortMacQcfgResponse::SIZE,
     sim::FwPortMacQcfgResponse::LENGTH, false},
    {"QRIX_PORT_PHY_MDIO_MAD_QCFG request", QrixPortMadQcfgRequest::FIELDS, sim::FwPortMadQcfgRequest::FIELDS, QrixPortMadQcfgRequest::SIZE,
     sim::FwPortMadQcfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_PHY_MDIO_MAD_QCFG response", QrixPortMadQcfgResponse::FIELDS, sim::FwPortMadQcfgResponse::FIELDS, QrixPortMadQcfgResponse::SIZE,
     sim::FwPortMadQcfgResponse::LENGTH, false},
    {"QRIX_PORT_PM_EVENT_LOG request", QrixPortPmEventLogRequest::FIELDS, sim::FwPortPmEventLogRequest::FIELDS, QrixPortPmEventLogRequest::SIZE,
     sim::FwPortPmEventLogRequest::MIN_LENGTH, true},
    {"QRIX_PORT_PM_EVENT_LOG response", QrixPortPmEventLogResponse::FIELDS, sim::FwPortPmEventLogResponse::FIELDS, QrixPortPmEventLogResponse::SIZE,
     sim::FwPortPmEventLogResponse::LENGTH, false},
    {"QRIX_PORT_SFP_SIDEBAND_QCFG request", QrixSfpSidebandQcfgRequest::FIELDS, sim::FwSfpSidebandQcfgRequest::FIELDS, QrixSfpSidebandQcfgRequest::SIZE,
     sim::FwSfpSidebandQcfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_SFP_SIDEBAND_QCFG response", QrixSfpSidebandQcfgResponse::FIELDS, sim::FwSfpSidebandQcfgResponse::FIELDS, QrixSfpSidebandQcfgResponse::SIZE,
     sim::FwSfpSidebandQcfgResponse::LENGTH, false},
    {"QRIX_PORT_VDM_CFG request", QrixPortVdmCfgRequest::FIELDS, sim::FwPortVdmCfgRequest::FIELDS, QrixPortVdmCfgRequest::SIZE,
     sim::FwPortVdmCfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_VDM_QCFG response", QrixPortVdmQcfgResponse::FIELDS, sim::FwPortVdmQcfgResponse::FIELDS, QrixPortVdmQcfgResponse::SIZE,
     sim::FwPortVdmQcfgResponse::LENGTH, false},
    {"QRIX_PORT_VDM_QSTATS request", QrixPortVdmQstatsRequest::FIELDS, sim::FwPortVdmQstatsRequest::FIELDS, QrixPortVdmQstatsRequest::SIZE,
     sim::FwPortVdmQstatsRequest::MIN_LENGTH, true},
    {"QRIX_PORT_VDM_QSTATS response", QrixPortVdmQstatsResponse::FIELDS, sim::FwPortVdmQstatsResponse::FIELDS, QrixPortVdmQstatsResponse::SIZE,
     sim::FwPortVdmQstatsResponse::LENGTH, false},
    {"QRIX_PORT_TX_FIR_CFG request", QrixPortTxFirCfgRequest::FIELDS, sim::FwPortTxFirCfgRequest::FIELDS, QrixPortTxFirCfgRequest::SIZE,
     sim::FwPortTxFirCfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_TX_FIR_QCFG request", QrixPortTxFirQcfgRequest::FIELDS, sim::FwPortTxFirQcfgRequest::FIELDS, QrixPortTxFirQcfgRequest::SIZE,
     sim::FwPortTxFirQcfgRequest::MIN_LENGTH, true},
    {"QRIX_PORT_TX_FIR_QCFG response", QrixPortTxFirQcfgResponse::FIELDS, sim::FwPortTxFirQcfgResponse::FIELDS, QrixPortTxFirQcfgResponse::SIZE,
     sim::FwPortTxFirQcfgResponse::LENGTH, false},
    {"QRIX_PORT_FDR_STATS request", QrixPortFdrStatsRequest::FIELDS, sim::FwPortFdrStatsRequest::FIELDS, QrixPortFdrStatsRequest::SIZE,
     sim::FwPortFdrStatsRequest::MIN_LENGTH, true},
    {"QRIX_PORT_FDR_STATS response", QrixPortFdrStatsResponse::FIELDS, sim::FwPortFdrStatsResponse::FIELDS, QrixPortFdrStatsResponse::SIZE,
     sim::FwPortFdrStatsResponse::LENGTH, false},
    {"DSC dump request", QrixDscDumpRequest::FIELDS, sim::FwDscDumpRequest::FIELDS, QrixDscDumpRequest::SIZE,
     sim::FwDscDumpRequest::MIN_LENGTH, true},
    {"DSC dump response", QrixDscDumpResponse::FIELDS, sim::FwDscDumpResponse::FIELDS, QrixDscDumpResponse::SIZE,
     sim::FwDscDumpResponse::LENGTH, false},
    {"QRIX_NVM_FACTORY_DEFAULTS request", QrixNvmFactoryDefaultsRequest::FIELDS,
     sim::FwNvmFactoryDefaultsRequest::FIELDS, QrixNvmFactoryDefaultsRequest::SIZE,
     sim::FwNvmFactoryDefaultsRequest::MIN_LENGTH, true},
    {"QRIX_NVM_FACTORY_DEFAULTS response", QrixNvmFactoryDefaultsResponse::FIELDS,
     sim::FwNvmFactoryDefaultsResponse::FIELDS, QrixNvmFactoryDefaultsResponse::SIZE,
     sim::FwNvmFactoryDefaultsResponse::LENGTH, false},
    {"firmware sync request", QrixFwSyncRequest::FIELDS, sim::FwSyncRequest::FIELDS, QrixFwSyncRequest::SIZE,
     sim::FwSyncRequest::MIN_LENGTH, true},
    {"firmware sync response", QrixFwSyncResponse::FIELDS, sim::FwSyncResponse::FIELDS, QrixFwSyncResponse::SIZE,
     sim::FwSyncResponse::LENGTH, false},
    {"reboot status request", QrixRebootStatusRequest::FIELDS, sim::FwRebootStatusRequest::FIELDS,
     QrixRebootStatusRequest::SIZE, sim::FwRebootStatusRequest::MIN_LENGTH, true},
    {"reboot status response", QrixRebootStatusResponse::FIELDS, sim::FwRebootStatusResponse::FIELDS,
     QrixRebootStatusResponse::SIZE, sim::FwRebootStatusResponse::LENGTH, false},
    {"function configuration write request", QrixFuncCfgWriteRequest::FIELDS, sim::FwFuncCfgWriteRequest::FIELDS,
     QrixFuncCfgWriteRequest::SIZE, sim::FwFuncCfgWriteRequest::MIN_LENGTH, true},
    {"QRIX_NVM_INSTALL_UPDATE request", QrixNvmInstallRequest::FIELDS, sim::FwNvmInstallRequest::FIELDS,
     QrixNvmInstallRequest::SIZE, sim::FwNvmInstallRequest::MIN_LENGTH, true},
    {"QRIX_NVM_INSTALL_UPDATE response", QrixNvmInstallResponse::FIELDS, sim::FwNvmInstallResponse::FIELDS,
     QrixNvmInstallResponse::SIZE, sim::FwNvmInstallResponse::LENGTH, false},
    {"manufacturing OTP request", QrixMfgOtpRequest::FIELDS, sim::FwMfgOtpRequest::FIELDS, QrixMfgOtpRequest::SIZE,
     sim::FwMfgOtpRequest::MIN_LENGTH, true},
    {"manufacturing OTP response", QrixMfgOtpResponse::FIELDS, sim::FwMfgOtpResponse::FIELDS,
     QrixMfgOtpResponse::SIZE, sim::FwMfgOtpResponse::LENGTH, false},
    {"QRIX_DBG_COREDUMP_LIST request", QrixCoredumpListRequest::FIELDS, sim::FwCoredumpListRequest::FIELDS,
     QrixCoredumpListRequest::SIZE, sim::FwCoredumpListRequest::MIN_LENGTH, true},
    {"QRIX_DBG_COREDUMP_LIST response", QrixCoredumpListResponse::FIELDS, sim::FwCoredumpListResponse::FIELDS,
     QrixCoredumpListResponse::SIZE, sim::FwCoredumpListResponse::LENGTH, false},
    {"QRIX_DBG_COREDUMP_LIST entry", QrixCoredumpListEntry::FIELDS, sim::FwCoredumpEntry::FIELDS,
     QrixCoredumpListEntry::SIZE, sim::FwCoredumpEntry::SIZE, false},
    {"QRIX_DBG_COREDUMP_INITIATE request", QrixCoredumpInitiateRequest::FIELDS,
     sim::FwCoredumpInitiateRequest::FIELDS, QrixCoredumpInitiateRequest::SIZE,
     sim::FwCoredumpInitiateRequest::MIN_LENGTH, true},
    {"QRIX_DBG_COREDUMP_RETRIEVE request", QrixCoredumpRetrieveRequest::FIELDS,
     sim::FwCoredumpRetrieveRequest::FIELDS, QrixCoredumpRetrieveRequest::SIZE,
     sim::FwCoredumpRetrieveRequest::MIN_LENGTH, true},
    {"QRIX_DBG_COREDUMP_RETRIEVE response", QrixCoredumpRetrieveResponse::FIELDS,
     sim::FwCoredumpRetrieveResponse::FIELDS, QrixCoredumpRetrieveResponse::SIZE,
     sim::FwCoredumpRetrieveResponse::LENGTH, false},
    {"debug token auth ids response", QrixDebugTokenAuthIdsResponse::FIELDS, sim::FwTokenAuthIdsResponse::FIELDS,
     QrixDebugTokenAuthIdsResponse::SIZE, sim::FwTokenAuthIdsResponse::LENGTH, false},
    {"debug token enable/disable request", QrixDebugTokenRequest::FIELDS, sim::FwTokenRequest::FIELDS,
     QrixDebugTokenRequest::SIZE, sim::FwTokenRequest::MIN_LENGTH, true},
    {"QRIX_FW_GET_STRUCTURED_DATA request", QrixGetStructuredDataRequest::FIELDS,
     sim::FwStructuredDataRequest::FIELDS, QrixGetStructuredDataRequest::SIZE, sim::FwStructuredDataRequest::MIN_LENGTH,
     true},
    {"debug token claims table header", QrixTokenClaimsTable::FIELDS, sim::FwClaimsTable::FIELDS,
     QrixTokenClaimsTable::HEADER_SIZE, sim::FwClaimsTable::HEADER, false},
    {"debug token claims table entry", QrixTokenClaimEntry::FIELDS, sim::FwClaimEntry::FIELDS,
     QrixTokenClaimEntry::SIZE, sim::FwClaimEntry::LENGTH, false},
    // Port, function and PCIe statistics.
    {"port statistics clear request", QrixPortClrStatsRequest::FIELDS, sim::FwPortClrStatsRequest::FIELDS,
     QrixPortClrStatsRequest::SIZE, sim::FwPortClrStatsRequest::MIN_LENGTH, true},
    {"port statistics request", QrixPortQstatsRequest::FIELDS, sim::FwPortQstatsRequest::FIELDS,
     QrixPortQstatsRequest::SIZE, sim::FwPortQstatsRequest::MIN_LENGTH, true},
    {"extended port statistics request", QrixPortQstatsExtRequest::FIELDS, sim::FwPortQstatsExtRequest::FIELDS,
     QrixPortQstatsExtRequest::SIZE, sim::FwPortQstatsExtRequest::MIN_LENGTH, true},
    {"PFC advanced statistics request", QrixPfcAdvQstatsRequest::FIELDS, sim::FwPfcAdvQstatsRequest::FIELDS,
     QrixPfcAdvQstatsRequest::SIZE, sim::FwPfcAdvQstatsRequest::MIN_LENGTH, true},
    {"adaptive QoS statistics request", QrixAdaptiveQosQstatsRequest::FIELDS,
     sim::FwAdaptiveQosQstatsRequest::FIELDS, QrixAdaptiveQosQstatsRequest::SIZE,
     sim::FwAdaptiveQosQstatsRequest::MIN_LENGTH, true},
    {"adaptive QoS Rx block", QrixAdaptiveQosRxBlock::FIELDS, sim::FwAdaptiveQosRxBlock::FIELDS,
     QrixAdaptiveQosRxBlock::SIZE, sim::FwAdaptiveQosRxBlock::LENGTH, false},
    {"adaptive QoS Tx block", QrixAdaptiveQosTxBlock::FIELDS, sim::FwAdaptiveQosTxBlock::FIELDS,
     QrixAdaptiveQosTxBlock::SIZE, sim::FwAdaptiveQosTxBlock::LENGTH, false},
    {"RoCE statistics request", QrixRoceQstatsRequest::FIELDS, sim::FwRoceQstatsRequest::FIELDS,
     QrixRoceQstatsRequest::SIZE, sim::FwRoceQstatsRequest::MIN_LENGTH, true},
    {"function statistics request", QrixFuncQstatsRequest::FIELDS, sim::FwFuncQstatsRequest::FIELDS,
     QrixFuncQstatsRequest::SIZE, sim::FwFuncQstatsRequest::MIN_LENGTH, true},
    {"function statistics response", QrixFuncQstatsResponse::FIELDS, sim::FwFuncQstatsResponse::FIELDS,
     QrixFuncQstatsResponse::SIZE, sim::FwFuncQstatsResponse::LENGTH, false},
    {"extended function statistics request", QrixFuncQstatsExtRequest::FIELDS, sim::FwFuncQstatsExtRequest::FIELDS,
     QrixFuncQstatsExtRequest::SIZE, sim::FwFuncQstatsExtRequest::MIN_LENGTH, true},
    {"extended function statistics response", QrixFuncQstatsExtResponse::FIELDS,
     sim::FwFuncQstatsExtResponse::FIELDS, QrixFuncQstatsExtResponse::SIZE, sim::FwFuncQstatsExtResponse::LENGTH,
     false},
    {"QRIX_PCIE_QSTATS request", QrixPcieQstatsRequest::FIELDS, sim::FwPcieQstatsRequest::FIELDS,
     QrixPcieQstatsRequest::SIZE, sim::FwPcieQstatsRequest::MIN_LENGTH, true},
    {"QRIX_PCIE_QSTATS response", QrixPcieQstatsResponse::FIELDS, sim::FwPcieQstatsResponse::FIELDS,
     QrixPcieQstatsResponse::SIZE, sim::FwPcieQstatsResponse::LENGTH, false},
    {"PCIe statistics block", QrixPcieStatsBlock::FIELDS, sim::FwPcieStatsBlock::FIELDS, QrixPcieStatsBlock::SIZE,
     sim::FwPcieStatsBlock::LENGTH, false},
    {"QRIX_STAT_GENERIC_QSTATS request", QrixGenericQstatsRequest::FIELDS, sim::FwGenericQstatsRequest::FIELDS,
     QrixGenericQstatsRequest::SIZE, sim::FwGenericQstatsRequest::MIN_LENGTH, true},
    {"generic statistics block", QrixGenericStatsBlock::FIELDS, sim::FwGenericStatsBlock::FIELDS,
     QrixGenericStatsBlock::SIZE, sim::FwGenericStatsBlock::LENGTH, false},
    {"QRIX_FW_RESET request", QrixFwResetRequest::FIELDS, sim::FwResetRequest::FIELDS, QrixFwResetRequest::SIZE,
     sim::FwResetRequest::MIN_LENGTH, true},
    {"QRIX_ERROR_RECOVERY_QCFG response", QrixErrorRecoveryQcfgResponse::FIELDS,
     sim::FwErrorRecoveryQcfgResponse::FIELDS, QrixErrorRecoveryQcfgResponse::SIZE,
     sim::FwErrorRecoveryQcfgResponse::LENGTH, false},
    {"QRIX_DBG_READ_DIRECT request", QrixDbgReadDirectRequest::FIELDS, sim::FwDbgReadDirectRequest::FIELDS,
     QrixDbgReadDirectRequest::SIZE, sim::FwDbgReadDirectRequest::MIN_LENGTH, true},
    {"live-patch query request", QrixLivePatchQueryRequest::FIELDS, sim::FwLivePatchQueryRequest::FIELDS,
     QrixLivePatchQueryRequest::SIZE, sim::FwLivePatchQueryRequest::MIN_LENGTH, true},
    {"live-patch query response", QrixLivePatchQueryResponse::FIELDS, sim::FwLivePatchQueryResponse::FIELDS,
     QrixLivePatchQueryResponse::SIZE, sim::FwLivePatchQueryResponse::LENGTH, false},
    {"live-patch command request", QrixLivePatchRequest::FIELDS, sim::FwLivePatchRequest::FIELDS,
     QrixLivePatchRequest::SIZE, sim::FwLivePatchRequest::MIN_LENGTH, true},
    {"temperature query response", QrixTempMonitorResponse::FIELDS, sim::FwTempMonitorResponse::FIELDS,
     QrixTempMonitorResponse::SIZE, sim::FwTempMonitorResponse::LENGTH, false},
    {"crash timestamp response", QrixCrashTimestampResponse::FIELDS, sim::FwCrashTimestampResponse::FIELDS,
     QrixCrashTimestampResponse::SIZE, sim::FwCrashTimestampResponse::LENGTH, false},
    {"cert provision state response", QrixCertStateResponse::FIELDS, sim::FwCertStateResponse::FIELDS,
     QrixCertStateResponse::SIZE, sim::FwCertStateResponse::LENGTH, false},
    {"NVM measurement response", QrixNvmMeasurementResponse::FIELDS, sim::FwNvmMeasurementResponse::FIELDS,
     QrixNvmMeasurementResponse::SIZE, sim::FwNvmMeasurementResponse::LENGTH, false},
    {"backup power structure", QrixBackupPowerTable::FIELDS, sim::FwBackupPowerTable::FIELDS,
     QrixBackupPowerTable::SIZE, sim::FwBackupPowerTable::LENGTH, false},
    // The driver's passthrough buffer: the simulated driver decodes what the channel encodes.
    {"QrixPtVb buffer header", QrixPtVbBuffer::FIELDS, sim::PtVbHeader::FIELDS, QrixPtVbBuffer::ENTRIES,
     sim::PtVbHeader::SIZE, false},
    {"QrixPtVb buffer entry", QrixPtVbEntry::FIELDS, sim::PtVbEntry::FIELDS, QrixPtVbEntry::SIZE,
     sim::PtVbEntry::SIZE, false},
};

// Walks the table and checks each row in three stages: the number of fields, then name, offset and
// width at each index, then the total lengths. The field and length checks are EXPECTs, so one run
// reports every difference it meets. The lengths need a check of their own, because matching
// fields say nothing about trailing bytes that no field covers.
TEST(MessageLayouts, ProgramAndSimulatorDeclareTheSameFields) {
  for (const MessagePair& m : kPairs) {
    // Lives until the end of this pass of the loop, so every failure below carries the message
    // name. Without it a report such as "field 3" would not say which row it belongs to.
    SCOPED_TRACE(m.Message);
    // Has to come before the loop and has to be an ASSERT: the loop is bounded by Program alone,
    // so with 5 program fields and 4 simulator fields, index 4 would read past the end of
    // Simulator. An ASSERT leaves the whole test, so the rows after a count mismatch are not
    // checked in that run.
    ASSERT_EQ(m.Program.size(), m.Simulator.size());
    // Compares by position. If one side lists a, b and the other b, a, both indexes fail even when
    // each field has the same offset on both sides, so the two declarations must keep the same
    // order.
    for (size_t i = 0; i < m.Program.size(); ++i) {
      // Both references are taken at the same index, and the field types stay separate: p is the
      // program's view of the field and s the simulator's.
      const QrixField& p = m.Program[i];
      const sim::FwField& s = m.Simulator[i];
      // The std::string conversion makes this a comparison of text, whereas EXPECT_EQ on two char
      // pointers would compare addresses. The index is printed because the names may be the very
      // thing that disagrees.
      EXPECT_EQ(std::string(p.Name), std::string(s.Name)) << "field " << i;
      // Catches a moved field. If one side grows an early field from 2 to 4 bytes and shifts the
      // rest, this line reports each field that followed it, so the first failure in the output is
      // the one nearest the cause.
      EXPECT_EQ(p.Offset, s.Offset) << p.Name;
      // Offsets alone would miss a resize: {"b", 20, 2} and {"b", 20, 4} start at the same byte,
      // and when b is the last field or is followed by a gap no later offset gives the change
      // away.
      EXPECT_EQ(p.Width, s.Width) << p.Name;
    }
    // A request the program sends must be long enough for the firmware; a response must fill
    // exactly the buffer the program reads it from.
    if (m.IsRequest)
      EXPECT_GE(m.ProgramLength, m.SimulatorLength);
    else
      EXPECT_EQ(m.ProgramLength, m.SimulatorLength);
  }
}

// The compile-time check behind every declaration: it must refuse the two mistakes it exists for.
TEST(MessageLayouts, FieldCheckRefusesOverlapsAndOverruns) {
  // The accepted case. Field a covers bytes 16 to 19 and b starts at 20, so they touch without
  // sharing a byte, and the last byte used is 21.
  constexpr QrixField adjacent[] = {{"a", 16, 4}, {"b", 20, 2}};
  // Differs from the case above by one byte: b now starts at 19, which is still the last byte of
  // a. It is the smallest possible overlap, so a check that is off by one would let it through.
  constexpr QrixField overlap[] = {{"a", 16, 4}, {"b", 19, 2}};
  // A field of no width overlaps nothing and overruns nothing, so it has to be refused by a rule
  // of its own.
  constexpr QrixField empty[] = {{"a", 16, 0}};
  // The boundary on the accepting side: b ends at 20 + 2 = 22, and a length of exactly 22 must be
  // enough.
  static_assert(QrixFieldsFit(adjacent, 22));
  // The boundary on the refusing side: with one byte less, byte 21 of field b lies outside the
  // message.
  static_assert(!QrixFieldsFit(adjacent, 21));
  // A length of 64 leaves plenty of room, so the refusal can only come from the shared byte 19 and
  // not from an overrun.
  static_assert(!QrixFieldsFit(overlap, 64));
  // Again the length is ample, so only the zero width can be the reason for the refusal.
  static_assert(!QrixFieldsFit(empty, 64));
  // The simulator has its own field type and its own check, so the program's results prove nothing
  // about it. The same numbers are used so that both checks are held to the same boundaries.
  constexpr sim::FwField simAdjacent[] = {{"a", 16, 4}, {"b", 20, 2}};
  // The same one-byte overlap at byte 19 as in the program's case.
  constexpr sim::FwField simOverlap[] = {{"a", 16, 4}, {"b", 19, 2}};
  // An exact fit at 22 bytes has to pass here too, or the simulator could not declare a message
  // whose last field reaches its end.
  static_assert(sim::FwFieldsFit(simAdjacent, 22));
  // One byte short of the end of b, so it must be refused as an overrun.
  static_assert(!sim::FwFieldsFit(simAdjacent, 21));
  // The ample 64 bytes again leave the overlap as the only reason.
  static_assert(!sim::FwFieldsFit(simOverlap, 64));
  // The real checks have already happened by the time this runs: a static_assert that does not
  // hold stops the build, so the test cannot fail at run time. It is here to give those
  // compile-time checks a place in the test list.
  SUCCEED();
}

// Fields are written with their declared width: a value that does not fit is refused rather
// than cut, and a message too short for a field neither reads nor writes it.
TEST(MessageLayouts, FieldAccessKeepsToTheDeclaredWidth) {
  // Cleared and sized to exactly one request. The zeros matter below: the check of the byte behind
  // DIR_IDX relies on that byte having been 0 before the writes.
  uint8_t request[QrixNvmReadRequest::SIZE] = {};
  // The largest value that 16 bits can hold must still be accepted, so the limit is tested from
  // its inside edge first.
  EXPECT_TRUE(QrixPut(request, QrixNvmReadRequest::DIR_IDX, 0xFFFF));
  // One more than the limit needs a 17th bit. Cut to 16 bits it would be 0, a perfectly plausible
  // index, which is why the write has to be refused and the caller has to look at the result.
  EXPECT_FALSE(QrixPut(request, QrixNvmReadRequest::DIR_IDX, 0x10000));
  // Shows that the refused write left the field alone: had it stored the cut value, this would
  // read 0 and not 0xFFFF.
  EXPECT_EQ(QrixGet(request, QrixNvmReadRequest::DIR_IDX), 0xFFFFu);
  // End() is the index of the first byte behind the field. Writing 0x10000 in full, low byte
  // first, would have put its 1 in exactly this place.
  EXPECT_EQ(request[QrixNvmReadRequest::DIR_IDX.End()], 0) << "no byte written past the field";
  // A view of the same buffer that stops two bytes into LEN, so the field is there only in part.
  // This is harder than leaving it out altogether, because a check of the start offset alone would
  // pass.
  const ConstByteSpan shortMessage(request, QrixNvmReadRequest::LEN.Offset + 2);
  // A field that does not fit reads as 0, the same as a field that holds 0. Code that has to tell
  // the two apart must look at the message length itself.
  EXPECT_EQ(QrixGet(shortMessage, QrixNvmReadRequest::LEN), 0u);
  // The value 1 fits the field, so the refusal can only come from the short span. The test thereby
  // keeps the two reasons for a false result apart: too large a value above, too short a message
  // here.
  EXPECT_FALSE(QrixPut(ByteSpan(request, QrixNvmReadRequest::LEN.Offset + 2), QrixNvmReadRequest::LEN, 1));
}

}  // namespace
