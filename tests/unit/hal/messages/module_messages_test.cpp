// The transceiver module requests as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/module/module_messages.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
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
};

TEST(ModuleMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
