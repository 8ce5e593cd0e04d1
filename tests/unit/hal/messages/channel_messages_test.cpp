// The frame shared by every request, as the program and the simulated firmware each declare it.
#include <gtest/gtest.h>

#include "sim/firmware/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    // The driver's passthrough buffer: the simulated driver decodes what the channel encodes.
    {"QrixPtVb buffer header", QrixPtVbBuffer::FIELDS, sim::PtVbHeader::FIELDS, QrixPtVbBuffer::ENTRIES,
     sim::PtVbHeader::SIZE, false},
    {"QrixPtVb buffer entry", QrixPtVbEntry::FIELDS, sim::PtVbEntry::FIELDS, QrixPtVbEntry::SIZE,
     sim::PtVbEntry::SIZE, false},
};

TEST(ChannelMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

// The compile-time check behind every declaration: it must refuse the two mistakes it exists for.
TEST(MessageLayouts, FieldCheckRefusesOverlapsAndOverruns) {
  constexpr QrixField adjacent[] = {{"a", 16, 4}, {"b", 20, 2}};
  constexpr QrixField overlap[] = {{"a", 16, 4}, {"b", 19, 2}};
  constexpr QrixField empty[] = {{"a", 16, 0}};
  static_assert(QrixFieldsFit(adjacent, 22));
  static_assert(!QrixFieldsFit(adjacent, 21));
  static_assert(!QrixFieldsFit(overlap, 64));
  static_assert(!QrixFieldsFit(empty, 64));
  constexpr sim::FwField simAdjacent[] = {{"a", 16, 4}, {"b", 20, 2}};
  constexpr sim::FwField simOverlap[] = {{"a", 16, 4}, {"b", 19, 2}};
  static_assert(sim::FwFieldsFit(simAdjacent, 22));
  static_assert(!sim::FwFieldsFit(simAdjacent, 21));
  static_assert(!sim::FwFieldsFit(simOverlap, 64));
  SUCCEED();
}

// Fields are written with their declared width: a value that does not fit is refused rather
// than cut, and a message too short for a field neither reads nor writes it.
TEST(MessageLayouts, FieldAccessKeepsToTheDeclaredWidth) {
  uint8_t request[QrixNvmReadRequest::SIZE] = {};
  EXPECT_TRUE(QrixPut(request, QrixNvmReadRequest::DIR_IDX, 0xFFFF));
  EXPECT_FALSE(QrixPut(request, QrixNvmReadRequest::DIR_IDX, 0x10000));
  EXPECT_EQ(QrixGet(request, QrixNvmReadRequest::DIR_IDX), 0xFFFFu);
  EXPECT_EQ(request[QrixNvmReadRequest::DIR_IDX.End()], 0) << "no byte written past the field";
  const ConstByteSpan shortMessage(request, QrixNvmReadRequest::LEN.Offset + 2);
  EXPECT_EQ(QrixGet(shortMessage, QrixNvmReadRequest::LEN), 0u);
  EXPECT_FALSE(QrixPut(ByteSpan(request, QrixNvmReadRequest::LEN.Offset + 2), QrixNvmReadRequest::LEN, 1));
}

}  // namespace
