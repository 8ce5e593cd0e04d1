#pragma once
// The USHI register mailbox: a request goes word by word into BAR0 (0x200 + 4*i) with a doorbell
// at BAR0 0x300; the answer comes back through a control register (CTRL) and a data register
// (DATA, CTRL + 4) as blocks, each announced by a header word, in a handshake on CTRL bits. Used
// while the firmware's normal channel is not available (recovery, fastboot); the channel routes
// a request here through QrixMailboxExchange (qrix_mailbox_route.cpp).
//
// Every wait polls CTRL against a deadline on the host's tick count and sleeps between misses,
// so on a virtual clock a time-out ends after a few thousand register reads.
#include <cstdint>

#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Registers (ReadReg32/WriteReg32 space; request words and doorbell in BAR0). ----
constexpr uint32_t USHI_CTRL_LEGACY = 0x3100030;      // generations below 5; DATA at 0x3100034
constexpr uint32_t USHI_CTRL_GEN5 = 0x88100000;       // generations 5 and 6, unless probed elsewhere
constexpr uint32_t USHI_DATA_DISTANCE = 4;            // DATA = CTRL + 4
constexpr uint32_t USHI_PROBE_SIGNATURE_REG = 0xA0000030;
constexpr uint32_t USHI_PROBE_CTRL_REG = 0xA0000034;  // where CTRL is, when the signature is there
constexpr uint32_t USHI_PROBE_SIGNATURE = 0x55534849; // "USHI" read as a big-endian number
constexpr uint32_t USHI_REQUEST_BAR0 = 0x200;         // request word i at 0x200 + 4*i
constexpr uint32_t USHI_DOORBELL_BAR0 = 0x300;        // write 1 after the request words
constexpr uint32_t USHI_MAX_REQUEST = 128;            // QRIX_MAX_REQ_LEN

// ---- CTRL bits. ----
constexpr uint32_t USHI_CTRL_SIGNATURE_MASK = 0xFF;
constexpr uint32_t USHI_CTRL_SIGNATURE = 0x37;        // '7': the mailbox is there
constexpr uint32_t USHI_CTRL_DATA_VALID = 1u << 15;   // set by the writer of DATA, cleared by its reader
constexpr uint32_t USHI_CTRL_FW_DATA_PENDING = 1u << 16;
constexpr uint32_t USHI_CTRL_FW_READY_FOR_DATA = 1u << 17;
constexpr uint32_t USHI_CTRL_BUSY = 1u << 18;         // busy after reset
constexpr uint32_t USHI_CTRL_TOKEN_MODE = 1u << 19;
constexpr uint32_t USHI_CTRL_HRTS = 1u << 24;         // host ready to send
constexpr uint32_t USHI_CTRL_HCTS = 1u << 25;         // host clear to send

// ---- The header word the firmware sends before each block. ----
constexpr uint32_t USHI_HEADER_LENGTH_MASK = 0xFFFFFF;  // block length in bytes
constexpr uint32_t USHI_HEADER_TYPE_SHIFT = 24;
constexpr uint32_t USHI_BLOCK_DMA = 0;
constexpr uint32_t USHI_BLOCK_RESPONSE = 1;
constexpr uint32_t USHI_BLOCK_TOKEN_DMA = 2;
constexpr uint32_t USHI_BLOCK_TOKEN_RESPONSE = 3;

// Request types whose DMA host address field (where token mode repeats the token) is at 24
// rather than 16.
bool UshiTokenAtOffset24(uint16_t requestType);
// Receive time-out of a request type, in seconds.
uint32_t UshiReceiveTimeoutSeconds(uint16_t requestType);

// Additional status: the receive or transfer state the exchange failed in (1 to 5), 3 for a
// token mismatch, 0 on success.

// Initialisation before every exchange: finds CTRL (the generation's address or the probed one),
// waits out busy-after-reset and reads the token mode.
uint32_t niciUSHIInitialize(TamselDevice* PtrDevice);
// Writes the request words and rings the doorbell; then sends the host-to-device data of the
// descriptor, if any. A request of up to 128 bytes whose length is not a multiple of four is sent
// padded with zero bytes to whole words.
uint32_t niciUSHISendQRIXRequest(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough,
                                 uint32_t* PtrAdditionalStatus);
// Receives the firmware's DMA blocks and its response.
uint32_t niciUSHIReceiveQRIXResponse(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough,
                                     uint32_t* PtrAdditionalStatus);
// Sends the descriptor's host-to-device data as whole words (the last one zero-padded).
uint32_t niciUSHISendPayloadData(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough,
                                 uint32_t* PtrAdditionalStatus);
// Reads CTRL, waits 1 ms and writes it back with HRTS and HCTS cleared.
void niciUSHIClearHrtsHcts(TamselDevice* PtrDevice);
