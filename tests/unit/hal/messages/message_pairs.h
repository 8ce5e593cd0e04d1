#pragma once
// The program and the simulated firmware declare every message on their own; the tests beside
// this file hold the two declarations side by side, one area at a time, so a field moved,
// resized or renamed on one side fails here instead of being mirrored on the other.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "sim/firmware/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"

struct MessagePair {
  const char* Message;
  std::span<const QrixField> Program;
  std::span<const sim::FwField> Simulator;
  size_t ProgramLength;    // what the program sends, or the response buffer it reads
  size_t SimulatorLength;  // the shortest request the firmware takes, or the response it sends
  bool IsRequest;
};

inline void ExpectSameFields(std::span<const MessagePair> pairs) {
  for (const MessagePair& m : pairs) {
    SCOPED_TRACE(m.Message);
    ASSERT_EQ(m.Program.size(), m.Simulator.size());
    for (size_t i = 0; i < m.Program.size(); ++i) {
      const QrixField& p = m.Program[i];
      const sim::FwField& s = m.Simulator[i];
      EXPECT_EQ(std::string(p.Name), std::string(s.Name)) << "field " << i;
      EXPECT_EQ(p.Offset, s.Offset) << p.Name;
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
