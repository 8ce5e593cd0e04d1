#pragma once
// The simulated firmware's own view of its message layouts (little-endian): one namespace per
// request and response. This file holds what every area shares (the headers, the identity and
// function queries, the firmware health, the driver's passthrough buffer); each area under
// sim/firmware/<area>/ declares its own requests in <area>_messages.h. The handlers and the
// simulated driver read and write messages only through these names and sim/sim_bytes.h.
//
// A message declares each field once as an FwField (wire name, offset, width), lists them in
// FIELDS and checks with a static_assert that they neither overlap nor run past the message;
// Get/Put below read and write a field with its declared width. The headers and the identity
// and function queries name plain offsets.
//
// MIN_LENGTH of a request is the shortest request the firmware accepts; LENGTH of a response is
// the full response length, header included.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/sim_bytes.h"

namespace sim {

// Request types of this area (their handlers: the request table of channel/).
inline constexpr uint16_t QRIX_VER_GET = 0x0000;
inline constexpr uint16_t QRIX_FUNC_QCAPS = 0x0015;
inline constexpr uint16_t QRIX_FUNC_QCFG = 0x0016;
inline constexpr uint16_t QRIX_FW_HEALTH_CHECK = 0x00C2;

struct FwField {
  const char* Name;
  size_t Offset;
  size_t Width;
  constexpr size_t End() const { return Offset + Width; }
};

// True when every field lies inside size bytes and no two fields share a byte.
template <size_t N>
constexpr bool FwFieldsFit(const FwField (&fields)[N], size_t size) {
  for (size_t i = 0; i < N; ++i) {
    if (fields[i].Width == 0 || fields[i].End() > size) return false;
    for (size_t j = i + 1; j < N; ++j)
      if (fields[i].Offset < fields[j].End() && fields[j].Offset < fields[i].End()) return false;
  }
  return true;
}

// A numeric field; 0 when the message is too short to hold it (writes outside are dropped).
inline uint64_t Get(std::span<const uint8_t> message, const FwField& f) { return GetLe(message, f.Offset, f.Width); }
inline void Put(std::span<uint8_t> message, const FwField& f, uint64_t v) { PutLe(message, f.Offset, f.Width, v); }

namespace FwRequestHeader {
inline constexpr size_t REQ_TYPE = 0;   // u16
inline constexpr size_t CMPL_RING = 2;  // u16
inline constexpr size_t SEQ_ID = 4;     // u16
inline constexpr size_t TARGET_ID = 6;  // u16
inline constexpr size_t RESP_ADDR = 8;  // u64
inline constexpr size_t SIZE = 16;
// Requests with one host data buffer carry its address here (u64).
inline constexpr size_t HOST_ADDRESS = 16;
}  // namespace FwRequestHeader

namespace FwResponseHeader {
inline constexpr size_t ERROR_CODE = 0;  // u16
inline constexpr size_t REQ_TYPE = 2;    // u16
inline constexpr size_t SEQ_ID = 4;      // u16
inline constexpr size_t RESP_LEN = 6;    // u16
// A failed (or plain 16-byte) response.
inline constexpr size_t OPAQUE_0 = 8;   // u32
inline constexpr size_t OPAQUE_1 = 12;  // u16
inline constexpr size_t CMD_ERR = 14;   // u8
inline constexpr size_t VALID = 15;     // u8
inline constexpr size_t SIZE = 16;
}  // namespace FwResponseHeader

inline constexpr size_t FW_HEADER_SIZE = FwResponseHeader::SIZE;
inline constexpr size_t FW_REQ_HOST_ADDRESS = FwRequestHeader::HOST_ADDRESS;

// ---- Identity, function and health --------------------------------------------------------------

namespace FwVerGetRequest {
inline constexpr size_t INTERFACE_VERSION = 16;  // u8 major, minor, update
inline constexpr size_t MIN_LENGTH = 24;
}  // namespace FwVerGetRequest

namespace FwVerGetResponse {
inline constexpr size_t INTERFACE_VERSION = 8;    // u8 major, minor, update
inline constexpr size_t FW_VERSION = 12;          // u8 major, minor, build, patch
inline constexpr size_t DEV_CAPS_CFG = 24;        // u32
inline constexpr size_t PACKAGE_VERSION = 80;     // text, NUL padded
inline constexpr size_t PACKAGE_VERSION_LENGTH = 16;
inline constexpr size_t CHIP_NUMBER = 112;        // u16
inline constexpr size_t CHIP_REV = 114;           // u8
inline constexpr size_t CHIP_METAL = 115;         // u8
inline constexpr size_t MAX_REQUEST_LENGTH = 118;  // u16
inline constexpr size_t MIN_VERSION = 176;        // u16 major, minor, update, patch
inline constexpr size_t ROCE_VERSION = 28;        // u8 major, minor, build, patch
inline constexpr size_t FW_NAME = 32;             // text, NUL padded
inline constexpr size_t FW_NAME_LENGTH = 48;
inline constexpr size_t LENGTH = 192;
}  // namespace FwVerGetResponse

// QRIX_FUNC_QCAPS and QRIX_FUNC_QCFG share the request.
namespace FwFuncRequest {
inline constexpr size_t FUNCTION_ID = 16;  // u16, 0xFFFF = the caller's function
inline constexpr size_t MIN_LENGTH = 24;
}  // namespace FwFuncRequest

namespace FwFuncQcapsResponse {
inline constexpr size_t FUNCTION_ID = 8;  // u16
inline constexpr size_t PORT_ID = 10;     // u16
inline constexpr size_t FLAGS = 12;       // u32
inline constexpr size_t MAC = 16;         // 6 bytes
inline constexpr size_t FIRST_VF_ID = 24;  // u16 function id of the PF's first VF
inline constexpr size_t FLAGS_EXT = 80;   // u32
inline constexpr size_t FLAGS_EXT2 = 88;  // u32
inline constexpr size_t FLAGS_EXT3 = 132;  // u32
inline constexpr size_t LENGTH = 144;
}  // namespace FwFuncQcapsResponse

namespace FwFuncQcfgResponse {
inline constexpr size_t FUNCTION_ID = 8;        // u16
inline constexpr size_t PORT_ID = 10;           // u16
inline constexpr size_t HOST_TYPE_FLAGS = 14;   // u16
inline constexpr size_t MAC = 16;               // 6 bytes
inline constexpr size_t PCI_BUS = 24;           // u8
inline constexpr size_t PCI_DEVICE = 25;        // u8
inline constexpr size_t PCI_FUNCTION = 26;      // u8
inline constexpr size_t ACTIVE_VFS = 28;        // u16 VFs the PF has enabled
// PCIe link: maximum width and speed, then the negotiated ones (u8 each; speed codes 1 to 5 are
// 2.5 to 32 GT/s).
inline constexpr size_t PCIE_MAX_WIDTH = 160;
inline constexpr size_t PCIE_MAX_SPEED = 161;
inline constexpr size_t PCIE_WIDTH = 162;
inline constexpr size_t PCIE_SPEED = 163;
inline constexpr size_t PCIE_COMPLIANCE = 166;  // u8 configured compliance mode, non-zero on
inline constexpr size_t LENGTH = 176;
}  // namespace FwFuncQcfgResponse

namespace FwHealthCheckResponse {
inline constexpr size_t STATUS = 8;  // u32
inline constexpr size_t LENGTH = 16;
}  // namespace FwHealthCheckResponse

// Requests that move data carry the address of their one host buffer here.
inline constexpr FwField FW_HOST_ADDR{"host_addr", 16, 8};

// ---- The driver's passthrough buffer (QrixPtVb) --------------------------------------------
// In and out buffers share the layout: a header, n entries, then data and the message.
namespace PtVbHeader {
inline constexpr FwField FORMAT_VERSION{"format_version", 0, 4};  // 1
inline constexpr FwField RESERVED{"reserved", 4, 4};
inline constexpr FwField TIMEOUT{"timeout", 8, 4};           // seconds
inline constexpr FwField ENTRY_COUNT{"entry_count", 12, 4};  // n
inline constexpr FwField MSG_OFFSET{"msg_offset", 16, 4};    // request (in) / response (out)
inline constexpr FwField MSG_LENGTH{"msg_length", 20, 4};
inline constexpr FwField TOTAL_LENGTH{"total_length", 24, 4};
inline constexpr FwField FIELDS[] = {FORMAT_VERSION, RESERVED, TIMEOUT, ENTRY_COUNT, MSG_OFFSET, MSG_LENGTH, TOTAL_LENGTH};
inline constexpr size_t SIZE = 28;  // the entries follow
static_assert(FwFieldsFit(FIELDS, SIZE));
}  // namespace PtVbHeader

// One entry; offsets from the entry's start.
namespace PtVbEntry {
inline constexpr FwField DATA_OFFSET{"data_offset", 0, 4};  // from the buffer start; 0 when not carried
inline constexpr FwField DATA_LENGTH{"data_length", 4, 4};
inline constexpr FwField DMA_OFFSET{"dma_offset", 8, 2};  // where the host address goes in the request
inline constexpr FwField DIRECTION{"direction", 10, 2};   // 0 host to device, 1 device to host
inline constexpr FwField FIELDS[] = {DATA_OFFSET, DATA_LENGTH, DMA_OFFSET, DIRECTION};
inline constexpr size_t SIZE = 12;
static_assert(FwFieldsFit(FIELDS, SIZE));
}  // namespace PtVbEntry

inline constexpr uint32_t PTVB_FORMAT_VERSION = 1;

}  // namespace sim
