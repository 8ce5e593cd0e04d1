// The debug requests: core dumps, the firmware command line, debug tokens and structured data.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"

namespace {

using In = QrixMethodInputFrom;
using Out = QrixMethodOutputTo;

constexpr const char* kFwCoredump = "KRVN_FwCoredump";

constexpr QrixMethodInput FromRequest(const char* name, const QrixField& f) {
  return {name, In::Request, static_cast<uint8_t>(f.Offset), static_cast<uint8_t>(f.Width)};
}
constexpr QrixMethodOutput ToResponse(const char* name, const QrixField& f) {
  return {name, Out::ResponseField, static_cast<uint8_t>(f.Offset), static_cast<uint8_t>(f.Width)};
}

constexpr QrixDriverMethod kCoredumpList{kFwCoredump,
                                         "CoredumpList",
                                         {FromRequest("seq_num", QrixCoredumpListRequest::SEQUENCE)},
                                         {ToResponse("flags", QrixCoredumpListResponse::FLAGS),
                                          ToResponse("total_segments", QrixCoredumpListResponse::ENTRY_COUNT),
                                          ToResponse("length", QrixCoredumpListResponse::DATA_LENGTH),
                                          {"buffer", Out::DmaBuffer, 0, 0}}};
constexpr QrixDriverMethod kCoredumpInitiate{kFwCoredump,
                                             "CoredumpInitiate",
                                             {FromRequest("segment_id", QrixCoredumpInitiateRequest::SEGMENT_ID),
                                              FromRequest("component_id", QrixCoredumpInitiateRequest::COMPONENT_ID),
                                              FromRequest("flags", QrixCoredumpInitiateRequest::SEG_FLAGS)},
                                             {}};
constexpr QrixDriverMethod kCoredumpRetrieve{kFwCoredump,
                                             "CoredumpRetrieve",
                                             {FromRequest("segment_id", QrixCoredumpRetrieveRequest::SEGMENT_ID),
                                              FromRequest("component_id", QrixCoredumpRetrieveRequest::COMPONENT_ID),
                                              {"flags", In::Zero, 0, 0},
                                              FromRequest("seq_num", QrixCoredumpRetrieveRequest::SEQUENCE)},
                                             {ToResponse("flags", QrixCoredumpRetrieveResponse::FLAGS),
                                              ToResponse("length", QrixCoredumpRetrieveResponse::DATA_LENGTH),
                                              {"buffer", Out::DmaBuffer, 0, 0}}};
constexpr QrixDriverMethod kFwCli{
    "KRVN_FwCli", "FwCli", {{"command", In::RequestText, 32, 0}}, {{"buffer", Out::DmaBuffer, 0, 0}}};

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_DBG_COREDUMP_LIST), .Method = &kCoredumpList},
    {QRIX_ROW(QRIX_DBG_COREDUMP_INITIATE), .Method = &kCoredumpInitiate},
    // The driver serves coredump retrieval only through its own method.
    {QRIX_ROW(QRIX_DBG_COREDUMP_RETRIEVE), .MethodOnly = true, .Method = &kCoredumpRetrieve},
    {.Type = QRIX_REQ_FW_CLI, .Method = &kFwCli},
    {.Type = QRIX_REQ_DEBUG_TOKEN_AUTH_IDS},
    {.Type = QRIX_REQ_DEBUG_TOKEN, .CmdErrs = {{1, 11}}},
    {QRIX_ROW(QRIX_FW_SET_STRUCTURED_DATA), .CmdErrs = {{1, 5}}},
    {QRIX_ROW(QRIX_FW_GET_STRUCTURED_DATA), .CmdErrs = {{3, 3}}},
};

}  // namespace

std::span<const QrixRequestRow> QrixDebugRequests() { return kRequests; }
