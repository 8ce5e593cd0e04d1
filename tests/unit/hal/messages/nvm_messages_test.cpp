// The NVM requests as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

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
};

TEST(NvmMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
