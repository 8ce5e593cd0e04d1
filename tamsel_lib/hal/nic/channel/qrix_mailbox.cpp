// The USHI register mailbox transport (see qrix_mailbox.h).
#include "tamsel_lib/hal/nic/channel/qrix_mailbox.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_registers.h"
#include "tamsel_lib/platform/host.h"

namespace {

constexpr uint32_t USHI_INIT_SETTLE_MS = 10;
constexpr uint32_t USHI_BUSY_WAIT_MS = 6000;
constexpr uint32_t USHI_SEND_READY_MS = 2000;
constexpr uint32_t USHI_STEP_MS = 2000;            // each state change or word of an exchange
constexpr uint32_t USHI_AFTER_DMA_BLOCK_MS = 35000;
constexpr uint32_t USHI_PAYLOAD_START_MS = 10000;
constexpr uint32_t USHI_DEFAULT_RECEIVE_S = 35;
// However the firmware keeps the exchange alive (a word every two seconds, endless blocks), a
// receive ends this long after its own time-out.
constexpr uint64_t USHI_RECEIVE_OVERALL_EXTRA_MS = 600000;
constexpr uint32_t USHI_WORDS_MAX = USHI_MAX_REQUEST / 4;

uint64_t Now() { return Host().TickMs(); }

// Register reads of a poll are cheap on a real bus but each one costs a driver call; a poll that
// keeps missing backs off so that a wait of seconds is a few thousand reads, not millions.
void PollPause(uint32_t misses) {
  if (misses >= 4) Host().SleepMs(misses < 64 ? 1 : 10);
}

uint32_t CtrlAddress(const TamselDevice* d) {
  if (d->Channel.Mailbox.CtrlAddress != 0) return d->Channel.Mailbox.CtrlAddress;
  return d->ChipGeneration >= 5 ? USHI_CTRL_GEN5 : USHI_CTRL_LEGACY;
}
uint32_t DataAddress(const TamselDevice* d) { return CtrlAddress(d) + USHI_DATA_DISTANCE; }

uint32_t ReadCtrl(TamselDevice* d, uint32_t* value) { return QrixReadReg32(d, CtrlAddress(d), value); }

// Read-modify-write of CTRL.
uint32_t ChangeCtrl(TamselDevice* d, uint32_t set, uint32_t clear) {
  uint32_t v = 0;
  if (uint32_t st = ReadCtrl(d, &v)) return st;
  return QrixWriteReg32(d, CtrlAddress(d), (v | set) & ~clear);
}

enum class Poll { Met, TimedOut, ReadFailed };

// Polls CTRL until (CTRL & mask) == want, or the deadline passes. A failed read ends the poll
// when `failOnRead`, else it is traced and the poll goes on until the deadline.
template <typename Deadline>
Poll PollCtrl(TamselDevice* d, uint32_t mask, uint32_t want, Deadline&& passed, bool failOnRead, uint32_t* ctrl) {
  uint32_t misses = 0;
  for (;;) {
    uint32_t v = 0;
    if (ReadCtrl(d, &v) != 0) {
      if (failOnRead) return Poll::ReadFailed;
      LibDebug("niciUSHIReadRegBitValue: Failed to read CTRL bit");
    } else if ((v & mask) == want) {
      if (ctrl) *ctrl = v;
      return Poll::Met;
    }
    if (passed()) return Poll::TimedOut;
    PollPause(++misses);
  }
}

Poll PollCtrlFor(TamselDevice* d, uint32_t mask, uint32_t want, uint32_t ms, bool failOnRead, uint32_t* ctrl) {
  const uint64_t end = Now() + ms;
  return PollCtrl(d, mask, want, [&] { return Now() >= end; }, failOnRead, ctrl);
}

uint32_t NextToken(uint32_t last) {
  static uint32_t state = 0;
  if (state == 0) state = static_cast<uint32_t>(Host().TickMs()) ^ (Host().ProcessId() << 16) ^ 0x9E3779B9u;
  uint32_t t;
  do {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    t = state;
  } while (t == 0 || t == last);
  return t;
}

bool HasHostData(const NicQrixPassthrough& p) {
  return p.DmaIndicationCount > 0 && p.DmaBuffer && p.DmaLength > 0 && (p.DmaDirection & 0xFFFF) == 0;
}
bool HasDeviceData(const NicQrixPassthrough& p) {
  return p.DmaIndicationCount > 0 && p.DmaBuffer && p.DmaLength > 0 && (p.DmaDirection & 0xFFFF) == 1;
}

uint32_t WordsOf(uint64_t bytes) { return static_cast<uint32_t>((bytes + 3) / 4); }

}  // namespace

bool UshiTokenAtOffset24(uint16_t requestType) {
  return requestType == 0x0204 || requestType == 0x00BF || requestType == 0xFF30;
}

uint32_t UshiReceiveTimeoutSeconds(uint16_t requestType) {
  switch (requestType) {
    case 0x00C3: return 50;
    case 0x00D9: return 180;
    case 0x0203: return 120;
    case 0xFF0E: return 120;
    case 0xFF15: return 120;
    case 0xFFEC: return 150;
    case 0xFFF3: return 100;
    default: return USHI_DEFAULT_RECEIVE_S;
  }
}

void niciUSHIClearHrtsHcts(TamselDevice* PtrDevice) {
  uint32_t v = 0;
  if (!PtrDevice || ReadCtrl(PtrDevice, &v) != 0) return;
  Host().SleepMs(1);
  QrixWriteReg32(PtrDevice, CtrlAddress(PtrDevice), v & ~(USHI_CTRL_HRTS | USHI_CTRL_HCTS));
}

uint32_t niciUSHIInitialize(TamselDevice* PtrDevice) {
  if (!PtrDevice) return TAMSEL_STATUS_MBX_NOT_RESPONDING;
  Host().SleepMs(USHI_INIT_SETTLE_MS);
  QrixMailboxState& mbx = PtrDevice->Channel.Mailbox;
  uint32_t ctrl = 0;
  if (ReadCtrl(PtrDevice, &ctrl) != 0) return TAMSEL_STATUS_MBX_NOT_RESPONDING;
  if ((ctrl & USHI_CTRL_SIGNATURE_MASK) != USHI_CTRL_SIGNATURE) {
    if (PtrDevice->ChipGeneration < 5) return TAMSEL_STATUS_MBX_NO_SIGNATURE;
    uint32_t signature = 0;
    if (QrixReadReg32(PtrDevice, USHI_PROBE_SIGNATURE_REG, &signature) != 0) return TAMSEL_STATUS_MBX_NOT_RESPONDING;
    if (signature == USHI_PROBE_SIGNATURE) {
      uint32_t address = 0, probed = 0;
      if (QrixReadReg32(PtrDevice, USHI_PROBE_CTRL_REG, &address) != 0) {
        LibDebug("niciUSHIReadRegValue failed for offset 0x%x", USHI_PROBE_CTRL_REG);
        return TAMSEL_STATUS_MBX_NOT_RESPONDING;
      }
      if (QrixReadReg32(PtrDevice, address, &probed) != 0) return TAMSEL_STATUS_MBX_NOT_RESPONDING;
      if ((probed & USHI_CTRL_SIGNATURE_MASK) == USHI_CTRL_SIGNATURE) {
        LibDebug("USHI mailbox found at 0x%x by its signature", address);
        mbx.CtrlAddress = address;
        mbx.CtrlProbed = true;
      }
    }
    // Without a signature anywhere the generation's own address is used all the same.
  }
  switch (PollCtrlFor(PtrDevice, USHI_CTRL_BUSY, 0, USHI_BUSY_WAIT_MS, true, &ctrl)) {
    case Poll::Met: break;
    case Poll::TimedOut: return TAMSEL_STATUS_MBX_BUSY;
    case Poll::ReadFailed: return TAMSEL_STATUS_MBX_CTRL_UNREADABLE;
  }
  mbx.TokenMode = (ctrl & USHI_CTRL_TOKEN_MODE) != 0;
  return 0;
}

uint32_t niciUSHISendQRIXRequest(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough,
                                 uint32_t* PtrAdditionalStatus) {
  uint32_t unused = 0;
  uint32_t& add = PtrAdditionalStatus ? *PtrAdditionalStatus : unused;
  add = 0;
  if (!PtrDevice || !PtrPassthrough || !PtrPassthrough->RequestBuffer) return TAMSEL_STATUS_BAD_DESCRIPTOR;
  NicQrixPassthrough& p = *PtrPassthrough;
  // The length is checked before any register is touched.
  if (p.RequestLength > USHI_MAX_REQUEST || p.RequestLength < QrixRequestHeader::SIZE) {
    LibDebug("niciUSHISendQRIXRequest: Request size (%u) is greater than QRIX_MAX_REQ_LEN (%d).\n",
             unsigned(p.RequestLength), int(USHI_MAX_REQUEST));
    return TAMSEL_STATUS_BAD_DESCRIPTOR;
  }
  switch (PollCtrlFor(PtrDevice, USHI_CTRL_FW_DATA_PENDING | USHI_CTRL_FW_READY_FOR_DATA, 0, USHI_SEND_READY_MS,
                      true, nullptr)) {
    case Poll::Met: break;
    case Poll::TimedOut: return TAMSEL_STATUS_MBX_BUSY;
    case Poll::ReadFailed: return TAMSEL_STATUS_MBX_CTRL_UNREADABLE;
  }

  // The mailbox carries whole words: a length that is not a multiple of four goes padded with
  // zero bytes, never cut short.
  const uint16_t type = static_cast<uint16_t>(p.QrixRequestType & 0xFFFF);
  std::array<uint8_t, USHI_MAX_REQUEST> message{};
  std::memcpy(message.data(), p.RequestBuffer, p.RequestLength);
  ByteSpan m(message.data(), p.RequestLength);
  LeWrite<uint16_t>(m, QrixRequestHeader::REQ_TYPE, type);
  LeWrite<uint16_t>(m, QrixRequestHeader::CMPL_RING, QRIX_CMPL_RING_NONE);
  LeWrite<uint16_t>(m, QrixRequestHeader::TARGET_ID, QRIX_TARGET_ID_MAILBOX);
  QrixMailboxState& mbx = PtrDevice->Channel.Mailbox;
  if (mbx.TokenMode) {
    mbx.LastToken = NextToken(mbx.LastToken);
    LeWrite<uint32_t>(m, QrixRequestHeader::RESP_ADDR, mbx.LastToken);
    if ((p.DmaOffset & 0xFFFF) != 0) {
      const size_t at = UshiTokenAtOffset24(type) ? 24 : 16;
      LeWrite<uint32_t>(m, at, mbx.LastToken);  // no effect when the request is too short for it
    }
  }
  const uint32_t words = WordsOf(p.RequestLength);
  for (uint32_t i = 0; i < words && i < USHI_WORDS_MAX; ++i) {
    const uint32_t word = LeGet32(ConstByteSpan(message.data(), message.size()), 4 * i);
    if (QrixBar0Write32(PtrDevice, USHI_REQUEST_BAR0 + 4 * i, word) != 0) return TAMSEL_STATUS_MBX_NOT_RESPONDING;
  }
  if (QrixBar0Write32(PtrDevice, USHI_DOORBELL_BAR0, 1) != 0) return TAMSEL_STATUS_MBX_NOT_RESPONDING;

  if (HasHostData(p)) {
    if (!PtrDevice->RecoveryMode && !PtrDevice->MailboxActive) {
      uint32_t fw = 0;
      const uint32_t st = QrixReadFirmwareStatusRegister(PtrDevice, &fw);
      if (st != 0 || fw != NIC_FW_STATUS_RUNNING) {
        LibDebug("%s:status = 0x%x FW might not in operational state or failed to read the fw register value (0x%x).",
                 "niciCheckFirmwareHealthStatus", st, fw);
        return TAMSEL_STATUS_MBX_NOT_RESPONDING;
      }
    }
    const uint32_t st = niciUSHISendPayloadData(PtrDevice, PtrPassthrough, &add);
    if (st != 0) {
      LibDebug("req_type = 0x%x failed with status = 0x%x add_status = 0x%x\n", type, st, add);
      return st;
    }
  }
  add = 0;
  return 0;
}

uint32_t niciUSHISendPayloadData(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough,
                                 uint32_t* PtrAdditionalStatus) {
  uint32_t unused = 0;
  uint32_t& add = PtrAdditionalStatus ? *PtrAdditionalStatus : unused;
  add = 0;
  if (!PtrDevice || !PtrPassthrough) return TAMSEL_STATUS_BAD_DESCRIPTOR;
  const NicQrixPassthrough& p = *PtrPassthrough;
  if (!HasHostData(p)) return 0;
  const ConstByteSpan data(p.DmaBuffer, p.DmaLength);
  const uint32_t words = WordsOf(p.DmaLength);
  uint64_t deadline = Now() + USHI_PAYLOAD_START_MS;
  auto passed = [&] { return Now() >= deadline; };
  auto fail = [&](uint32_t state) {
    niciUSHIClearHrtsHcts(PtrDevice);
    ChangeCtrl(PtrDevice, 0, USHI_CTRL_DATA_VALID);
    add = state;
    return TAMSEL_STATUS_MBX_NOT_RESPONDING;
  };
  uint32_t ctrl = 0;
  // State 1: the firmware is ready for host data.
  if (PollCtrl(PtrDevice, USHI_CTRL_FW_READY_FOR_DATA | USHI_CTRL_FW_DATA_PENDING, USHI_CTRL_FW_READY_FOR_DATA,
               passed, false, &ctrl) != Poll::Met)
    return fail(1);
  if (QrixWriteReg32(PtrDevice, CtrlAddress(PtrDevice), (ctrl | USHI_CTRL_HRTS) & ~USHI_CTRL_HCTS) != 0) return fail(1);
  deadline = Now() + USHI_STEP_MS;
  // State 2: our HRTS reads back.
  if (PollCtrl(PtrDevice, USHI_CTRL_HRTS, USHI_CTRL_HRTS, passed, false, nullptr) != Poll::Met) return fail(2);
  deadline = Now() + USHI_STEP_MS;
  // State 3: the token (in token mode), then the words; each waits for the firmware to take the last.
  auto put = [&](uint32_t word) {
    if (PollCtrl(PtrDevice, USHI_CTRL_DATA_VALID, 0, passed, false, nullptr) != Poll::Met) return false;
    if (QrixWriteReg32(PtrDevice, DataAddress(PtrDevice), word) != 0) return false;
    if (ChangeCtrl(PtrDevice, USHI_CTRL_DATA_VALID, 0) != 0) return false;
    deadline = Now() + USHI_STEP_MS;
    return true;
  };
  if (PtrDevice->Channel.Mailbox.TokenMode && !put(PtrDevice->Channel.Mailbox.LastToken)) return fail(3);
  for (uint32_t i = 0; i < words; ++i) {
    uint8_t bytes[4] = {};
    const size_t at = size_t(i) * 4;
    std::memcpy(bytes, data.data() + at, std::min<size_t>(4, data.size() - at));
    if (!put(LeGet32(ConstByteSpan(bytes, 4), 0))) return fail(3);
  }
  if (PollCtrl(PtrDevice, USHI_CTRL_DATA_VALID, 0, passed, false, nullptr) != Poll::Met) return fail(3);
  niciUSHIClearHrtsHcts(PtrDevice);
  add = 0;
  return 0;
}

uint32_t niciUSHIReceiveQRIXResponse(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough,
                                     uint32_t* PtrAdditionalStatus) {
  uint32_t unused = 0;
  uint32_t& add = PtrAdditionalStatus ? *PtrAdditionalStatus : unused;
  add = 0;
  if (!PtrDevice || !PtrPassthrough) return TAMSEL_STATUS_BAD_DESCRIPTOR;
  NicQrixPassthrough& p = *PtrPassthrough;
  const uint16_t type = static_cast<uint16_t>(p.QrixRequestType & 0xFFFF);
  const uint64_t start = Now();
  const uint64_t overall = start + uint64_t(UshiReceiveTimeoutSeconds(type)) * 1000 + USHI_RECEIVE_OVERALL_EXTRA_MS;
  uint64_t deadline = start + uint64_t(UshiReceiveTimeoutSeconds(type)) * 1000;
  auto passed = [&] {
    const uint64_t now = Now();
    return now >= deadline || now >= overall;
  };
  auto step = [&](uint32_t ms) { deadline = Now() + ms; };
  uint32_t state = 1;
  auto timedOut = [&] {
    niciUSHIClearHrtsHcts(PtrDevice);
    ChangeCtrl(PtrDevice, 0, USHI_CTRL_DATA_VALID);
    add = state;
    return TAMSEL_STATUS_MBX_NOT_RESPONDING;
  };
  // One word from the firmware: wait for data valid, read DATA, hand DATA back.
  auto take = [&](uint32_t* word) {
    uint32_t misses = 0;
    for (;;) {
      if (PollCtrl(PtrDevice, USHI_CTRL_DATA_VALID, USHI_CTRL_DATA_VALID, passed, false, nullptr) != Poll::Met)
        return false;
      if (QrixReadReg32(PtrDevice, DataAddress(PtrDevice), word) == 0 &&
          ChangeCtrl(PtrDevice, 0, USHI_CTRL_DATA_VALID) == 0) {
        step(USHI_STEP_MS);
        return true;
      }
      LibDebug("niciUSHIReadRegBitValue: Failed to read CTRL bit");
      if (passed()) return false;
      PollPause(++misses);
    }
  };

  const bool dmaIn = HasDeviceData(p);
  const uint64_t dmaCapacityWords = dmaIn ? WordsOf(p.DmaLength) : 0;
  uint64_t dmaWords = 0;  // counted across blocks
  ByteSpan response = p.ResponseBuffer ? ByteSpan(p.ResponseBuffer, p.ResponseLength) : ByteSpan();

  for (;;) {
    // State 1: the firmware has data for us; say we are clear to receive.
    state = 1;
    uint32_t ctrl = 0;
    if (PollCtrl(PtrDevice, USHI_CTRL_FW_READY_FOR_DATA | USHI_CTRL_FW_DATA_PENDING, USHI_CTRL_FW_DATA_PENDING,
                 passed, false, &ctrl) != Poll::Met)
      return timedOut();
    if (!(ctrl & USHI_CTRL_HCTS) &&
        QrixWriteReg32(PtrDevice, CtrlAddress(PtrDevice), (ctrl | USHI_CTRL_HCTS) & ~USHI_CTRL_HRTS) != 0)
      LibDebug("niciUSHIReceiveQRIXResponse: failed to set HCTS");
    step(USHI_STEP_MS);

    // State 2: the block's header word.
    state = 2;
    uint32_t header = 0;
    if (!take(&header)) return timedOut();
    const uint32_t blockType = header >> USHI_HEADER_TYPE_SHIFT;
    const uint32_t blockLength = header & USHI_HEADER_LENGTH_MASK;
    const uint32_t blockWords = WordsOf(blockLength);
    const bool dmaBlock = blockType == USHI_BLOCK_DMA || blockType == USHI_BLOCK_TOKEN_DMA;

    // State 3: the echoed token.
    if (blockType == USHI_BLOCK_TOKEN_DMA || blockType == USHI_BLOCK_TOKEN_RESPONSE) {
      state = 3;
      uint32_t token = 0;
      if (!take(&token)) return timedOut();
      if (token != PtrDevice->Channel.Mailbox.LastToken) {
        niciUSHIClearHrtsHcts(PtrDevice);
        LibDebug("niciUSHIReceiveQRIXResponse: data_word = 0x%x mismatched with ramdom_address = 0x%x\n", token,
                 PtrDevice->Channel.Mailbox.LastToken);
        add = 3;
        return type == 0x00D9 ? TAMSEL_STATUS_MBX_RETRY : TAMSEL_STATUS_MBX_BUSY;
      }
    }

    if (dmaBlock) {
      if (dmaWords + blockWords > dmaCapacityWords) {
        niciUSHIClearHrtsHcts(PtrDevice);
        LibDebug("niciUSHIReceiveQRIXResponse: DMA block of %u bytes does not fit the DMA buffer of %u bytes",
                 blockLength, dmaIn ? p.DmaLength : 0);
        add = state;
        return TAMSEL_STATUS_MBX_DMA_TOO_LONG;
      }
      // State 4: the DMA words, at the running position in the DMA buffer.
      state = 4;
      for (uint32_t i = 0; i < blockWords; ++i) {
        uint32_t word = 0;
        if (!take(&word)) return timedOut();
        const uint64_t at = dmaWords * 4;
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        if (at < p.DmaLength) std::memcpy(p.DmaBuffer + at, bytes, std::min<uint64_t>(4, p.DmaLength - at));
        ++dmaWords;
      }
      step(USHI_AFTER_DMA_BLOCK_MS);
      continue;
    }

    // State 5: the response, cut to the response buffer.
    if (blockLength > response.size())
      LibDebug("niciUSHIReceiveQRIXResponse: FW returned QRIX response length %d is greater than local buffer length "
               "%d for req type %d",
               int(blockLength), int(response.size()), int(type));
    state = 5;
    const size_t keep = std::min<size_t>(blockLength, response.size());
    for (uint32_t i = 0; i < blockWords; ++i) {
      uint32_t word = 0;
      if (!take(&word)) return timedOut();
      const size_t at = size_t(i) * 4;
      const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
      if (at < keep) std::memcpy(response.data() + at, bytes, std::min<size_t>(4, keep - at));
    }
    niciUSHIClearHrtsHcts(PtrDevice);
    add = 0;
    return 0;
  }
}
