// The debug requests as the program and the simulated firmware each declare them.
#include <gtest/gtest.h>

#include "sim/firmware/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tests/unit/hal/messages/message_pairs.h"

namespace {

const MessagePair kPairs[] = {
    {"QRIX_DBG_COREDUMP_LIST request", QrixCoredumpListRequest::FIELDS, sim::FwCoredumpListRequest::FIELDS,
     QrixCoredumpListRequest::SIZE, sim::FwCoredumpListRequest::MIN_LENGTH, true},
    {"QRIX_DBG_COREDUMP_LIST response", QrixCoredumpListResponse::FIELDS, sim::FwCoredumpListResponse::FIELDS,
     QrixCoredumpListResponse::SIZE, sim::FwCoredumpListResponse::LENGTH, false},
    {"QRIX_DBG_COREDUMP_LIST entry", QrixCoredumpListEntry::FIELDS, sim::FwCoredumpEntry::FIELDS,
     QrixCoredumpListEntry::SIZE, sim::FwCoredumpEntry::SIZE, false},
    {"QRIX_DBG_COREDUMP_INITIATE request", QrixCoredumpInitiateRequest::FIELDS,
     sim::FwCoredumpInitiateRequest::FIELDS, QrixCoredumpInitiateRequest::SIZE,
     sim::FwCoredumpInitiateRequest::MIN_LENGTH, true},
    {"QRIX_DBG_COREDUMP_RETRIEVE request", QrixCoredumpRetrieveRequest::FIELDS,
     sim::FwCoredumpRetrieveRequest::FIELDS, QrixCoredumpRetrieveRequest::SIZE,
     sim::FwCoredumpRetrieveRequest::MIN_LENGTH, true},
    {"QRIX_DBG_COREDUMP_RETRIEVE response", QrixCoredumpRetrieveResponse::FIELDS,
     sim::FwCoredumpRetrieveResponse::FIELDS, QrixCoredumpRetrieveResponse::SIZE,
     sim::FwCoredumpRetrieveResponse::LENGTH, false},
    {"debug token auth ids response", QrixDebugTokenAuthIdsResponse::FIELDS, sim::FwTokenAuthIdsResponse::FIELDS,
     QrixDebugTokenAuthIdsResponse::SIZE, sim::FwTokenAuthIdsResponse::LENGTH, false},
    {"debug token enable/disable request", QrixDebugTokenRequest::FIELDS, sim::FwTokenRequest::FIELDS,
     QrixDebugTokenRequest::SIZE, sim::FwTokenRequest::MIN_LENGTH, true},
    {"QRIX_FW_GET_STRUCTURED_DATA request", QrixGetStructuredDataRequest::FIELDS,
     sim::FwStructuredDataRequest::FIELDS, QrixGetStructuredDataRequest::SIZE, sim::FwStructuredDataRequest::MIN_LENGTH,
     true},
    {"debug token claims table header", QrixTokenClaimsTable::FIELDS, sim::FwClaimsTable::FIELDS,
     QrixTokenClaimsTable::HEADER_SIZE, sim::FwClaimsTable::HEADER, false},
    {"debug token claims table entry", QrixTokenClaimEntry::FIELDS, sim::FwClaimEntry::FIELDS,
     QrixTokenClaimEntry::SIZE, sim::FwClaimEntry::LENGTH, false},
    {"backup power structure", QrixBackupPowerTable::FIELDS, sim::FwBackupPowerTable::FIELDS,
     QrixBackupPowerTable::SIZE, sim::FwBackupPowerTable::LENGTH, false},
};

TEST(DebugMessages, ProgramAndSimulatorDeclareTheSameFields) { ExpectSameFields(kPairs); }

}  // namespace
