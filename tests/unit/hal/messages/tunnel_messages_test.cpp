// The tunnel destination port and RSS requests as the program and the simulated firmware each
// declare them.
#include <gtest/gtest.h>

#include "sim/firmware/tunnel/tunnel_messages.h"
#include "tamsel_lib/hal/nic/tunnel/tunnel_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"tunnel destination port query request", QrixTunnelDstPortQueryRequest::FIELDS,
     sim::FwTunnelDstPortQueryRequest::FIELDS, QrixTunnelDstPortQueryRequest::SIZE,
     sim::FwTunnelDstPortQueryRequest::MIN_LENGTH, true},
    {"tunnel destination port query response", QrixTunnelDstPortQueryResponse::FIELDS,
     sim::FwTunnelDstPortQueryResponse::FIELDS, QrixTunnelDstPortQueryResponse::SIZE,
     sim::FwTunnelDstPortQueryResponse::LENGTH, false},
    {"tunnel destination port allocate/free request", QrixTunnelDstPortRequest::FIELDS,
     sim::FwTunnelDstPortRequest::FIELDS, QrixTunnelDstPortRequest::SIZE, sim::FwTunnelDstPortRequest::MIN_LENGTH,
     true},
    {"tunnel destination port allocate response", QrixTunnelDstPortAllocResponse::FIELDS,
     sim::FwTunnelDstPortAllocResponse::FIELDS, QrixTunnelDstPortAllocResponse::SIZE,
     sim::FwTunnelDstPortAllocResponse::LENGTH, false},
    {"tunnel destination port free response", QrixTunnelDstPortFreeResponse::FIELDS,
     sim::FwTunnelDstPortFreeResponse::FIELDS, QrixTunnelDstPortFreeResponse::SIZE,
     sim::FwTunnelDstPortFreeResponse::LENGTH, false},
    {"RSS configuration query request", QrixRssQcfgRequest::FIELDS, sim::FwRssQcfgRequest::FIELDS,
     QrixRssQcfgRequest::SIZE, sim::FwRssQcfgRequest::MIN_LENGTH, true},
    {"RSS configuration query response", QrixRssQcfgResponse::FIELDS, sim::FwRssQcfgResponse::FIELDS,
     QrixRssQcfgResponse::SIZE, sim::FwRssQcfgResponse::LENGTH, false},
    {"RSS configuration request", QrixRssCfgRequest::FIELDS, sim::FwRssCfgRequest::FIELDS, QrixRssCfgRequest::SIZE,
     sim::FwRssCfgRequest::MIN_LENGTH, true},
};

TEST(TunnelMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
