// The MSI-X vector table and its set request as the program and the simulated firmware each
// declare them.
#include <gtest/gtest.h>

#include "sim/firmware/msix/msix_messages.h"
#include "tamsel_lib/hal/nic/msix/msix_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"QRIX_FW_SET_STRUCTURED_DATA request", QrixSetStructuredDataRequest::FIELDS,
     sim::FwSetStructuredDataRequest::FIELDS, QrixSetStructuredDataRequest::SIZE,
     sim::FwSetStructuredDataRequest::MIN_LENGTH, true},
    {"MSI-X table header", QrixMsixTableHeader::FIELDS, sim::FwMsixTableHeader::FIELDS, QrixMsixTableHeader::SIZE,
     sim::FwMsixTableHeader::LENGTH, true},
    {"MSI-X table entry", QrixMsixTableEntry::FIELDS, sim::FwMsixTableEntry::FIELDS, QrixMsixTableEntry::SIZE,
     sim::FwMsixTableEntry::LENGTH, true},
    {"MSI-X table row", QrixMsixTableRow::FIELDS, sim::FwMsixTableRow::FIELDS, QrixMsixTableRow::SIZE,
     sim::FwMsixTableRow::LENGTH, true},
};

TEST(MsixMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
