// NVM configuration options on the device (see nvm_options.h).
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_rules.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"

namespace {

uint64_t gOptionRequests = 0;

// The capabilities of a function; *status is the send status (the reader checks its fields).
QrixExchange FuncQcaps(uint32_t handle, uint16_t fid, uint32_t* status) {
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, fid);
  *status = ex.Send();
  return ex;
}

bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// One number syntax for every value: decimal digits, or "0x" and hexadecimal digits. false when
// the text is not such a number or it exceeds max.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (unsigned char c : digits) {
    unsigned d;
    if (std::isdigit(c)) d = c - '0';
    else if (hex && std::isxdigit(c)) d = unsigned(std::tolower(c) - 'a' + 10);
    else return false;
    unsigned base = hex ? 16 : 10;
    if (d > max || v > (max - d) / base) return false;
    v = v * base + d;
  }
  *out = v;
  return true;
}

// A signed part: an optional "-" before the number.
bool ParseSigned(const std::string& text, int64_t min, int64_t max, int64_t* out) {
  bool negative = !text.empty() && text[0] == '-';
  uint64_t magnitude;
  if (!ParseNumber(negative ? text.substr(1) : text, uint64_t(INT64_MAX), &magnitude)) return false;
  int64_t v = negative ? -int64_t(magnitude) : int64_t(magnitude);
  if (v < min || v > max) return false;
  *out = v;
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

uint64_t MaskOf(uint32_t bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }

// Options whose elements are signed (transmit filter taps).
bool SignedElements(uint16_t n) {
  return (n >= NVM_OPT_NRZ_TXFIR_PRE_COEFS && n <= NVM_OPT_NRZ_TXFIR_POST_COEFS) ||
         (n >= NVM_OPT_PAM4_TXFIR_PRE_COEFS && n <= NVM_OPT_PAM4_TXFIR_POST3_COEFS) ||
         (n >= NVM_OPT_LANE_NRZ_C2M_TXFIR_PRE && n <= NVM_OPT_LANE_NRZ_C2M_TXFIR_POST) ||
         (n >= NVM_OPT_LANE_PAM4_C2M_TXFIR_PRE && n <= NVM_OPT_LANE_PAM4_C2M_TXFIR_POST3) ||
         (n >= NVM_OPT_LANE_PAM4_112_TXFIR_PRE && n <= NVM_OPT_LANE_PAM4_224_TXFIR_POST2);
}

// Options given and shown highest element first (lane lists, rates, pin lists, allocations).
bool HighestElementFirst(uint16_t n) {
  static const uint16_t kNumbers[] = {
      NVM_OPT_4EP_TX_MIN_RATE,    NVM_OPT_2EP_TX_MIN_RATE,          NVM_OPT_4EP_TX_MAX_RATE,   NVM_OPT_2EP_TX_MAX_RATE,
      NVM_OPT_4QG_RX_MAX_RATE,    NVM_OPT_2QG_RX_MAX_RATE,          NVM_OPT_MHB_PF_ALLOCATION, NVM_OPT_RX_LANE_SWAP,
      NVM_OPT_TX_LANE_SWAP,       NVM_OPT_RX_LANE_POLARITY,         NVM_OPT_TX_LANE_POLARITY,  NVM_OPT_PTP_TSIO_PIN_CFG,
      NVM_OPT_MSI_X_MAX_START_VF, NVM_OPT_MSI_X_MAX_VECTORS_PER_VF, NVM_OPT_MOD_MUX_SEL0};
  return std::find(std::begin(kNumbers), std::end(kNumbers), n) != std::end(kNumbers);
}

// Options whose parts are joined by "." (versions) instead of ":".
char PartSeparator(uint16_t n) { return n == NVM_OPT_NVM_CFG_VERSION || n == NVM_OPT_PROFILE_VERSION ? '.' : ':'; }

bool IsMacOption(uint16_t n) { return n == NVM_OPT_MAC_ADDRESS || n == NVM_OPT_BMC_MAC_ADDRESS; }

uint32_t ElementCount(const NvmOptionRow& row) {
  return row.ElemNumBits ? row.NumBits / row.ElemNumBits : 1;
}

// The transfer of one element (or of the whole scalar when element < 0).
NvmOption Transfer(const NvmOptionRow& row, NvmOptionInstance instance, int element) {
  NvmOption o;
  o.Option = row.Option;
  uint32_t bits = element < 0 ? row.NumBits : row.ElemNumBits;
  o.Length = uint16_t(bits);
  o.NumberOfBytes = uint16_t((bits + 7) / 8);
  uint16_t dims = 0;
  if (instance.Scoped) o.Index[dims++] = instance.Index;
  if (element >= 0) o.Index[dims++] = uint16_t(element);
  o.Dimensions = dims;
  return o;
}

// Options given highest element first on this adapter: the fixed ones, and the configuration
// version on generations 5 and 6, whose element 2 holds the major number.
bool HighestFirst(const NvmOptionDevice& device, const NvmOptionRow& row) {
  return HighestElementFirst(row.Option) || (row.Option == NVM_OPT_NVM_CFG_VERSION && device.ChipGeneration >= 5);
}

// The transfer of one element as the firmware addresses it: after the instance, except that the
// device-wide lists of generations before 5 (power budgets, configuration version) take the
// element as the second index, and the BAR size elements count from 1 on adapter families from
// ARDEN on.
NvmOption ElementTransfer(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                          int element) {
  NvmOption o = Transfer(row, instance, element);
  uint16_t n = row.Option;
  if (!instance.Scoped && device.ChipGeneration < 5 &&
      (n == NVM_OPT_POWER_DISSIPATED || n == NVM_OPT_POWER_CONSUMED || n == NVM_OPT_NVM_CFG_VERSION)) {
    o.Dimensions = 2;
    o.Index[0] = 0;
    o.Index[1] = uint16_t(element);
  }
  if ((n == NVM_OPT_PF_PCI_BAR2_SIZE || n == NVM_OPT_VF_PCI_BAR2_SIZE) && device.DeviceType > 7)
    o.Index[o.Dimensions - 1] = uint16_t(element + 1);
  return o;
}

uint64_t ValueNumber(const NvmOption& o) {
  uint64_t v = 0;
  for (size_t i = 0; i < std::min<size_t>(8, o.NumberOfBytes); ++i) v |= uint64_t(o.Value[i]) << (8 * i);
  return v;
}

void PutNumber(NvmOption* o, uint64_t v) {
  for (size_t i = 0; i < std::min<size_t>(8, o->NumberOfBytes); ++i) o->Value[i] = uint8_t(v >> (8 * i));
}

int64_t SignExtend(uint64_t v, uint32_t bits) {
  if (bits == 0 || bits >= 64) return int64_t(v);
  uint64_t sign = 1ull << (bits - 1);
  v &= MaskOf(bits);
  return int64_t((v ^ sign) - sign);
}

// Text that survives a command line of the saved script unchanged: no quotes, separators or
// characters a command interpreter acts on.
bool SafeOnCommandLine(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr(" _.-:/+=@#", c) != nullptr;
  }) && !s.empty();
}


}  // namespace

uint64_t niciNvmOptionRequestCount() { return gOptionRequests; }

uint32_t TamselNicNvmOptionGetSetVariable(uint32_t handle, NvmOption* o) {
  if (!o) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (o->Length > NVM_OPTION_VALUE_BYTES * 8 || o->NumberOfBytes > NVM_OPTION_VALUE_BYTES ||
      o->NumberOfBytes != (o->Length + 7) / 8 || o->Length == 0) {
    LibDebug("Invalid NVM option Length %d/NumberOfBytes %d exceeds Value buffer size", o->Length, o->NumberOfBytes);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  bool get = o->Operation == NVM_OPTION_OP_GET;
  uint16_t type = get ? QRIX_NVM_GET_VARIABLE : QRIX_NVM_SET_VARIABLE;
  QrixExchange ex(handle, type, QrixNvmVariable::REQUEST_LENGTH, QrixNvmVariable::RESPONSE_LENGTH);
  if (ex.Status() != 0) return TAMSEL_STATUS_INVALID_HANDLE;
  const ByteSpan r = ex.Req();
  QrixPut(r, QrixNvmVariable::DATA_LEN, o->Length);
  QrixPut(r, QrixNvmVariable::OPTION_NUM, o->Option);
  QrixPut(r, QrixNvmVariable::DIMENSIONS, o->Dimensions);
  const QrixField* index[] = {&QrixNvmVariable::INDEX_0, &QrixNvmVariable::INDEX_1, &QrixNvmVariable::INDEX_2,
                              &QrixNvmVariable::INDEX_3};
  for (int i = 0; i < 4; ++i) QrixPut(r, *index[i], o->Index[i]);
  QrixPut(r, QrixNvmVariable::FLAGS, o->Flags);
  LibDebug("%s option_num %u data_len %u dimensions %u index %u %u %u %u flags 0x%x",
           get ? "nvmOptGetVarRequest." : "nvmOptSetVarRequest.", o->Option, o->Length, o->Dimensions, o->Index[0],
           o->Index[1], o->Index[2], o->Index[3], o->Flags);
  ++gOptionRequests;
  if (get) std::memset(o->Value, 0, sizeof o->Value);
  // The value travels by DMA; the answer itself carries nothing read here.
  return ex.SendDma(QrixNvmVariable::HOST_ADDR.Offset, get ? QRIX_DMA_DEVICE_TO_HOST : QRIX_DMA_HOST_TO_DEVICE,
                    o->Value, o->NumberOfBytes);
}

// ---- Instances. ----

uint32_t niciNvmHostTypeFlags(uint32_t handle, uint16_t* flags) {
  QrixExchange ex(handle, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  ex.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  uint32_t status = ex.Send();
  const uint16_t got = ex.Get16(QrixFuncQcfg::FLAGS);
  status = ex.Result(status);
  *flags = status == 0 ? got : 0;
  return status;
}

uint32_t niciNvmOwnPort(const NvmOptionDevice& device, uint16_t* port) {
  uint32_t status = 0;
  const QrixExchange caps = FuncQcaps(device.Handle, 0xFFFF, &status);
  const uint16_t id = caps.Get16(QrixFuncQcapsResponse::PORT_ID);
  status = caps.Result(status);
  if (status == 0) {
    *port = id;
    return 0;
  }
  if (status != TAMSEL_FW_STATUS_UNSUPPORTED) return status;
  // Firmware without the query: the port_num option of the own function says it.
  NvmOption o;
  o.Option = NVM_OPT_PORT_NUM;
  o.Length = NVM_OPT_PORT_NUM_BITS;
  o.NumberOfBytes = (NVM_OPT_PORT_NUM_BITS + 7) / 8;
  status = TamselNicNvmOptionGetSetVariable(device.Handle, &o);
  if (status == 0) *port = o.Value[0];
  return status;
}

uint32_t niciNvmOwnFunctionIndex(const NvmOptionDevice& device, uint16_t* index) {
  uint32_t status = 0;
  const QrixExchange caps = FuncQcaps(device.Handle, 0xFFFF, &status);
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) {
    *index = device.PciFunction;
    return 0;
  }
  const uint16_t fid = caps.Get16(QrixFuncQcapsResponse::FID);
  if ((status = caps.Result(status)) != 0) return status;
  *index = fid ? uint16_t(fid - 1) : 0;
  return 0;
}

uint32_t niciNvmCheckPortMode(const NvmOptionDevice& device, uint32_t* ports) {
  *ports = 0;
  const NvmOptionRow* row = niciNvmFindOptionRow(NVM_OPT_NETWORK_PORT_MODE, device.ChipBit);
  if (!row) return NVM_CMD_STATUS_UNKNOWN_OPTION;
  NvmOptionReading r;
  uint32_t status = niciNvmReadOption(device, *row, {}, false, &r);
  if (status != 0) return status;
  *ports = niciNvmPortModePortCount(int32_t(r.Number));
  // The newer modes (8x25G and up) are only in the option's own value names; their names
  // carry the port count the same way.
  if (*ports == 0) {
    const char* name = niciNvmValueName(*row, int32_t(r.Number));
    if (name != nullptr && std::isdigit(static_cast<unsigned char>(name[0])))
      *ports = static_cast<uint32_t>(strtoul(name, nullptr, 10));
  }
  return 0;
}

uint32_t niciNvmResolveScope(const NvmOptionDevice& device, const NvmOptionRow& row, const char* scopeText,
                             NvmOptionInstance* instance, NvmOptionMessages* msg) {
  *instance = {};
  uint64_t index = 0;
  bool scoped = scopeText != nullptr;
  if (scoped && !ParseNumber(scopeText, 0xFFFF, &index)) {
    msg->Errors.push_back("Invalid syntax. '--scope' should have a valid value.");
    return NVM_CMD_STATUS_BAD_SCOPE;
  }
  switch (row.DirType) {
    case NVM_OPTION_DIR_SHARED_CFG:
    case NVM_OPTION_DIR_OOBM_CFG:
    case NVM_OPTION_DIR_HCAPI_RM_CFG:
      if (scoped) {
        msg->Errors.push_back("This is the device shared configuration. Dont specify the scope.");
        return NVM_CMD_STATUS_DEVICE_SCOPE_GIVEN;
      }
      return 0;
    case NVM_OPTION_DIR_PORT_CFG: {
      if (!scoped) {
        msg->Errors.push_back("This is the device port configuration. Please specify the port index.");
        return NVM_CMD_STATUS_PORT_SCOPE_MISSING;
      }
      uint16_t hostFlags = 0;
      if (niciNvmHostTypeFlags(device.Handle, &hostFlags) != 0) LibDebug("Host type query failed");
      if (hostFlags & 0x0020) {
        // A multi-host function only reaches its own port.
        uint16_t own = 0;
        uint32_t status = niciNvmOwnPort(device, &own);
        if (status != 0) {
          msg->Errors.push_back("Failed to get the port ID for a specified option.");
          return status;
        }
        *instance = {true, own};
        return 0;
      }
      uint32_t ports = 0;
      uint32_t status = niciNvmCheckPortMode(device, &ports);
      if (status != 0) {
        LibDebug("Unable to get the device port mode. Status : 0x%x", status);
        msg->Errors.push_back("Unable to get the device port mode.");
        return NVM_CMD_STATUS_PORT_MODE_UNREADABLE;
      }
      if (ports == 0) {
        msg->Errors.push_back("Check port mode failed.");
        return NVM_CMD_STATUS_CHECK_PORT_MODE;
      }
      uint64_t limit = row.Option == NVM_OPT_BMC_MAC_ADDRESS ? 4 : ports;
      if (index >= limit) {
        msg->Errors.push_back("Invalid device port index. Please specify the correct port index.");
        return NVM_CMD_STATUS_BAD_PORT_INDEX;
      }
      *instance = {true, uint16_t(index)};
      return 0;
    }
    case NVM_OPTION_DIR_FUNC_CFG: {
      if (!scoped) {
        msg->Errors.push_back("This is the device function configuration.");
        msg->Errors.push_back("Please specify the function index with '--scope' option.");
        return NVM_CMD_STATUS_FUNC_SCOPE_MISSING;
      }
      // The MAC address of a virtual function (ids 128-256) goes through the function's
      // capabilities and configuration instead of the option.
      bool vf = row.Option == NVM_OPT_MAC_ADDRESS && index >= 128 && index <= 256;
      if (!vf) {
        if (index >= 16) {
          msg->Errors.push_back("Invalid device function index. Please specify the correct index.");
          return NVM_CMD_STATUS_BAD_FUNC_INDEX;
        }
        if (device.PfCount == 0) {
          msg->Errors.push_back("Get Device PF count failed.");
          return NVM_CMD_STATUS_PF_COUNT_FAILED;
        }
        if (index >= device.PfCount) {
          msg->Errors.push_back("Invalid device function index. Please specify the correct index");
          return NVM_CMD_STATUS_BAD_FUNC_INDEX;
        }
      }
      *instance = {true, uint16_t(index)};
      return 0;
    }
    default:
      msg->Errors.push_back(niciFormat("Nvm option '%s' not supported", row.Name));
      return NVM_CMD_STATUS_NOT_SUPPORTED_HERE;
  }
}

uint32_t niciNvmOwnInstance(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance* instance) {
  *instance = {};
  uint16_t index = 0;
  uint32_t status = 0;
  if (row.DirType == NVM_OPTION_DIR_PORT_CFG) status = niciNvmOwnPort(device, &index);
  else if (row.DirType == NVM_OPTION_DIR_FUNC_CFG) status = niciNvmOwnFunctionIndex(device, &index);
  else return 0;
  if (status == 0) *instance = {true, index};
  return status;
}

// ---- Reading. ----

bool niciNvmIsArray(const NvmOptionRow& row) {
  return row.ElemNumBits != 0 && row.Option != NVM_OPT_FACTORY_CFG_NAME && row.NumBits >= row.ElemNumBits;
}

namespace {

// The MAC address of a virtual function, from its capabilities, in the option's byte order.
uint32_t ReadVfMac(const NvmOptionDevice& device, uint16_t fid, NvmOptionReading* r) {
  uint32_t status = 0;
  const QrixExchange caps = FuncQcaps(device.Handle, fid, &status);
  if (status != 0) return status;
  const ConstByteSpan bytes = caps.GetBytes(QrixFuncQcapsResponse::MAC);
  if ((status = caps.ReadStatus()) != 0) return status;
  uint8_t mac[6];
  static_assert(QrixFuncQcapsResponse::MAC.Width == sizeof mac);
  std::copy(bytes.begin(), bytes.end(), mac);
  r->Bytes = {mac[1], mac[0], 0, 0, mac[5], mac[4], mac[3], mac[2]};
  r->Number = 0;
  for (int i = 7; i >= 0; --i) r->Number = (r->Number << 8) | r->Bytes[i];
  return 0;
}

}  // namespace

uint32_t niciNvmReadOption(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                           bool factory, NvmOptionReading* r) {
  *r = {};
  if (row.Option == NVM_OPT_MAC_ADDRESS && instance.Scoped && instance.Index >= 128)
    return ReadVfMac(device, instance.Index, r);
  if (niciNvmIsArray(row)) {
    uint32_t n = ElementCount(row);
    r->Elements.assign(n, 0);
    for (uint32_t e = 0; e < n; ++e) {
      NvmOption o = ElementTransfer(device, row, instance, int(e));
      o.Flags = factory ? NVM_OPTION_FLAG_FACTORY : 0;
      uint32_t status = TamselNicNvmOptionGetSetVariable(device.Handle, &o);
      if (status != 0) {
        LibDebug("Failed to get %s[%u], status=0x%x", row.Name, e, status);
        return status;
      }
      uint64_t v = ValueNumber(o) & MaskOf(row.ElemNumBits);
      r->Elements[e] = SignedElements(row.Option) ? SignExtend(v, row.ElemNumBits) : int64_t(v);
    }
    return 0;
  }
  NvmOption o = Transfer(row, instance, -1);
  o.Flags = factory ? NVM_OPTION_FLAG_FACTORY : 0;
  uint32_t status = TamselNicNvmOptionGetSetVariable(device.Handle, &o);
  if (status != 0) return status;
  r->Bytes.assign(o.Value, o.Value + o.NumberOfBytes);
  r->Number = ValueNumber(o) & MaskOf(row.NumBits);
  if (row.Option == NVM_OPT_FACTORY_CFG_NAME) {
    size_t n = strnlen(reinterpret_cast<const char*>(o.Value), std::min<size_t>(o.NumberOfBytes, 255));
    r->Text.assign(reinterpret_cast<const char*>(o.Value), n);
  }
  return 0;
}

namespace {

std::string MacText(const NvmOptionReading& r) {
  uint8_t b[8] = {};
  std::copy_n(r.Bytes.begin(), std::min<size_t>(8, r.Bytes.size()), b);
  return niciFormat("%02x-%02x-%02x-%02x-%02x-%02x", b[1], b[0], b[7], b[6], b[5], b[4]);
}

std::string CosText(uint64_t v) {
  return niciFormat("%d:%d:%d:%d", int(v >> 6 & 3), int(v >> 4 & 3), int(v >> 2 & 3), int(v & 3));
}

std::string HexBytes(const NvmOptionReading& r) {
  std::string s = "0x";
  for (size_t i = r.Bytes.size(); i-- > 0;) s += niciFormat("%02x", r.Bytes[i]);
  return s;
}

const char* BarName(int64_t v) {
  static const char* const kNames[] = {"64K", "128K", "256K", "512K", "1M",   "2M",   "4M",  "8M",
                                       "16M", "32M",  "64M",  "128M", "256M", "512M", "1G"};
  return v >= 1 && v <= 15 ? kNames[v - 1] : "NONE";
}

const char* PinName(int64_t v) {
  static const char* const kNames[] = {"PPS_IN", "PPS_OUT", "SYNC_IN", "SYNC_OUT", "SYNCE_PRIMARY_CLK_OUT",
                                       "SYNCE_SECONDARY_CLK_OUT"};
  return v >= 1 && v <= 6 ? kNames[v - 1] : "NONE";
}

// Rates per endpoint, multiplexer selections and PF allocations show their parts as "a : b".
bool SpacedParts(uint16_t n) {
  return n == NVM_OPT_4EP_TX_MIN_RATE || n == NVM_OPT_2EP_TX_MIN_RATE || n == NVM_OPT_4EP_TX_MAX_RATE ||
         n == NVM_OPT_2EP_TX_MAX_RATE || n == NVM_OPT_4QG_RX_MAX_RATE || n == NVM_OPT_2QG_RX_MAX_RATE ||
         n == NVM_OPT_MHB_PF_ALLOCATION || n == NVM_OPT_MOD_MUX_SEL0;
}

// Elements in the order the option is given: highest first for some options.
std::vector<int64_t> GivenOrder(const NvmOptionDevice& device, const NvmOptionRow& row,
                                const std::vector<int64_t>& elements) {
  std::vector<int64_t> v = elements;
  if (HighestFirst(device, row)) std::reverse(v.begin(), v.end());
  return v;
}

std::string JoinElements(const NvmOptionDevice& device, const NvmOptionRow& row, const std::vector<int64_t>& elements,
                         const char* separator) {
  std::string s;
  for (int64_t e : GivenOrder(device, row, elements)) {
    if (!s.empty()) s += separator;
    s += std::to_string(e);
  }
  return s;
}

}  // namespace

std::string niciNvmDisplayText(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionReading& r) {
  if (niciNvmIsArray(row)) {
    if (row.Option == NVM_OPT_PF_PCI_BAR2_SIZE || row.Option == NVM_OPT_VF_PCI_BAR2_SIZE) {
      std::string s;
      for (int64_t e : r.Elements) s += std::string(s.empty() ? "" : " : ") + BarName(e);
      return s;
    }
    if (row.Option == NVM_OPT_PTP_TSIO_PIN_CFG) {
      std::string s;
      for (int64_t e : GivenOrder(device, row, r.Elements)) s += std::string(s.empty() ? "" : " : ") + PinName(e);
      return s;
    }
    if (SpacedParts(row.Option)) return JoinElements(device, row, r.Elements, " : ");
    return JoinElements(device, row, r.Elements, std::string(1, PartSeparator(row.Option)).c_str());
  }
  if (IsMacOption(row.Option)) return MacText(r);
  if (row.Option == NVM_OPT_COS_PRECEDENCE_ORDER) return CosText(r.Number);
  if (row.Option == NVM_OPT_FACTORY_CFG_NAME) return r.Text;
  if (const char* name = niciNvmValueName(row, int32_t(r.Number))) return name;
  if (row.Option == NVM_OPT_TIMED_TX_MAX_OVERTIME) return niciFormat("%u", uint32_t(r.Number));
  if (row.Option == NVM_OPT_AFM_RX_SRAM_AR_3 || row.NumBits > 64) return HexBytes(r);
  if (row.Option == NVM_OPT_ENABLE_ROCE_BIDI_OPTIMIZATION) return r.Number ? "True" : "False";
  return niciFormat("0x%llx (%llu)", (unsigned long long)r.Number, (unsigned long long)r.Number);
}

std::string niciNvmListText(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionReading& r) {
  if (niciNvmIsArray(row)) return JoinElements(device, row, r.Elements, std::string(1, PartSeparator(row.Option)).c_str());
  if (IsMacOption(row.Option)) return MacText(r);
  if (row.Option == NVM_OPT_COS_PRECEDENCE_ORDER) return CosText(r.Number);
  if (row.Option == NVM_OPT_FACTORY_CFG_NAME) return r.Text;
  if (row.NumBits > 64) return HexBytes(r);
  if (const char* name = niciNvmValueName(row, int32_t(r.Number)))
    return niciFormat("%s(0x%llx)", name, (unsigned long long)r.Number);
  return niciFormat("0x%llx", (unsigned long long)r.Number);
}

std::string niciNvmReplayText(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionReading& r) {
  if (niciNvmIsArray(row)) {
    std::string text = JoinElements(device, row, r.Elements, std::string(1, PartSeparator(row.Option)).c_str());
    // A value word starting with "-" reads as an option on the command line: a negative first
    // element is given as its raw bits instead.
    if (!text.empty() && text[0] == '-') {
      int64_t first = GivenOrder(device, row, r.Elements).front();
      text = niciFormat("0x%llx", (unsigned long long)(uint64_t(first) & MaskOf(row.ElemNumBits))) +
             text.substr(text.find(PartSeparator(row.Option)) == std::string::npos
                             ? text.size()
                             : text.find(PartSeparator(row.Option)));
    }
    return text;
  }
  if (IsMacOption(row.Option)) return MacText(r);
  if (row.Option == NVM_OPT_COS_PRECEDENCE_ORDER) return CosText(r.Number);
  if (row.Option == NVM_OPT_FACTORY_CFG_NAME) return SafeOnCommandLine(r.Text) ? r.Text : std::string();
  if (row.NumBits > 64) return HexBytes(r);
  return niciFormat("0x%llx", (unsigned long long)r.Number);
}

// ---- Writing. ----

namespace {

uint32_t ParseMac(const std::string& text, uint8_t mac[6], NvmOptionMessages* msg) {
  auto bad = [&]() {
    msg->Errors.push_back("Invalid MAC Address provided. Please provide valid MAC Address");
    return NVM_CMD_STATUS_BAD_MAC;
  };
  if (text.find_first_of("-:") == std::string::npos) return bad();
  char separator = text[text.find_first_of("-:")];
  std::vector<std::string> groups = Split(text, separator);
  if (groups.size() != 6) return bad();
  for (size_t i = 0; i < 6; ++i) {
    const std::string& g = groups[i];
    if (g.empty() || g.size() > 2 || !std::all_of(g.begin(), g.end(), [](unsigned char c) { return std::isxdigit(c); }))
      return bad();
    mac[i] = uint8_t(std::stoul(g, nullptr, 16));
  }
  // All FF is also a group address; it gets its own message, so test it first.
  bool zero = std::all_of(mac, mac + 6, [](uint8_t b) { return b == 0; });
  bool ff = std::all_of(mac, mac + 6, [](uint8_t b) { return b == 0xFF; });
  if (!zero && !ff && (mac[0] & 1)) {
    msg->Errors.push_back("Invalid MAC address provided. Cannot configure non-unicast MAC address.");
    return NVM_CMD_STATUS_MAC_NOT_UNICAST;
  }
  if (zero || ff) {
    msg->Errors.push_back("Invalid MAC Address. PF MAC cannot be all zero or all FF.");
    return NVM_CMD_STATUS_MAC_ZERO_OR_FF;
  }
  return 0;
}

uint32_t InvalidValue(NvmOptionMessages* msg) {
  msg->Errors.push_back("Invalid value provided. Please run '--optionhelp' for supported values.");
  return NVM_CMD_STATUS_INVALID_VALUE;
}

// A scalar given as a number or by the name of one of its values.
uint32_t ScalarValue(const NvmOptionDevice& device, const NvmOptionRow& row, const std::string& text, uint64_t* value,
                     NvmOptionMessages* msg) {
  uint64_t widthMax = MaskOf(std::min<uint32_t>(row.NumBits, 64));
  uint64_t v = 0;
  if (!ParseNumber(text, ~0ull, &v)) {
    const NvmOptionValue* named = niciNvmValueByName(row, text.c_str(), device.ChipBit);
    if (!named) return InvalidValue(msg);
    v = uint64_t(uint32_t(named->Value));
  }
  if (row.Kind == NVM_OPTION_KIND_BITS) {
    if ((v & ~uint64_t(niciNvmSupportedValueBits(row, device.ChipBit))) != 0) return InvalidValue(msg);
  } else if (row.Kind == NVM_OPTION_KIND_LIST && row.Values) {
    bool listed = false;
    for (uint32_t i = 0; i < row.Values->Count; ++i) {
      const NvmOptionValue& entry = row.Values->Values[i];
      if ((entry.ChipMask & device.ChipBit) && entry.Visibility == NVM_OPTION_VALUE_SHOWN &&
          int64_t(entry.Value) == int64_t(v))
        listed = true;
    }
    if (!listed && !niciNvmRuleGatedValue(row, v)) return InvalidValue(msg);
  } else if (row.Min != 0 || row.Max != 0) {
    if (v < row.Min || v > row.Max) {
      msg->Errors.push_back(niciFormat("Invalid value provided. Valid range is from %u to %u.", row.Min, row.Max));
      return NVM_CMD_STATUS_OUT_OF_RANGE;
    }
  }
  // A value wider than the option would lose its high bits on the way.
  if (v > widthMax) return InvalidValue(msg);
  *value = v;
  return 0;
}

// Per-option rules that need nothing from the device.
uint32_t CheckOptionRules(const NvmOptionRow& row, uint64_t value, NvmOptionMessages* msg) {
  if (row.Option == NVM_OPT_NUMBER_OF_VFS_PER_PF && value % 8 != 0) {
    msg->Errors.push_back("Invalid value provided. Value should be multiples of 8");
    return NVM_CMD_STATUS_VFS_MULTIPLE;
  }
  return 0;
}

uint32_t ParseCos(const std::string& text, uint64_t* value, NvmOptionMessages* msg, const char* name) {
  std::vector<std::string> parts = Split(text, ':');
  if (parts.size() != 4 || !std::all_of(parts.begin(), parts.end(), IsDigits)) {
    msg->Errors.push_back(niciFormat("Invalid value. Valid format to configure %s is x:x:x:x", name));
    return NVM_CMD_STATUS_COS_FORMAT;
  }
  uint64_t p[4];
  for (int i = 0; i < 4; ++i) {
    if (parts[i].size() > 1 || !ParseNumber(parts[i], 3, &p[i])) {
      msg->Errors.push_back("Invalid value. Valid values are from 0 to 3");
      return NVM_CMD_STATUS_COS_RANGE;
    }
  }
  bool allZero = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
  for (int i = 0; i < 4 && !allZero; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (p[i] == p[j]) {
        msg->Errors.push_back("Invalid value. A valid setting is four unique digit between 0-3.");
        return NVM_CMD_STATUS_COS_UNIQUE;
      }
  *value = p[0] << 6 | p[1] << 4 | p[2] << 2 | p[3];
  return 0;
}

// How a multi-part value is given: what a wrong number of parts says, a bound on each part
// beyond the element's width, and what a failed write says.
struct MultiPart {
  const char* Format;          // printf text with the option's name; null: "x:x:..." of the element count
  uint32_t FormatStatus;
  uint32_t PartMax;            // 0: none beyond the element's width and the row's range
  const char* Failure;         // null: the generic write failure
  uint32_t FailureStatus;
};

bool InList(uint16_t n, std::initializer_list<uint16_t> list) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// Lane lists, power budgets, transmit filter taps, flow-manager splits and versions.
bool IsListedMultiPart(uint16_t n) {
  return n == NVM_OPT_POWER_DISSIPATED || n == NVM_OPT_POWER_CONSUMED ||
         (n >= NVM_OPT_RX_LANE_SWAP && n <= NVM_OPT_DRIVER_CURRENT) ||
         (n >= NVM_OPT_NRZ_TXFIR_PRE_COEFS && n <= NVM_OPT_NRZ_TXFIR_POST_COEFS) ||
         (n >= NVM_OPT_PAM4_TXFIR_PRE_COEFS && n <= NVM_OPT_PAM4_TXFIR_POST3_COEFS) ||
         (n >= NVM_OPT_LANE_NRZ_C2M_TXFIR_PRE && n <= NVM_OPT_LANE_NRZ_C2M_TXFIR_POST) ||
         (n >= NVM_OPT_LANE_PAM4_C2M_TXFIR_PRE && n <= NVM_OPT_LANE_PAM4_C2M_TXFIR_POST3) ||
         (n >= NVM_OPT_TX_L2_CTX_TCAM_PARTITIONS && n <= NVM_OPT_AFM_RX_SRAM_AR_3) || n == NVM_OPT_NVM_CFG_VERSION ||
         n == NVM_OPT_PROFILE_VERSION;
}

MultiPart MultiPartOf(uint16_t n) {
  if (n == NVM_OPT_PF_PCI_BAR2_SIZE)
    return {"Invalid value. Valid format to configure %s is x:x:x", NVM_CMD_STATUS_BAR_PARTS, 0,
            "PF/VF BAR configuration failed.", NVM_CMD_STATUS_BAR_FAILED};
  if (n == NVM_OPT_VF_PCI_BAR2_SIZE)
    return {"Invalid value. Valid format to configure %s is  Bar4:Bar2:Bar0", NVM_CMD_STATUS_BAR_FORMAT, 0,
            "PF/VF BAR configuration failed.", NVM_CMD_STATUS_BAR_FAILED};
  if (n == NVM_OPT_MHB_PF_ALLOCATION)
    return {"Invalid value. Valid format to configure %s is x:x:x:x:x", NVM_CMD_STATUS_MHB_FORMAT, 0,
            "Setting shared MHB PF allocation failed.", NVM_CMD_STATUS_MHB_FAILED};
  if (InList(n, {NVM_OPT_2EP_TX_MIN_RATE, NVM_OPT_2EP_TX_MAX_RATE, NVM_OPT_2QG_RX_MAX_RATE}))
    return {"Invalid value. Valid format to configure %s is x:x", NVM_CMD_STATUS_TWO_PART_FORMAT, 0, nullptr, 0};
  if (n == NVM_OPT_MOD_MUX_SEL0)
    return {"Invalid value. Valid format to configure %s is x:x", NVM_CMD_STATUS_TWO_PART_FORMAT, 0,
            "Setting option(mod_mux_sel0) value failed", NVM_CMD_STATUS_OPTION_WRITE_FAILED};
  if (InList(n, {NVM_OPT_4EP_TX_MIN_RATE, NVM_OPT_4EP_TX_MAX_RATE, NVM_OPT_4QG_RX_MAX_RATE, NVM_OPT_PTP_TSIO_PIN_CFG}))
    return {"Invalid value. Valid format to configure %s is x:x:x:x", NVM_CMD_STATUS_FOUR_PART_FORMAT,
            n == NVM_OPT_PTP_TSIO_PIN_CFG ? 6u : 101u, nullptr, 0};
  if (n >= NVM_OPT_LANE_PAM4_112_TXFIR_PRE && n <= NVM_OPT_LANE_PAM4_112_LPO_TXFIR_POST2)
    return {"Invalid value format", NVM_CMD_STATUS_VALUE_FORMAT, 0, "Setting TXFIR option failed.",
            NVM_CMD_STATUS_TXFIR_FAILED};
  if (IsListedMultiPart(n))
    return {"Invalid value format", NVM_CMD_STATUS_VALUE_FORMAT, 0, "Setting version number option failed.",
            NVM_CMD_STATUS_MULTIPART_FAILED};
  return {nullptr, NVM_CMD_STATUS_INVALID_VALUE, 0, nullptr, 0};
}

// Checks across the parts of some options; values in element order.
uint32_t CheckParts(const NvmOptionRow& row, const std::vector<int64_t>& values, NvmOptionMessages* msg) {
  int64_t sum = 0;
  for (int64_t v : values) sum += v;
  if (row.Option == NVM_OPT_MHB_PF_ALLOCATION && sum > 16) {
    msg->Errors.push_back("Invalid configuration. The sum of all the endpoints");
    msg->Errors.push_back("       should be less than or equal to 16.");
    return NVM_CMD_STATUS_MHB_SUM;
  }
  if (row.Option == NVM_OPT_PTP_TSIO_PIN_CFG && sum != 0) {
    // Pins 2 and 3 have no SyncE clock output, and no two pins share a function.
    for (size_t pin = 2; pin < values.size() && pin <= 3; ++pin)
      if (values[pin] == 5 || values[pin] == 6) {
        msg->Errors.push_back(niciFormat("Invalid configuration. The ptp pin value %d not supported on pin index %d.",
                                         int(values[pin]), int(pin)));
        return NVM_CMD_STATUS_PTP_PIN_INDEX;
      }
    for (size_t i = 0; i < values.size(); ++i)
      for (size_t j = i + 1; j < values.size(); ++j)
        if (values[i] != 0 && values[i] == values[j]) {
          msg->Errors.push_back("Invalid configuration. PTP pin values should be unique.");
          return NVM_CMD_STATUS_PTP_PIN_UNIQUE;
        }
  }
  return 0;
}

uint32_t PlanArray(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                   const std::string& text, NvmOptionWritePlan* plan, NvmOptionMessages* msg) {
  uint32_t n = ElementCount(row);
  char separator = PartSeparator(row.Option);
  const MultiPart form = MultiPartOf(row.Option);
  std::vector<std::string> parts = Split(text, separator);
  if (parts.size() != n) {
    if (form.Format) {
      msg->Errors.push_back(niciFormat(form.Format, row.Name));
    } else {
      std::string pattern;
      for (uint32_t i = 0; i < n; ++i) pattern += std::string(i ? std::string(1, separator) : "") + "x";
      msg->Errors.push_back(niciFormat("Invalid value. Valid format to configure %s is %s", row.Name, pattern.c_str()));
    }
    return form.FormatStatus;
  }
  if (HighestFirst(device, row)) std::reverse(parts.begin(), parts.end());
  bool isSigned = SignedElements(row.Option);
  uint32_t bits = std::min<uint32_t>(row.ElemNumBits, 63);
  int64_t lo = isSigned ? -(int64_t(1) << (bits - 1)) : 0;
  int64_t hi = isSigned ? (int64_t(1) << (bits - 1)) - 1 : int64_t(MaskOf(bits));
  bool ranged = !isSigned && (row.Min != 0 || row.Max != 0);
  if (ranged) lo = std::max<int64_t>(lo, row.Min), hi = std::min<int64_t>(hi, row.Max);
  std::vector<int64_t> values(n);
  for (uint32_t e = 0; e < n; ++e) {
    bool hex = parts[e].size() > 2 && parts[e][0] == '0' && (parts[e][1] == 'x' || parts[e][1] == 'X');
    if (!ParseSigned(parts[e], INT64_MIN / 2, INT64_MAX / 2, &values[e]) || (!isSigned && values[e] < 0)) {
      msg->Errors.push_back("Invalid integer values provided.");
      return NVM_CMD_STATUS_BAD_INTEGER;
    }
    if (form.PartMax != 0 && values[e] > int64_t(form.PartMax)) {
      msg->Errors.push_back(niciFormat("Invalid value. Valid range of each element is from 0 to %u.", form.PartMax));
      return NVM_CMD_STATUS_ELEMENT_PART_RANGE;
    }
    // A signed element given in hexadecimal is its raw bits.
    if (isSigned && hex && values[e] <= int64_t(MaskOf(bits))) values[e] = SignExtend(uint64_t(values[e]), bits);
    // Each element must lie in the option's range and fit its width (an element written wider
    // than it is would lose its high bits).
    if (values[e] < lo || values[e] > hi) {
      msg->Errors.push_back(niciFormat("Invalid value. Valid range of each element is from %lld to %lld.",
                                       (long long)lo, (long long)hi));
      return NVM_CMD_STATUS_ELEMENT_RANGE;
    }
  }
  if (uint32_t status = CheckParts(row, values, msg)) return status;
  // Highest element first, so a write that stops part way leaves the low elements untouched.
  for (uint32_t e = n; e-- > 0;) {
    NvmOption o = ElementTransfer(device, row, instance, int(e));
    o.Operation = NVM_OPTION_OP_SET;
    PutNumber(&o, uint64_t(values[e]) & MaskOf(row.ElemNumBits));
    plan->Writes.push_back(o);
  }
  plan->OnFailure = {form.Failure, form.FailureStatus};
  return 0;
}

}  // namespace

uint32_t niciNvmPlanSet(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                        const char* valueText, NvmOptionWritePlan* plan, NvmOptionMessages* msg) {
  *plan = {};
  std::string text = valueText ? valueText : "";
  if (text.size() > 255) {
    msg->Errors.push_back("Invalid value format. Use 'nvm --optionhelp <option>' for valid format.");
    return NVM_CMD_STATUS_VALUE_TOO_LONG;
  }
  if ((row.Flags & NVM_OPTION_FLAG_READ_ONLY) && !IsMacOption(row.Option)) {
    msg->Errors.push_back("Invalid operation: This is Read-Only NVM option");
    return NVM_CMD_STATUS_READ_ONLY;
  }
  if (IsMacOption(row.Option)) {
    uint8_t mac[6];
    uint32_t status = ParseMac(text, mac, msg);
    if (status != 0) return status;
    NvmOption o = Transfer(row, instance, -1);
    o.Operation = NVM_OPTION_OP_SET;
    if (row.Option == NVM_OPT_MAC_ADDRESS && instance.Scoped && instance.Index >= 128) {
      // Marked for the function configuration write: Index[0] names the virtual function.
      o.Option = 0;
    }
    const uint8_t order[6] = {1, 0, 7, 6, 5, 4};
    for (int i = 0; i < 6; ++i)
      if (order[i] < o.NumberOfBytes) o.Value[order[i]] = mac[i];
    plan->Writes.push_back(o);
    return 0;
  }
  if (row.Option == NVM_OPT_FACTORY_CFG_NAME) {
    size_t capacity = row.NumBits / 8;
    if (text.size() > capacity) {
      msg->Errors.push_back("Invalid value format. Use 'nvm --optionhelp <option>' for valid format.");
      return NVM_CMD_STATUS_VALUE_TOO_LONG;
    }
    NvmOption o = Transfer(row, instance, -1);
    o.Operation = NVM_OPTION_OP_SET;
    std::memcpy(o.Value, text.data(), text.size());
    plan->Writes.push_back(o);
    return 0;
  }
  if (niciNvmIsArray(row)) return PlanArray(device, row, instance, text, plan, msg);
  uint64_t value = 0;
  uint32_t status = row.Option == NVM_OPT_COS_PRECEDENCE_ORDER ? ParseCos(text, &value, msg, row.Name)
                                                               : ScalarValue(device, row, text, &value, msg);
  if (status == 0) status = CheckOptionRules(row, value, msg);
  if (status == 0 && row.Option == NVM_OPT_PF_FOR_HOST_MEM_CHDMP) {
    // The crash dump goes to the memory of one of this adapter's own functions.
    if (device.PfCount == 0) {
      msg->Errors.push_back("Get Device PF count failed.");
      return NVM_CMD_STATUS_HOST_MEM_PF_COUNT;
    }
    if (value >= device.PfCount) {
      msg->Errors.push_back(niciFormat("Invalid value provided. Valid range is from 0 to %u.", device.PfCount - 1));
      return NVM_CMD_STATUS_INVALID_VALUE;
    }
  }
  if (status != 0) return status;
  NvmOption o = Transfer(row, instance, -1);
  o.Operation = NVM_OPTION_OP_SET;
  PutNumber(&o, value);
  plan->Writes.push_back(o);
  return 0;
}

NvmOption niciNvmScalarWrite(const NvmOptionRow& row, NvmOptionInstance instance, uint64_t value) {
  NvmOption o = Transfer(row, instance, -1);
  o.Operation = NVM_OPTION_OP_SET;
  PutNumber(&o, value);
  return o;
}

uint64_t niciNvmPlannedValue(const NvmOptionWritePlan& plan) {
  return plan.Writes.empty() ? 0 : ValueNumber(plan.Writes[0]);
}

uint32_t niciNvmPlanSetDefault(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                               NvmOptionWritePlan* plan) {
  plan->Writes.clear();
  if (niciNvmIsArray(row)) {
    for (uint32_t e = ElementCount(row); e-- > 0;) plan->Writes.push_back(ElementTransfer(device, row, instance, int(e)));
  } else {
    plan->Writes.push_back(Transfer(row, instance, -1));
  }
  for (auto& o : plan->Writes) {
    o.Operation = NVM_OPTION_OP_SET;
    o.Flags = NVM_OPTION_FLAG_WRITE_FACTORY;
  }
  return 0;
}

namespace {

uint32_t WriteVfMac(const NvmOptionDevice& device, const NvmOption& o) {
  QrixExchange ex(device.Handle, QRIX_REQ_FUNC_CFG_WRITE, QrixFuncCfgWriteRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(QrixFuncCfgWriteRequest::ENABLES, QrixFuncCfgWriteRequest::ENABLES_DEFAULT_MAC);
  ex.Put(QrixFuncCfgWriteRequest::TARGET_FID, o.Index[0]);
  const uint8_t mac[6] = {o.Value[1], o.Value[0], o.Value[7], o.Value[6], o.Value[5], o.Value[4]};
  ex.PutBytes(QrixFuncCfgWriteRequest::MAC, mac);
  return ex.Send();
}

void WriteFailureMessage(uint32_t status, const NvmOptionRow& row, const NvmOption& o, NvmOptionMessages* msg) {
  if (status == (TAMSEL_FW_STATUS_BASE | 3) || status == (TAMSEL_FW_CMD_STATUS_BASE | 6))
    msg->Errors.push_back(
        "The controller must be in fastboot mode, as administrative privileges are required for this operation.");
  else if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1))
    msg->Errors.push_back("Nvm option unsupported.");
  else if (status == (TAMSEL_FW_STATUS_BASE | 0x10))
    msg->Errors.push_back("Adapter is busy. Please try again after some time");
  LibDebug("Set NVM option %s(%d) failed with status 0x%x for index = %d.", row.Name, row.Option, status, o.Index[0]);
}

uint32_t TranslateWriteStatus(uint32_t status) {
  if (status == (TAMSEL_FW_STATUS_BASE | 3) || status == (TAMSEL_FW_CMD_STATUS_BASE | 6))
    return NVM_CMD_STATUS_NO_PRIVILEGE;
  if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1)) return NVM_CMD_STATUS_OPTION_UNSUPPORTED;
  if (status == (TAMSEL_FW_STATUS_BASE | 0x10)) return status;
  return NVM_CMD_STATUS_SET_FAILED;
}

// A failed write of the plan: the firmware's own causes first, then what the plan says about
// this write, then the generic failure.
uint32_t WriteFailure(uint32_t status, const NvmOptionRow& row, const NvmOptionWritePlan& plan, size_t i,
                      const NvmOption& o, NvmOptionMessages* msg) {
  uint32_t translated = TranslateWriteStatus(status);
  const NvmOptionWritePlan::Failure& f = i < plan.Failures.size() && plan.Failures[i].Message ? plan.Failures[i]
                                                                                              : plan.OnFailure;
  if (translated != NVM_CMD_STATUS_SET_FAILED || !f.Message) {
    WriteFailureMessage(status, row, o, msg);
    return translated;
  }
  LibDebug("Set NVM option %d failed with status 0x%x for index = %d.", o.Option, status, o.Index[0]);
  msg->Errors.push_back(f.Message);
  return f.Status;
}

}  // namespace

uint32_t niciNvmApplySet(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionWritePlan& plan,
                         NvmOptionMessages* msg) {
  if (plan.Writes.size() == 1 && plan.Writes[0].Option == 0) {
    uint32_t status = WriteVfMac(device, plan.Writes[0]);
    if (status != 0) WriteFailureMessage(status, row, plan.Writes[0], msg);
    return status ? TranslateWriteStatus(status) : 0;
  }
  // The old values of a multi-element write, so a failure part way can put them back.
  std::vector<NvmOption> old;
  if (plan.Writes.size() > 1) {
    for (const NvmOption& w : plan.Writes) {
      NvmOption o = w;
      o.Operation = NVM_OPTION_OP_GET;
      o.Flags = 0;
      uint32_t status = TamselNicNvmOptionGetSetVariable(device.Handle, &o);
      if (status != 0) return WriteFailure(status, row, plan, old.size(), o, msg);
      o.Operation = NVM_OPTION_OP_SET;
      old.push_back(o);
    }
  }
  for (size_t i = 0; i < plan.Writes.size(); ++i) {
    NvmOption o = plan.Writes[i];
    uint32_t status = TamselNicNvmOptionGetSetVariable(device.Handle, &o);
    if (status == 0) continue;
    uint32_t result = WriteFailure(status, row, plan, i, o, msg);
    bool restored = true;
    for (size_t k = i; k-- > 0;) {
      NvmOption back = old[k];
      if (TamselNicNvmOptionGetSetVariable(device.Handle, &back) != 0) restored = false;
    }
    if (i > 0)
      msg->Errors.push_back(restored ? "The elements already written were set back to their old values."
                                     : "The elements already written could not be set back; the option holds a mix "
                                       "of old and new values.");
    return result;
  }
  return 0;
}

// ---- Adapter-wide requests. ----

bool niciNvmFactoryDefaultsSupported(uint32_t handle) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (!d) return false;
  uint8_t response[QrixVerGetResponse::SIZE] = {};
  if (QrixInterfaceHandshake(d, response) != 0) {
    LibDebug("QRIX Passthrough failed");
    return false;
  }
  return (LeGet32(ConstByteSpan(response), QrixVerGetResponse::DEV_CAPS_CFG) & QRIX_DEV_CAPS_FACTORY_DEFAULTS) != 0;
}

bool niciNvmRebootCapable(const NvmOptionDevice& device) {
  if (device.DeviceFamily < 0x1003) return false;
  uint32_t status = 0;
  const QrixExchange caps = FuncQcaps(device.Handle, 0xFFFF, &status);
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) return true;
  const uint64_t flags = caps.Get(QrixFuncQcapsResponse::FLAGS_EXT);
  if (caps.Result(status) != 0) return false;
  return (flags & QrixFuncQcapsResponse::FLAGS_EXT_REBOOT_CAPABLE) != 0;
}

uint32_t niciNvmRebootStatus(uint32_t handle, uint32_t query, uint8_t* answer) {
  QrixExchange ex(handle, QRIX_REQ_REBOOT_STATUS, QrixRebootStatusRequest::SIZE, QrixRebootStatusResponse::SIZE);
  ex.Put(QrixRebootStatusRequest::QUERY, query);
  uint32_t status = ex.Send();
  const uint8_t got = ex.Get8(query ? QrixRebootStatusResponse::QUERY_1 : QrixRebootStatusResponse::QUERY_0);
  status = ex.Result(status);
  *answer = status == 0 ? got : 0;
  return status;
}

uint32_t nicRestoreNvmFactoryDefaults(uint32_t handle, uint16_t selection, uint8_t* answer) {
  QrixExchange ex(handle, QRIX_NVM_FACTORY_DEFAULTS, QrixNvmFactoryDefaultsRequest::SIZE,
                  QrixNvmFactoryDefaultsResponse::SIZE);
  ex.Put(QrixNvmFactoryDefaultsRequest::MODE, 0);
  ex.Put(QrixNvmFactoryDefaultsRequest::SELECTION, selection);
  uint32_t status = ex.Send();
  const uint8_t got = ex.Get8(selection == NVM_FACTORY_SELECT_ONBOARD ? QrixNvmFactoryDefaultsResponse::FLAG
                                                                      : QrixNvmFactoryDefaultsResponse::RESULT);
  status = ex.Result(status);
  *answer = status == 0 ? got : 0;
  return status;
}

uint32_t niciNvmRemoveOnboardSupported(uint32_t handle, bool* supported) {
  *supported = false;
  uint32_t status = 0;
  const QrixExchange caps = FuncQcaps(handle, 0xFFFF, &status);
  const uint64_t flags = caps.Get(QrixFuncQcapsResponse::FLAGS_EXT3);
  status = caps.Result(status);
  if (status == 0) *supported = (flags & QrixFuncQcapsResponse::FLAGS_EXT3_REMOVE_ONBOARD) != 0;
  return status;
}

uint32_t niciNvmFirmwareSync(uint32_t handle, uint32_t* syncStatus) {
  QrixExchange ex(handle, QRIX_REQ_FW_SYNC, QrixFwSyncRequest::SIZE, QrixFwSyncResponse::SIZE);
  ex.Put(QrixFwSyncRequest::ACTION, QrixFwSyncRequest::ACTION_SYNC_ALL);
  uint32_t status = ex.Send();
  const uint32_t got = ex.Get32(QrixFwSyncResponse::STATUS);
  status = ex.Result(status);
  *syncStatus = status == 0 ? got : 0;
  return status;
}

uint32_t niciNvmHealthWord(uint32_t handle, uint32_t* word) {
  QrixExchange ex(handle, QRIX_FW_HEALTH_CHECK, QrixFwHealthCheck::REQUEST_LENGTH, QrixFwHealthCheck::RESPONSE_LENGTH);
  uint32_t status = ex.Send();
  const uint32_t got = ex.Get32(QrixFwHealthCheck::FW_STATUS);
  status = ex.Result(status);
  *word = status == 0 ? got : 0;
  return status;
}
