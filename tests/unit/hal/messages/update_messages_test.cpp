// The firmware update and runtime requests as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/update/update_messages.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"manufacturing OTP request", QrixMfgOtpRequest::FIELDS, sim::FwMfgOtpRequest::FIELDS, QrixMfgOtpRequest::SIZE,
     sim::FwMfgOtpRequest::MIN_LENGTH, true},
    {"manufacturing OTP response", QrixMfgOtpResponse::FIELDS, sim::FwMfgOtpResponse::FIELDS,
     QrixMfgOtpResponse::SIZE, sim::FwMfgOtpResponse::LENGTH, false},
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
};

TEST(UpdateMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
