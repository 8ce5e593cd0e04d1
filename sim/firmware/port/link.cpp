// Port link requests: the PHY state query and configuration, the MAC query, media auto detect,
// the port module event log, the sideband pins query, VDM, TX FIR, FEC data recording and the
// SerDes DSC dump. The state is the port table's link columns (sim/sim_link.h).
#include <algorithm>
#include <array>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_link.h"
#include "sim/sim_modules.h"
#include "sim/firmware/module/module_messages.h"
#include "sim/firmware/port/port_messages.h"

namespace sim {
namespace {

constexpr uint32_t CAPS_MAD = 1u << 6;
constexpr uint32_t CAPS_PM_EVENT_LOG = 1u << 7;
constexpr uint32_t CAPS_LANE_FEC_ERRORS = 1u << 9;
constexpr uint32_t CAPS_VDM = 1u << 10;
constexpr uint8_t OPTION_SPEEDS2 = 0x04;
constexpr uint8_t OPTION_LINK_TRAINING = 0x08;
constexpr uint8_t OPTION_PRECODING = 0x10;
constexpr uint8_t OPTION_FEC_DISABLED = 0x20;
constexpr uint8_t FEC_NONE = 15;

// The forced speed codes the firmware knows, by the mask form they belong to: the capability
// bit the port (and the partner) must have, and the lanes the link then runs on.
enum class Form { Legacy, Pam4, Speeds2 };
struct ForcedSpeed {
  Form MaskForm;
  uint16_t Code;
  uint16_t Bit;
  uint8_t Lanes;
  uint8_t Signal;  // 0 NRZ, 1 PAM4-56, 2 PAM4-112
};
constexpr ForcedSpeed kForcedSpeeds[] = {
    {Form::Speeds2, 10, 0x0001, 1, 0},   {Form::Speeds2, 100, 0x0002, 1, 0},  {Form::Speeds2, 250, 0x0004, 1, 0},
    {Form::Speeds2, 400, 0x0008, 4, 0},  {Form::Speeds2, 501, 0x0040, 1, 1},  {Form::Speeds2, 500, 0x0010, 2, 0},
    {Form::Speeds2, 1002, 0x0400, 1, 2}, {Form::Speeds2, 1001, 0x0080, 2, 1}, {Form::Speeds2, 1000, 0x0020, 4, 0},
    {Form::Speeds2, 2002, 0x0800, 2, 2}, {Form::Speeds2, 2001, 0x0100, 4, 1}, {Form::Speeds2, 4002, 0x1000, 4, 2},
    {Form::Speeds2, 4001, 0x0200, 8, 1}, {Form::Speeds2, 8002, 0x2000, 8, 2}, {Form::Legacy, 10, 0x0008, 1, 0},
    {Form::Legacy, 100, 0x0040, 1, 0},   {Form::Legacy, 250, 0x0100, 1, 0},   {Form::Legacy, 400, 0x0200, 4, 0},
    {Form::Legacy, 500, 0x0400, 2, 0},   {Form::Legacy, 1000, 0x0800, 4, 0},  {Form::Pam4, 500, 0x0001, 1, 1},
    {Form::Pam4, 1000, 0x0002, 2, 1},    {Form::Pam4, 2000, 0x0004, 4, 1},
};

// FEC on/off flag pairs of the configuration and the "enabled" bit of the FEC configuration
// each drives (its "supported" bit is the one below it).
struct FecFlags {
  uint32_t On, Off;
  uint16_t EnabledBit;
};
constexpr FecFlags kFecFlags[] = {
    {0x100, 0x200, 1u << 2},       {0x400, 0x800, 1u << 4},         {0x1000, 0x2000, 1u << 6},
    {0x8000, 0x10000, 1u << 8},    {0x20000, 0x40000, 1u << 10},    {0x80000, 0x100000, 1u << 12},
    {0x200000, 0x400000, 1u << 14},
};

bool PortOf(FwExchange& ex, uint16_t requested, size_t& port) {
  port = requested == 0xFFFF ? ex.Function().Port : requested;
  if (port >= ex.Adapter->PortCount()) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    return false;
  }
  return true;
}

SimTable& Ports(FwExchange& ex) { return ex.Adapter->Ports(); }

bool HasCaps(FwExchange& ex, size_t port, uint32_t bit) {
  if (Ports(ex).Get(port, PORT_PHY_CAPS) & bit) return true;
  ex.Fail(FW_ERR_UNSUPPORTED);
  return false;
}

// The forced speed the port is set to, or nullptr when it autonegotiates.
const ForcedSpeed* Forced(const SimTable& t, size_t port) {
  if (t.Get(port, PORT_AUTO_MODE) != 0) return nullptr;
  struct {
    Form MaskForm;
    const char* Column;
  } const forms[] = {{Form::Speeds2, PORT_FORCE_SPEEDS2}, {Form::Pam4, PORT_FORCE_PAM4_SPEED},
                     {Form::Legacy, PORT_FORCE_SPEED}};
  for (const auto& f : forms) {
    uint64_t code = t.Get(port, f.Column);
    for (const ForcedSpeed& s : kForcedSpeeds)
      if (code != 0 && s.MaskForm == f.MaskForm && s.Code == code) return &s;
  }
  return nullptr;
}

const char* PortMaskColumn(Form f) {
  return f == Form::Speeds2 ? PORT_SUPPORTED_SPEEDS_2 : f == Form::Pam4 ? PORT_PAM4_SPEEDS : PORT_SUPPORTED_SPEEDS;
}
const char* PartnerMaskColumn(Form f) {
  return f == Form::Speeds2 ? PORT_PARTNER_SPEEDS2 : f == Form::Pam4 ? PORT_PARTNER_PAM4_SPEEDS : PORT_PARTNER_SPEEDS;
}

// The link byte: the port's own state, then whether the partner can run the forced speed.
uint8_t LinkNow(const SimTable& t, const SimAdapter& a, size_t port) {
  uint8_t link = SimLinkReport(a, port);
  const ForcedSpeed* f = Forced(t, port);
  if (link == 2 && f != nullptr) {
    uint64_t partner = t.Get(port, PartnerMaskColumn(f->MaskForm), t.Get(port, PortMaskColumn(f->MaskForm)));
    if (!(partner & f->Bit)) return 1;
  }
  return link;
}

uint8_t ActiveFec(const SimTable& t, size_t port) {
  if (t.Get(port, PORT_OPTION_FLAGS) & OPTION_FEC_DISABLED) return FEC_NONE;
  const uint64_t cfg = t.Get(port, PORT_FEC_CFG);
  for (uint8_t kind = 1; kind <= 6; ++kind)
    if (cfg & (1u << (2 + 2 * kind))) return kind;
  return FEC_NONE;
}

// QRIX_PORT_PHY_QCFG. A port whose link toggles has gone down and come back up again since the
// last query: it reads up, one more link down event is counted and logged.
void PortPhyQcfg(FwExchange& ex) {
  namespace R = FwPortPhyQcfgResponse;
  size_t port;
  if (!PortOf(ex, Get16(ex.Request, FwPortPhyQcfgRequest::PORT_ID), port)) return;
  SimAdapter& a = *ex.Adapter;
  SimTable& t = a.Ports();
  if (t.Get(port, PORT_LINK_FLAPPING) != 0 && SimLinkReport(a, port) == 2) {
    t.Set(port, PORT_LINK_DOWN_EVENTS, t.Get(port, PORT_LINK_DOWN_EVENTS) + 1);
    SimLinkLogEvent(a, port, "link down (remote fault)");
    SimLinkLogEvent(a, port, "link up");
    ex.Host->MarkAdapter(a);
  }
  static const FwColumn kColumns[] = {
      {PORT_PAUSE, R::PAUSE, 1},
      {PORT_SUPPORTED_SPEEDS, R::SUPPORTED_SPEEDS, 2},
      {PORT_FORCE_SPEED, R::FORCE_LINK_SPEED, 2},
      {PORT_AUTO_MODE, R::AUTO_MODE, 1},
      {PORT_AUTO_PAUSE, R::AUTO_PAUSE, 1},
      {PORT_PHY_LOOPBACK, R::PHY_LOOPBACK, 1},
      {PORT_MODULE_STATUS, R::MODULE_STATUS, 1},
      {PORT_PREEMPHASIS, R::PREEMPHASIS, 4},
      {PORT_MEDIA, R::MEDIA_TYPE, 1},
      {PORT_XCVR_PKG_TYPE, R::XCVR_PKG_TYPE, 1},
      {PORT_FEC_CFG, R::FEC_CFG, 2},
      {PORT_OPTION_FLAGS, R::OPTION_FLAGS, 1},
      {PORT_PAM4_SPEEDS, R::PAM4_SPEEDS, 1},
      {PORT_SUPPORTED_SPEEDS_2, R::SUPPORTED_SPEEDS_2, 2},
      {PORT_FORCE_SPEEDS2, R::FORCE_LINK_SPEEDS2, 2},
  };
  FwRespondFromRow(ex, t, port, R::LENGTH, kColumns);
  auto r = std::span<uint8_t>(ex.Response);
  const uint8_t link = LinkNow(t, a, port);
  Put8(r, R::LINK_STATE, link);
  if (link == 0) Put8(r, R::LINK_DOWN_REASON, t.Get(port, PORT_LINK_DOWN_REASON));
  if (link != 2) return;
  const ForcedSpeed* f = Forced(t, port);
  const uint64_t signal = f ? f->Signal : t.Get(port, PORT_SIGNAL_MODE);
  Put8(r, R::SIGNAL_FEC, (signal & 0x0F) | uint64_t(ActiveFec(t, port)) << 4);
  Put16(r, R::LINK_SPEED, f ? f->Code / 10 * 10 : t.Get(port, PORT_LINK_SPEED));
  const uint64_t lanes = f ? f->Lanes : t.Get(port, PORT_AN_LANES);
  Put8(r, R::ACTIVE_LANES, lanes);
  if ((t.Get(port, PORT_PHY_CAPS) & CAPS_LANE_FEC_ERRORS) && ActiveFec(t, port) != FEC_NONE) {
    Put8(r, R::FEC_LANES, lanes);
    for (uint64_t i = 0; i < lanes && i < 8; ++i)
      Put32(r, R::FEC_SYMBOL_ERRORS + 4 * i, t.Get(port, PORT_FEC_LANE_ERRORS) * (i + 1));
  }
}

// The port PHY configuration: the flags act in this order: forced speed or autonegotiation,
// FEC, link training, precoding, then the port held down or let up. A forced speed the port
// does not support is refused and changes nothing.
void PortPhyCfg(FwExchange& ex) {
  namespace Q = FwPortPhyCfgRequest;
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, Q::PORT_ID)), port)) return;
  SimAdapter& a = *ex.Adapter;
  SimTable& t = a.Ports();
  const uint32_t flags = uint32_t(Get(ex.Request, Q::FLAGS));
  const uint32_t enables = uint32_t(Get(ex.Request, Q::ENABLES));
  const uint8_t before = LinkNow(t, a, port);
  if (flags & 0x4) {
    const Form form = enables & 0x2000 ? Form::Speeds2 : enables & 0x800 ? Form::Pam4 : Form::Legacy;
    const uint64_t code = Get(ex.Request, form == Form::Speeds2 ? Q::FORCE_LINK_SPEEDS2
                                          : form == Form::Pam4  ? Q::FORCE_PAM4_LINK_SPEED
                                                                : Q::FORCE_LINK_SPEED);
    const bool speeds2Port = (t.Get(port, PORT_OPTION_FLAGS) & OPTION_SPEEDS2) != 0;
    const ForcedSpeed* chosen = nullptr;
    for (const ForcedSpeed& s : kForcedSpeeds)
      if (s.MaskForm == form && s.Code == code) chosen = &s;
    if (!chosen || speeds2Port != (form == Form::Speeds2) || !(t.Get(port, PortMaskColumn(form)) & chosen->Bit))
      return ex.Fail(FW_ERR_INVALID_PARAMS);
    t.Set(port, PORT_AUTO_MODE, 0);
    t.Set(port, PORT_FORCE_SPEED, form == Form::Legacy ? code : 0);
    t.Set(port, PORT_FORCE_PAM4_SPEED, form == Form::Pam4 ? code : 0);
    t.Set(port, PORT_FORCE_SPEEDS2, form == Form::Speeds2 ? code : 0);
  } else if (flags & 0x8) {
    t.Set(port, PORT_AUTO_MODE, enables & 0x1 ? Get(ex.Request, Q::AUTO_MODE) : 4);
    t.Set(port, PORT_FORCE_SPEED, 0);
    t.Set(port, PORT_FORCE_PAM4_SPEED, 0);
    t.Set(port, PORT_FORCE_SPEEDS2, 0);
  }
  uint64_t fec = t.Get(port, PORT_FEC_CFG);
  for (const FecFlags& f : kFecFlags) {
    const bool supported = fec & (f.EnabledBit >> 1);
    if ((flags & f.On) && supported) fec |= f.EnabledBit;
    if (flags & f.Off) fec &= ~uint64_t(f.EnabledBit);
  }
  t.Set(port, PORT_FEC_CFG, fec);
  uint64_t options = t.Get(port, PORT_OPTION_FLAGS);
  if (flags & 0x800000) options |= OPTION_LINK_TRAINING;
  if (flags & 0x1000000) options &= ~uint64_t(OPTION_LINK_TRAINING);
  if (flags & 0x2000000) options |= OPTION_PRECODING;
  if (flags & 0x4000000) options &= ~uint64_t(OPTION_PRECODING);
  if (flags & 0x8000000)
    options |= OPTION_FEC_DISABLED;
  else if (flags & 0x1)
    options &= ~uint64_t(OPTION_FEC_DISABLED);
  t.Set(port, PORT_OPTION_FLAGS, options);
  if (flags & 0x4000)
    t.Set(port, PORT_ADMIN_DOWN, 1);
  else if (flags & 0x1)
    t.Set(port, PORT_ADMIN_DOWN, 0);
  const uint8_t after = LinkNow(t, a, port);
  if (before == 2 && after != 2) {
    t.Set(port, PORT_LINK_DOWN_EVENTS, t.Get(port, PORT_LINK_DOWN_EVENTS) + 1);
    SimLinkLogEvent(a, port, flags & 0x4000 ? "link down (administrative)" : "link down (no common speed)");
  } else if (before != 2 && after == 2) {
    SimLinkLogEvent(a, port, "link up");
  }
  ex.Host->MarkAdapter(a);
  ex.Respond(FW_HEADER_SIZE);
}

void PortMacQcfg(FwExchange& ex) {
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, FwPortMacQcfgRequest::PORT_ID)), port)) return;
  ex.Respond(FwPortMacQcfgResponse::LENGTH);
  Put(ex.Response, FwPortMacQcfgResponse::LOOPBACK, Ports(ex).Get(port, PORT_MAC_LOOPBACK));
}

void PortMadQcfg(FwExchange& ex) {
  namespace R = FwPortMadQcfgResponse;
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, FwPortMadQcfgRequest::PORT_ID)), port) || !HasCaps(ex, port, CAPS_MAD))
    return;
  static const FwColumn kColumns[] = {
      {PORT_MAD_ATTEMPTED, R::ATTEMPTED.Offset, R::ATTEMPTED.Width},
      {PORT_MAD_MODE, R::MODE.Offset, R::MODE.Width},
      {PORT_MAD_STATE, R::STATE.Offset, R::STATE.Width},
  };
  FwRespondFromRow(ex, Ports(ex), port, R::LENGTH, kColumns);
}

void PortPmEventLog(FwExchange& ex) {
  const size_t port = ex.Function().Port;
  if (!HasCaps(ex, port, CAPS_PM_EVENT_LOG)) return;
  const std::vector<uint8_t>& log = ex.Adapter->Bytes["link." + std::to_string(port) + ".pm_log"];
  const size_t room = size_t(Get(ex.Request, FwPortPmEventLogRequest::BUFFER_LENGTH));
  const size_t n = std::min({log.size(), room, size_t(0xFFFF)});
  if (n != 0 && !ex.DmaWrite(ex.HostAddress(), std::span<const uint8_t>(log.data(), n))) return;
  ex.Respond(FwPortPmEventLogResponse::LENGTH);
  Put(ex.Response, FwPortPmEventLogResponse::TEXT_LENGTH, n);
}

// The sideband pins as the query reports them: the configuration's bit 6 (low power) is bit 9
// here, bit 2 (transmitter disabled) is bit 4.
void SfpSidebandQcfg(FwExchange& ex) {
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, FwSfpSidebandQcfgRequest::PORT_ID)), port)) return;
  auto translate = [](uint64_t pins) { return (pins & 0x40 ? 1u << 9 : 0) | (pins & 0x4 ? 1u << 4 : 0); };
  ex.Respond(FwSfpSidebandQcfgResponse::LENGTH);
  Put(ex.Response, FwSfpSidebandQcfgResponse::SUPPORTED, translate(Ports(ex).Get(port, PORT_SIDEBAND_CAPS)));
  Put(ex.Response, FwSfpSidebandQcfgResponse::STATE, translate(Ports(ex).Get(port, PORT_SIDEBAND)));
}

// ---- VDM ----

// The observables of the simulated module: resource (0-7 lanes, 15 module), type, sample.
struct VdmObservable {
  uint8_t Resource, Type;
  uint16_t Sample;
};
constexpr VdmObservable kVdm[] = {
    {0, 4, 0x2480},    // laser temperature 36.5 C
    {0, 5, 0x1A00},    // eSNR media input 26 dB
    {0, 9, 0x3A0C},    // pre-FEC BER media input, F16
    {0, 27, 3},        // SEWmax
    {15, 77, 33000},   // Vcc 3.3 V
    {1, 84, 0xFF6A},   // ELS input power -1.50 dBm
    {15, 1, 12},       // laser age 12 %
    {15, 100, 7},      // custom
};

bool VdmPort(FwExchange& ex, size_t& port) {
  port = ex.Function().Port;
  return HasCaps(ex, port, CAPS_VDM);
}

void PortVdmCfg(FwExchange& ex) {
  namespace Q = FwPortVdmCfgRequest;
  size_t port;
  if (!VdmPort(ex, port)) return;
  SimTable& t = Ports(ex);
  const uint64_t flags = Get(ex.Request, Q::FLAGS);
  if (flags & 0x1) t.Set(port, PORT_VDM_SAMPLE, 0);
  if (flags & 0x2) t.Set(port, PORT_VDM_POLLING, 1);
  if (flags & 0x4) t.Set(port, PORT_VDM_POLLING, 0);
  if (Get(ex.Request, Q::ENABLES) & 0x1) t.Set(port, PORT_VDM_PERIOD, Get(ex.Request, Q::SAMPLE_PERIOD));
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

bool ModuleHasVdm(FwExchange& ex, size_t port) {
  return Ports(ex).Get(port, PORT_MODULE_STATUS) <= 2 && Ports(ex).Get(port, PORT_VDM_COUNT) != 0;
}

void PortVdmQcfg(FwExchange& ex) {
  size_t port;
  if (!VdmPort(ex, port)) return;
  ex.Respond(FwPortVdmQcfgResponse::LENGTH);
  Put(ex.Response, FwPortVdmQcfgResponse::SAMPLE_PERIOD, Ports(ex).Get(port, PORT_VDM_PERIOD));
  Put(ex.Response, FwPortVdmQcfgResponse::FLAGS,
      (Ports(ex).Get(port, PORT_VDM_POLLING) ? 0x1 : 0) | (ModuleHasVdm(ex, port) ? 0x2 : 0));
}

// A module without VDM answers "not supported" (the firmware itself has it: capability bit 10).
// While polling runs, each read of the samples finds the next sample.
void PortVdmQstats(FwExchange& ex) {
  namespace Q = FwPortVdmQstatsRequest;
  namespace R = FwPortVdmQstatsResponse;
  size_t port;
  if (!VdmPort(ex, port)) return;
  if (!ModuleHasVdm(ex, port)) return ex.Fail(FW_ERR_UNSUPPORTED);
  SimTable& t = Ports(ex);
  const size_t room = size_t(Get(ex.Request, Q::DATA_SIZE));
  const uint64_t type = Get(ex.Request, Q::DATA_TYPE);
  if (type > 1) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const size_t count = std::min<size_t>({t.Get(port, PORT_VDM_COUNT), std::size(kVdm), room / 2});
  std::vector<uint8_t> data(2 * count);
  for (size_t i = 0; i < count; ++i) {
    data[2 * i] = type == 1 ? kVdm[i].Resource : uint8_t(kVdm[i].Sample >> 8);
    data[2 * i + 1] = type == 1 ? kVdm[i].Type : uint8_t(kVdm[i].Sample);
  }
  if (!data.empty() && !ex.DmaWrite(ex.HostAddress(), data)) return;
  const uint64_t sample = t.Get(port, PORT_VDM_SAMPLE);
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::DATA_LENGTH, data.size());
  Put(ex.Response, R::FINE_INTERVAL, 25);
  Put(ex.Response, R::INTERVAL, t.Get(port, PORT_VDM_PERIOD) & 0xFFFF);
  Put(ex.Response, R::TIMESTAMP, (sample * 1000 * t.Get(port, PORT_VDM_PERIOD)) & 0xFFFFFFFF);
  Put(ex.Response, R::SAMPLE_NUMBER, sample & 0xFFFFFFFF);
  if (type == 0 && t.Get(port, PORT_VDM_POLLING)) {
    t.Set(port, PORT_VDM_SAMPLE, sample + 1);
    ex.Host->MarkAdapter(*ex.Adapter);
  }
}

// ---- TX FIR ----

constexpr std::array<int16_t, 8> kTxFirDefault = {-4, 96, -12, 8, 2, -2, 1, 0};

// Modulations 0..6; PAM4 (1, 3) needs generation 5, the 112G kinds (4..6) generation 6.
bool TxFirModulation(FwExchange& ex, uint64_t modulation) {
  const uint32_t g = ex.Adapter->Generation;
  if (modulation > 6 || (modulation >= 4 && g < 6) || ((modulation == 1 || modulation == 3) && g < 5)) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    return false;
  }
  return true;
}

std::string TxFirColumn(uint64_t modulation, size_t i) {
  return "m" + std::to_string(modulation) + "_c" + std::to_string(i);
}

void PortTxFirCfg(FwExchange& ex) {
  namespace Q = FwPortTxFirCfgRequest;
  const uint64_t modulation = Get(ex.Request, Q::MODULATION);
  if (!TxFirModulation(ex, modulation)) return;
  const uint64_t lanes = Get(ex.Request, Q::LANE_MASK);
  if (lanes == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  SimTable& t = ex.Adapter->Tables[TXFIR_TABLE];
  const size_t port = ex.Function().Port;
  for (size_t lane = 0; lane < 8; ++lane) {
    if (!(lanes & (1u << lane))) continue;
    for (size_t i = 0; i < 8; ++i)
      t.Set(port * 8 + lane, TxFirColumn(modulation, i), Get16(ex.Request, Q::COEFFICIENTS.Offset + 2 * i));
  }
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

void PortTxFirQcfg(FwExchange& ex) {
  namespace Q = FwPortTxFirQcfgRequest;
  const uint64_t modulation = Get(ex.Request, Q::MODULATION);
  if (!TxFirModulation(ex, modulation)) return;
  const uint64_t lane = Get(ex.Request, Q::LANE);
  if (lane > 7) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimTable& t = ex.Adapter->Tables[TXFIR_TABLE];
  const size_t row = ex.Function().Port * 8 + lane;
  ex.Respond(FwPortTxFirQcfgResponse::LENGTH);
  for (size_t i = 0; i < 8; ++i)
    Put16(ex.Response, FwPortTxFirQcfgResponse::COEFFICIENTS.Offset + 2 * i,
          t.Get(row, TxFirColumn(modulation, i), uint16_t(kTxFirDefault[i])));
}

// ---- FEC data recording ----

constexpr uint64_t kFdrStartNs = 12345678901ull;  // past 32 bits: the high word carries bits 35-32
constexpr uint64_t kFdrCycleNs = 1000000000ull;  // a second per cycle keeps the times inside 36 bits
constexpr uint8_t FDR_NOT_STARTED = 1;             // cmd_err of a read or stop before any start

void PutTime(std::span<uint8_t> r, const FwField& low, const FwField& high, uint64_t ns) {
  Put(r, low, ns & 0xFFFFFFFF);
  Put(r, high, (ns >> 32) & 0xF);
}

// Counters of one cycle: corrected and symbol errors grow, uncorrected as the port is set.
void PutCycle(std::span<uint8_t> r, size_t at, uint64_t cycles, uint64_t uncorrected) {
  Put64(r, at, uncorrected * cycles);        // uncorrected
  Put64(r, at + 8, 1500 * cycles);           // corrected
  Put64(r, at + 24, 1800 * cycles);          // symbol errors
  Put64(r, at + 32, 5000000000ull * cycles); // no symbol error
  for (uint64_t k = 1; k <= 16; ++k) Put64(r, at + 32 + 8 * k, (3000u >> k) * cycles);
}

void PortFdrStats(FwExchange& ex) {
  namespace Q = FwPortFdrStatsRequest;
  namespace R = FwPortFdrStatsResponse;
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, Q::PORT_ID)), port)) return;
  SimTable& t = Ports(ex);
  const uint64_t state = t.Get(port, PORT_FDR_STATE);
  switch (Get(ex.Request, Q::OPERATION)) {
    case 0:
      t.Set(port, PORT_FDR_STATE, 1);
      break;
    case 1:
      if (state == 0) return ex.Fail(FW_ERR_FAIL, FDR_NOT_STARTED);
      t.Set(port, PORT_FDR_STATE, 2);
      break;
    case 2:
      t.Set(port, PORT_FDR_READS, 0);
      break;
    case 3: {
      if (state == 0) return ex.Fail(FW_ERR_FAIL, FDR_NOT_STARTED);
      uint64_t cycles = t.Get(port, PORT_FDR_READS);
      if (state == 1) t.Set(port, PORT_FDR_READS, ++cycles);
      ex.Host->MarkAdapter(*ex.Adapter);
      ex.Respond(R::LENGTH);
      auto r = std::span<uint8_t>(ex.Response);
      PutTime(r, R::START_LOW, R::START_HIGH, kFdrStartNs);
      PutTime(r, R::END_LOW, R::END_HIGH, kFdrStartNs + kFdrCycleNs * cycles);
      const uint64_t uncorrected = t.Get(port, PORT_FDR_UNCORRECTED);
      PutCycle(r, R::UNCORRECTED.Offset, cycles, uncorrected);
      PutCycle(r, R::LAST_UNCORRECTED.Offset, cycles ? 1 : 0, uncorrected);
      return;
    }
    default:
      return ex.Fail(FW_ERR_INVALID_PARAMS);
  }
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(R::LENGTH);
}

// ---- DSC dump ----

void DscDump(FwExchange& ex) {
  namespace Q = FwDscDumpRequest;
  namespace R = FwDscDumpResponse;
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, Q::PORT_ID)), port)) return;
  const uint64_t level = Get(ex.Request, Q::LEVEL), lane = Get(ex.Request, Q::LANE);
  if (level > 12 || lane > 7) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const bool start = Get(ex.Request, Q::FLAGS) == 3;
  if (start && Ports(ex).Get(port, PORT_DSC_FAIL_LEVEL, 0xFFFF) == level) return ex.Fail(FW_ERR_FAIL);
  const std::string dump = SimDscDump(port, uint32_t(lane), uint32_t(level));
  ex.Respond(R::LENGTH);
  if (start) {
    Put(ex.Response, R::LENGTH_LOW, dump.size() & 0xFFFF);
    Put(ex.Response, R::LENGTH_HIGH, dump.size() >> 16);
    Put(ex.Response, R::FLAGS, dump.empty() ? 0 : 1);
    return;
  }
  const size_t room = size_t(Get(ex.Request, Q::BUFFER_SIZE));
  const size_t offset = size_t(Get(ex.Request, Q::DATA_OFFSET));
  const size_t n = offset < dump.size() ? std::min(room, dump.size() - offset) : 0;
  if (n != 0 && !ex.DmaWrite(ex.HostAddress(), std::span<const uint8_t>(
                                                   reinterpret_cast<const uint8_t*>(dump.data()) + offset, n)))
    return;
  Put(ex.Response, R::LENGTH_LOW, n);
}

const FwRequestRow kRows[] = {
    {QRIX_PORT_PHY_QCFG, "QRIX_PORT_PHY_QCFG", FwPortPhyQcfgRequest::MIN_LENGTH, PortPhyQcfg},
    {QRIX_PORT_PHY_CFG, "QRIX_PORT_PHY_CFG", FwPortPhyCfgRequest::MIN_LENGTH, PortPhyCfg},
    {QRIX_PORT_MAC_QCFG, "QRIX_PORT_MAC_QCFG", FwPortMacQcfgRequest::MIN_LENGTH, PortMacQcfg},
    {QRIX_PORT_PHY_MDIO_MAD_QCFG, "QRIX_PORT_PHY_MDIO_MAD_QCFG", FwPortMadQcfgRequest::MIN_LENGTH, PortMadQcfg},
    {QRIX_PORT_PM_EVENT_LOG, "QRIX_PORT_PM_EVENT_LOG", FwPortPmEventLogRequest::MIN_LENGTH, PortPmEventLog},
    {QRIX_PORT_SFP_SIDEBAND_QCFG, "QRIX_PORT_SFP_SIDEBAND_QCFG", FwSfpSidebandQcfgRequest::MIN_LENGTH,
     SfpSidebandQcfg},
    {QRIX_PORT_VDM_CFG, "QRIX_PORT_VDM_CFG", FwPortVdmCfgRequest::MIN_LENGTH, PortVdmCfg, 6},
    {QRIX_PORT_VDM_QCFG, "QRIX_PORT_VDM_QCFG", FW_HEADER_SIZE, PortVdmQcfg, 6},
    {QRIX_PORT_VDM_QSTATS, "QRIX_PORT_VDM_QSTATS", FwPortVdmQstatsRequest::MIN_LENGTH, PortVdmQstats, 6},
    {QRIX_PORT_TX_FIR_CFG, "QRIX_PORT_TX_FIR_CFG", FwPortTxFirCfgRequest::MIN_LENGTH, PortTxFirCfg},
    {QRIX_PORT_TX_FIR_QCFG, "QRIX_PORT_TX_FIR_QCFG", FwPortTxFirQcfgRequest::MIN_LENGTH, PortTxFirQcfg},
    {QRIX_PORT_FDR_STATS, "QRIX_PORT_FDR_STATS", FwPortFdrStatsRequest::MIN_LENGTH, PortFdrStats, 6},
    {QRIX_DSC_DUMP, "DSC dump", FwDscDumpRequest::MIN_LENGTH, DscDump},
};

}  // namespace

std::span<const FwRequestRow> FwLinkRequests() { return kRows; }

}  // namespace sim
