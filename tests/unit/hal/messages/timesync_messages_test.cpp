// The time-synchronization requests as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/timesync/timesync_messages.h"
#include "tamsel_lib/hal/nic/timesync/timesync_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"QRIX_FUNC_PTP_CFG request", QrixFuncPtpCfgRequest::FIELDS, sim::FwFuncPtpCfgRequest::FIELDS,
     QrixFuncPtpCfgRequest::SIZE, sim::FwFuncPtpCfgRequest::MIN_LENGTH, true},
    {"TSIO pin query response", QrixTsioPinQcfgResponse::FIELDS, sim::FwTsioPinQcfgResponse::FIELDS,
     QrixTsioPinQcfgResponse::SIZE, sim::FwTsioPinQcfgResponse::LENGTH, false},
    {"TSIO pin configuration request", QrixTsioPinCfgRequest::FIELDS, sim::FwTsioPinCfgRequest::FIELDS,
     QrixTsioPinCfgRequest::SIZE, sim::FwTsioPinCfgRequest::MIN_LENGTH, true},
    {"QRIX_FUNC_PTP_EXT_CFG request", QrixFuncPtpExtCfgRequest::FIELDS, sim::FwFuncPtpExtCfgRequest::FIELDS,
     QrixFuncPtpExtCfgRequest::SIZE, sim::FwFuncPtpExtCfgRequest::MIN_LENGTH, true},
    {"QRIX_FUNC_PTP_EXT_QCFG response", QrixFuncPtpExtQcfgResponse::FIELDS, sim::FwFuncPtpExtQcfgResponse::FIELDS,
     QrixFuncPtpExtQcfgResponse::SIZE, sim::FwFuncPtpExtQcfgResponse::LENGTH, false},
    {"SyncE configuration request", QrixSynceCfgRequest::FIELDS, sim::FwSynceCfgRequest::FIELDS,
     QrixSynceCfgRequest::SIZE, sim::FwSynceCfgRequest::MIN_LENGTH, true},
    {"SyncE query response", QrixSynceQcfgResponse::FIELDS, sim::FwSynceQcfgResponse::FIELDS,
     QrixSynceQcfgResponse::SIZE, sim::FwSynceQcfgResponse::LENGTH, false},
};

TEST(TimesyncMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
