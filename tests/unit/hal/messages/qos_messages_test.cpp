// The queue, DCB, CoSQ and pacing requests as the program and the simulated firmware each
// declare them.
#include <gtest/gtest.h>

#include "sim/firmware/qos/qos_messages.h"
#include "tamsel_lib/hal/nic/qos/qos_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"port queue configuration request", QrixQueueQportcfgRequest::FIELDS, sim::FwQueueQportcfgRequest::FIELDS,
     QrixQueueQportcfgRequest::SIZE, sim::FwQueueQportcfgRequest::MIN_LENGTH, true},
    {"port queue configuration response", QrixQueueQportcfgResponse::FIELDS, sim::FwQueueQportcfgResponse::FIELDS,
     QrixQueueQportcfgResponse::SIZE, sim::FwQueueQportcfgResponse::LENGTH, false},
    {"PFC enable request", QrixQueuePfcenableQcfgRequest::FIELDS, sim::FwQueuePortRequest::FIELDS,
     QrixQueuePfcenableQcfgRequest::SIZE, sim::FwQueuePortRequest::MIN_LENGTH, true},
    {"PFC enable response", QrixQueuePfcenableQcfgResponse::FIELDS, sim::FwQueuePfcenableQcfgResponse::FIELDS,
     QrixQueuePfcenableQcfgResponse::SIZE, sim::FwQueuePfcenableQcfgResponse::LENGTH, false},
    {"priority-to-queue request", QrixQueuePri2cosQcfgRequest::FIELDS, sim::FwQueuePri2cosQcfgRequest::FIELDS,
     QrixQueuePri2cosQcfgRequest::SIZE, sim::FwQueuePri2cosQcfgRequest::MIN_LENGTH, true},
    {"queue bandwidth request", QrixQueueCos2bwQcfgRequest::FIELDS, sim::FwQueuePortRequest::FIELDS,
     QrixQueueCos2bwQcfgRequest::SIZE, sim::FwQueuePortRequest::MIN_LENGTH, true},
    {"QRIX_QUEUE_DSCP2PRI_QCFG request", QrixQueueDscp2priQcfgRequest::FIELDS, sim::FwQueueDscp2priQcfgRequest::FIELDS,
     QrixQueueDscp2priQcfgRequest::SIZE, sim::FwQueueDscp2priQcfgRequest::MIN_LENGTH, true},
    {"QRIX_QUEUE_DSCP2PRI_QCFG response", QrixQueueDscp2priQcfgResponse::FIELDS,
     sim::FwQueueDscp2priQcfgResponse::FIELDS, QrixQueueDscp2priQcfgResponse::SIZE,
     sim::FwQueueDscp2priQcfgResponse::LENGTH, false},
    {"queue capabilities response", QrixQueueQcapsResponse::FIELDS, sim::FwQueueQcapsResponse::FIELDS,
     QrixQueueQcapsResponse::SIZE, sim::FwQueueQcapsResponse::LENGTH, false},
    {"ingress CoSQ query response", QrixAdptvQosRxFeatureQcfgResponse::FIELDS, sim::FwCosqQcfgResponse::FIELDS,
     QrixAdptvQosRxFeatureQcfgResponse::SIZE, sim::FwCosqQcfgResponse::LENGTH, false},
    {"ingress CoSQ set request", QrixAdptvQosRxFeatureCfgRequest::FIELDS, sim::FwCosqCfgRequest::FIELDS,
     QrixAdptvQosRxFeatureCfgRequest::SIZE, sim::FwCosqCfgRequest::MIN_LENGTH, true},
    {"timed transmit pacing response", QrixTimedTxPacingProfileQcfgResponse::FIELDS,
     sim::FwTimedTxPacingResponse::FIELDS, QrixTimedTxPacingProfileQcfgResponse::SIZE,
     sim::FwTimedTxPacingResponse::LENGTH, false},
};

TEST(QosMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
