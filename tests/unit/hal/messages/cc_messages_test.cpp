// The dynamic congestion control request as the program and the simulated firmware each declare it.
#include <gtest/gtest.h>

#include "sim/firmware/qos/qos_messages.h"
#include "tamsel_lib/hal/nic/cc/cc_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"dynamic congestion control request", QrixDynamicCcCfgRequest::FIELDS, sim::FwDynamicCcRequest::FIELDS,
     QrixDynamicCcCfgRequest::SIZE, sim::FwDynamicCcRequest::MIN_LENGTH, true},
};

TEST(CcMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
