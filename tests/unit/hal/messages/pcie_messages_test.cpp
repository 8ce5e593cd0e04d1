// The PCIe compliance requests as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/pcie/pcie_messages.h"
#include "tamsel_lib/hal/nic/pcie/pcie_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"QRIX_FUNC_CFG request", QrixFuncCfgRequest::FIELDS, sim::FwFuncCfgRequest::FIELDS, QrixFuncCfgRequest::SIZE,
     sim::FwFuncCfgRequest::MIN_LENGTH, true},
};

TEST(PcieMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
