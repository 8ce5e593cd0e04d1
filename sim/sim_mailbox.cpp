// The adapter's register mailbox (see sim_mailbox.h).
#include "sim/sim_mailbox.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"

namespace sim {

namespace {

constexpr uint32_t CTRL_SIGNATURE = 0x37;  // '7'
constexpr uint32_t CTRL_DATA_VALID = 1u << 15;
constexpr uint32_t CTRL_FW_DATA_PENDING = 1u << 16;
constexpr uint32_t CTRL_FW_READY_FOR_DATA = 1u << 17;
constexpr uint32_t CTRL_BUSY = 1u << 18;
constexpr uint32_t CTRL_TOKEN_MODE = 1u << 19;
constexpr uint32_t CTRL_HRTS = 1u << 24;
constexpr uint32_t CTRL_HCTS = 1u << 25;
// Block types; in token mode each is 2 higher (the header is followed by the token).
constexpr uint32_t BLOCK_DMA = 0, BLOCK_RESPONSE = 1, BLOCK_TOKEN_OFFSET = 2;
constexpr uint32_t OVERSIZE_EXTRA = 4096;
constexpr uint16_t FW_RESET_REQUEST = 0x00C0;
// Where the request's DMA host address field is (token mode repeats the token there).
constexpr size_t HOST_ADDRESS_AT = 16;
constexpr size_t HOST_ADDRESS_AT_LATE = 24;  // requests 0x0204, 0x00BF, 0xFF30

bool HostAddressLate(uint16_t type) { return type == 0x0204 || type == 0x00BF || type == 0xFF30; }

}  // namespace

struct SimMailbox {
  enum class Phase { Idle, Offered, HostData, Answer, Stuck, Silent };
  Phase State = Phase::Idle;
  bool Started = false;
  uint64_t BusyReads = 0;
  uint32_t HostBits = 0;  // HRTS and HCTS as the host last wrote them
  bool Valid = false;     // CTRL bit 15
  uint32_t Data = 0;
  std::array<uint32_t, SIM_USHI_REQUEST_WORDS> Request{};
  uint32_t RequestWords = 0;  // words written since the last doorbell
  std::vector<uint8_t> Pending;  // the request the last doorbell rang for
  bool OfferSeen = false;     // the host has read CTRL once since the doorbell
  bool TokenTaken = false;    // host data: the token word came
  std::vector<uint8_t> HostData;
  std::deque<uint32_t> Out;   // words still to hand to the host
  size_t Function = 0;
};

void SimMailboxDelete(SimMailbox* m) { delete m; }

SimMailbox& SimHost::Mailbox(const SimAdapter& a) {
  auto it = mailboxes_.find(a.Name);
  if (it == mailboxes_.end())
    it = mailboxes_.emplace(a.Name, std::unique_ptr<SimMailbox, void (*)(SimMailbox*)>(new SimMailbox, SimMailboxDelete))
             .first;
  return *it->second;
}

namespace {

const SimTable* Settings(const SimAdapter& a) {
  auto it = a.Tables.find(MAILBOX_TABLE);
  return it == a.Tables.end() ? nullptr : &it->second;
}
uint64_t Setting(const SimAdapter& a, const char* column, uint64_t fallback = 0) {
  const SimTable* t = Settings(a);
  return t ? t->Get(0, column, fallback) : fallback;
}

uint32_t DefaultCtrl(const SimAdapter& a) { return a.Generation >= 5 ? SIM_USHI_CTRL_GEN5 : SIM_USHI_CTRL_LEGACY; }
uint32_t CtrlAddress(const SimAdapter& a) { return uint32_t(Setting(a, "ctrl", DefaultCtrl(a))); }
bool Present(const SimAdapter& a) { return Setting(a, "absent") == 0; }
bool TokenMode(const SimAdapter& a) { return Setting(a, "token") != 0; }

void Start(SimMailbox& m, const SimAdapter& a) {
  if (m.Started) return;
  m.Started = true;
  m.BusyReads = Setting(a, "busy_reads");
}

// Hands the next word to the host when it is clear to receive and has taken the last one.
void Feed(SimMailbox& m) {
  if (m.State != SimMailbox::Phase::Answer || !(m.HostBits & CTRL_HCTS) || m.Valid || m.Out.empty()) return;
  m.Data = m.Out.front();
  m.Out.pop_front();
  m.Valid = true;
}

void PushBytes(std::deque<uint32_t>& out, std::span<const uint8_t> bytes, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    uint32_t w = 0;
    for (uint32_t k = 0; k < 4; ++k)
      if (size_t(i) * 4 + k < bytes.size()) w |= uint32_t(bytes[size_t(i) * 4 + k]) << (8 * k);
    out.push_back(w);
  }
}

// One block: header, the token in token mode, the words. `announce` may differ from the data's
// length (oversize), `words` may be fewer than the length needs (short block).
void PushBlock(std::deque<uint32_t>& out, uint32_t type, bool tokenMode, uint32_t token, std::span<const uint8_t> bytes,
               uint32_t announce, uint32_t words) {
  out.push_back((announce & 0xFFFFFF) | ((tokenMode ? type + BLOCK_TOKEN_OFFSET : type) << 24));
  if (tokenMode) out.push_back(token);
  PushBytes(out, bytes, words);
}

uint32_t WordsOf(size_t bytes) { return uint32_t((bytes + 3) / 4); }

// The doorbell's request, run by the firmware, with whatever host data came.
void Answer(SimHost& host, SimAdapter& a, SimMailbox& m) {
  m.Out.clear();
  std::vector<uint8_t> request = std::move(m.Pending);
  m.Pending.clear();
  const uint16_t type = Get16(request, FwRequestHeader::REQ_TYPE);
  const uint32_t token = Get32(request, FwRequestHeader::RESP_ADDR);  // its low half
  const uint64_t address = Get64(request, HostAddressLate(type) ? HOST_ADDRESS_AT_LATE : HOST_ADDRESS_AT);
  std::vector<std::span<const uint8_t>> logged;
  if (!m.HostData.empty()) logged.push_back(m.HostData);
  host.LogRequest(a, m.Function, "USHI", request, logged);
  if (!SimFirmwareRunning(a) || request.size() < FW_HEADER_SIZE) {
    m.State = SimMailbox::Phase::Silent;
    return;
  }

  std::vector<FwDmaBuffer> dma(2);
  dma[0].Address = address;
  dma[0].Direction = 0;
  dma[0].Data = m.HostData;
  dma[1].Address = address;
  dma[1].Direction = 1;
  dma[1].Grows = true;
  FwExchange ex;
  ex.Host = &host;
  ex.Adapter = &a;
  ex.FunctionIndex = m.Function;
  ex.Request = std::move(request);
  ex.Dma = &dma;
  FwRun(ex);
  if (type == FW_RESET_REQUEST) m.BusyReads = Setting(a, "busy_reads");

  const FaultAction fault = ex.TransportFault ? ex.TransportFault->Action : FaultAction::FirmwareError;
  if (fault == FaultAction::MailboxStuck) {
    m.State = SimMailbox::Phase::Stuck;
    return;
  }
  if (fault == FaultAction::MailboxTimeout) {
    m.State = SimMailbox::Phase::Silent;
    return;
  }
  const bool tokenMode = TokenMode(a);
  const uint32_t echo = fault == FaultAction::MailboxWrongToken ? token ^ 0x5A5A5A5Au : token;
  bool oversize = fault == FaultAction::MailboxOversize;
  bool shortBlock = fault == FaultAction::MailboxShortBlock;
  const std::vector<uint8_t>& data = dma[1].Data;
  for (size_t at = 0; at < data.size(); at += SIM_USHI_DMA_BLOCK) {
    const std::span<const uint8_t> block =
        std::span<const uint8_t>(data).subspan(at, std::min<size_t>(SIM_USHI_DMA_BLOCK, data.size() - at));
    const uint32_t announce = uint32_t(block.size()) + (oversize ? OVERSIZE_EXTRA : 0);
    const uint32_t words = shortBlock ? WordsOf(announce) / 2 : WordsOf(announce);
    PushBlock(m.Out, BLOCK_DMA, tokenMode, echo, block, announce, words);
    if (shortBlock) {
      m.State = SimMailbox::Phase::Answer;
      return;
    }
    oversize = false;
  }
  const uint32_t announce = uint32_t(ex.Response.size()) + (oversize ? OVERSIZE_EXTRA : 0);
  const uint32_t words = shortBlock ? WordsOf(announce) / 2 : WordsOf(announce);
  PushBlock(m.Out, BLOCK_RESPONSE, tokenMode, echo, ex.Response, announce, words);
  m.State = SimMailbox::Phase::Answer;
}

uint32_t CtrlValue(SimHost& host, SimAdapter& a, SimMailbox& m) {
  uint32_t v = CTRL_SIGNATURE | m.HostBits | (m.Valid ? CTRL_DATA_VALID : 0) | (TokenMode(a) ? CTRL_TOKEN_MODE : 0);
  if (m.BusyReads > 0) {
    --m.BusyReads;
    v |= CTRL_BUSY;
  }
  switch (m.State) {
    case SimMailbox::Phase::Offered:
      // The firmware offers to take host data once; a host that does not take the offer on its
      // next look at CTRL has none, and the request runs.
      if (!m.OfferSeen) {
        m.OfferSeen = true;
        v |= CTRL_FW_READY_FOR_DATA;
        break;
      }
      Answer(host, a, m);
      return CtrlValue(host, a, m);
    case SimMailbox::Phase::HostData:
    case SimMailbox::Phase::Stuck: v |= CTRL_FW_READY_FOR_DATA; break;
    case SimMailbox::Phase::Answer:
      if (!m.Out.empty() || m.Valid) v |= CTRL_FW_DATA_PENDING;
      break;
    default: break;
  }
  return v;
}

void CtrlWrite(SimHost& host, SimAdapter& a, SimMailbox& m, uint32_t value) {
  const uint32_t before = m.HostBits;
  m.HostBits = value & (CTRL_HRTS | CTRL_HCTS);
  const bool valid = (value & CTRL_DATA_VALID) != 0;
  switch (m.State) {
    case SimMailbox::Phase::Offered:
      if (m.HostBits & CTRL_HRTS) m.State = SimMailbox::Phase::HostData;
      break;
    case SimMailbox::Phase::HostData:
      if (valid) {
        // The host put a word into DATA: the token first in token mode, then the data.
        if (TokenMode(a) && !m.TokenTaken) {
          m.TokenTaken = true;
        } else if (m.HostData.size() + 4 <= FW_DMA_GROW_MAX) {
          for (int k = 0; k < 4; ++k) m.HostData.push_back(uint8_t(m.Data >> (8 * k)));
        }
      } else if ((before & CTRL_HRTS) && !(m.HostBits & CTRL_HRTS)) {
        Answer(host, a, m);
      }
      m.Valid = false;
      break;
    case SimMailbox::Phase::Answer:
      if (m.Valid && !valid) m.Valid = false;  // the host took the word
      if (!(m.HostBits & CTRL_HCTS) && (before & CTRL_HCTS)) {
        // The host ends the exchange (done, or given up).
        m.State = SimMailbox::Phase::Idle;
        m.Out.clear();
        m.Valid = false;
      }
      break;
    case SimMailbox::Phase::Stuck:
    case SimMailbox::Phase::Silent:
      // The host's clean-up after its time-out.
      m.State = SimMailbox::Phase::Idle;
      m.Valid = false;
      break;
    default:
      m.Valid = false;
      break;
  }
  Feed(m);
}

}  // namespace

bool SimMailboxRead(SimHost& host, SimAdapter& a, size_t function, bool bar0, uint32_t offset, uint32_t* value) {
  if (bar0 || !Present(a)) return false;
  const uint32_t ctrl = CtrlAddress(a);
  if (a.Generation >= 5 && ctrl != DefaultCtrl(a)) {
    if (offset == SIM_USHI_PROBE_SIGNATURE_REG) return *value = SIM_USHI_SIGNATURE, true;
    if (offset == SIM_USHI_PROBE_CTRL_REG) return *value = ctrl, true;
  }
  if (offset != ctrl && offset != ctrl + 4) return false;
  SimMailbox& m = host.Mailbox(a);
  Start(m, a);
  m.Function = m.State == SimMailbox::Phase::Idle ? function : m.Function;
  *value = offset == ctrl ? CtrlValue(host, a, m) : m.Data;
  return true;
}

bool SimMailboxWrite(SimHost& host, SimAdapter& a, size_t function, bool bar0, uint32_t offset, uint32_t value) {
  if (!Present(a)) return false;
  SimMailbox& m = host.Mailbox(a);
  Start(m, a);
  if (bar0) {
    if (offset >= SIM_USHI_REQUEST_BAR0 && offset < SIM_USHI_REQUEST_BAR0 + 4 * SIM_USHI_REQUEST_WORDS &&
        offset % 4 == 0) {
      const uint32_t i = (offset - SIM_USHI_REQUEST_BAR0) / 4;
      m.Request[i] = value;
      m.RequestWords = std::max(m.RequestWords, i + 1);
      return true;
    }
    if (offset == SIM_USHI_DOORBELL_BAR0) {
      if (value == 1) {
        m.State = SimMailbox::Phase::Offered;
        m.Function = function;
        m.OfferSeen = false;
        m.TokenTaken = false;
        m.HostData.clear();
        m.Out.clear();
        m.Valid = false;
        // The request is the words written since the last doorbell.
        m.Pending.assign(size_t(m.RequestWords) * 4, 0);
        for (uint32_t i = 0; i < m.RequestWords; ++i) Put32(m.Pending, size_t(i) * 4, m.Request[i]);
        m.RequestWords = 0;
      }
      return true;
    }
    return false;
  }
  const uint32_t ctrl = CtrlAddress(a);
  if (offset == ctrl) {
    CtrlWrite(host, a, m, value);
    return true;
  }
  if (offset == ctrl + 4) {
    m.Data = value;
    return true;
  }
  return false;
}

}  // namespace sim
