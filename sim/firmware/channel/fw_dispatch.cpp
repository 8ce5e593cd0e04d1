#include "sim/firmware/channel/fw_dispatch.h"

#include <cstdio>
#include <cstring>

#include "sim/sim_bytes.h"
#include "sim/sim_host.h"

namespace sim {

uint16_t FwExchange::ReqType() const { return Get16(Request, FwRequestHeader::REQ_TYPE); }

bool FwExchange::DmaWrite(uint64_t address, std::span<const uint8_t> data) {
  if (Dma)
    for (auto& b : *Dma)
      if (b.Address == address && b.Direction == 1) {
        if (b.Grows && data.size() > b.Data.size() && data.size() <= FW_DMA_GROW_MAX) b.Data.resize(data.size());
        if (data.size() > b.Data.size()) break;
        std::copy(data.begin(), data.end(), b.Data.begin());
        return true;
      }
  Fail(FW_ERR_RESOURCE);
  return false;
}

bool FwExchange::DmaRead(uint64_t address, size_t length, std::vector<uint8_t>& out) {
  if (Dma)
    for (auto& b : *Dma)
      if (b.Address == address && b.Direction == 0) {
        if (length > b.Data.size()) break;
        out.assign(b.Data.begin(), b.Data.begin() + length);
        return true;
      }
  Fail(FW_ERR_RESOURCE);
  return false;
}

uint64_t FwExchange::HostAddress() const { return Get64(Request, FW_REQ_HOST_ADDRESS); }

void FwExchange::RespondWithHostData(std::span<const uint8_t> data) {
  if (DmaWrite(HostAddress(), data)) Respond(FW_HEADER_SIZE);
}

void FwRespondFromRow(FwExchange& ex, const SimTable& table, size_t row, size_t length,
                      std::span<const FwColumn> columns) {
  ex.Respond(length);
  for (const auto& c : columns) PutLe(ex.Response, c.Offset, c.Width, table.Get(row, c.Column));
}

// Bytes the state gives as the answer to this request, or nullptr.
static const std::vector<uint8_t>* DataAnswer(const FwExchange& ex, uint16_t type) {
  char key[32];
  snprintf(key, sizeof key, "fw.0x%04x.fn%zu", type, ex.FunctionIndex);
  const auto& bytes = ex.Adapter->Bytes;
  auto it = bytes.find(key);
  if (it == bytes.end()) it = bytes.find(std::string(key, strchr(key + 3, '.') - key));
  return it == bytes.end() ? nullptr : &it->second;
}

void FwRun(FwExchange& ex) {
  ex.Response.clear();
  ex.ErrorCode = 0;
  ex.CmdErr = 0;
  ex.TransportFault = nullptr;
  uint16_t type = ex.ReqType();
  uint16_t seq = Get16(ex.Request, FwRequestHeader::SEQ_ID);

  const SimFault* fault = ex.Host->CheckFault(*ex.Adapter, type, "");
  if (fault && fault->Action == FaultAction::MissingMethod) {
    // The method that would carry the request is absent: the firmware never sees it.
    ex.TransportFault = fault;
    return;
  }
  if (fault && fault->Action == FaultAction::FirmwareError) {
    ex.Fail(fault->ErrorCode, fault->CmdErr);
    ex.Opaque0 = fault->Opaque0;
    ex.Opaque1 = fault->Opaque1;
  } else if (ex.Request.size() < FW_HEADER_SIZE) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
  } else if (const std::vector<uint8_t>* data = DataAnswer(ex, type)) {
    ex.Respond(data->size());
    std::copy(data->begin(), data->end(), ex.Response.begin());
  } else if (const FwRequestRow* row = FwFindRequest(type); !row || ex.Adapter->Generation < row->MinGeneration) {
    ex.Fail(FW_ERR_UNSUPPORTED);
  } else if (ex.Request.size() < row->MinRequestLength) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
  } else {
    row->Handler(ex);
  }

  if (ex.ErrorCode != 0) {
    ex.Response.assign(FW_HEADER_SIZE, 0);
    Put32(ex.Response, FwResponseHeader::OPAQUE_0, ex.Opaque0);
    Put16(ex.Response, FwResponseHeader::OPAQUE_1, ex.Opaque1);
    Put8(ex.Response, FwResponseHeader::CMD_ERR, ex.CmdErr);
  } else if (ex.Response.size() < FW_HEADER_SIZE) {
    ex.Respond(FW_HEADER_SIZE);
  }
  if (ex.Response.size() > 0xFFFF) ex.Response.resize(0xFFFF);
  Put16(ex.Response, FwResponseHeader::ERROR_CODE, ex.ErrorCode);
  Put16(ex.Response, FwResponseHeader::REQ_TYPE, type);
  Put16(ex.Response, FwResponseHeader::SEQ_ID, seq);
  Put16(ex.Response, FwResponseHeader::RESP_LEN, ex.Response.size());
  if (ex.Response.size() == FW_HEADER_SIZE) Put8(ex.Response, FwResponseHeader::VALID, 1);

  if (fault && fault->Action == FaultAction::Opaque && ex.ErrorCode == 0) {
    Put32(ex.Response, FwResponseHeader::OPAQUE_0, fault->Opaque0);
    Put16(ex.Response, FwResponseHeader::OPAQUE_1, fault->Opaque1);
  } else if (fault && fault->Action == FaultAction::ShortResponse) {
    if (fault->Length < ex.Response.size()) ex.Response.resize(fault->Length);
    Put16(ex.Response, FwResponseHeader::RESP_LEN, ex.Response.size());
  } else if (fault && fault->Action == FaultAction::Crash) {
    // The answer goes out; whatever the firmware is asked next goes unanswered.
    SimFirmwareStatusRegister(*ex.Adapter) = fault->Opaque0;
    ex.Host->MarkAdapter(*ex.Adapter);
  } else if (fault && fault->Action != FaultAction::FirmwareError) {
    ex.TransportFault = fault;
  }
}

}  // namespace sim
