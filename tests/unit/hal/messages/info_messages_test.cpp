// The identity and health queries as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/info/info_messages.h"
#include "tamsel_lib/hal/nic/info/info_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"temperature query response", QrixTempMonitorResponse::FIELDS, sim::FwTempMonitorResponse::FIELDS,
     QrixTempMonitorResponse::SIZE, sim::FwTempMonitorResponse::LENGTH, false},
    {"crash timestamp response", QrixCrashTimestampResponse::FIELDS, sim::FwCrashTimestampResponse::FIELDS,
     QrixCrashTimestampResponse::SIZE, sim::FwCrashTimestampResponse::LENGTH, false},
    {"cert provision state response", QrixCertStateResponse::FIELDS, sim::FwCertStateResponse::FIELDS,
     QrixCertStateResponse::SIZE, sim::FwCertStateResponse::LENGTH, false},
    {"NVM measurement response", QrixNvmMeasurementResponse::FIELDS, sim::FwNvmMeasurementResponse::FIELDS,
     QrixNvmMeasurementResponse::SIZE, sim::FwNvmMeasurementResponse::LENGTH, false},
};

TEST(InfoMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
