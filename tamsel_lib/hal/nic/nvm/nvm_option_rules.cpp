// The per-option rules of a set that depend on the adapter (see nvm_option_rules.h).
#include "tamsel_lib/hal/nic/nvm/nvm_option_rules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

constexpr uint64_t MF_MODE_NPAR_1_2 = 9;
constexpr uint32_t MAX_VFS = 128;           // virtual functions of the whole adapter
constexpr uint32_t MAX_PARTITIONS = 16;     // PCI functions of the whole adapter
constexpr uint16_t HOST_TYPE_MULTI_HOST = 0x0020;
constexpr uint8_t MEDIA_TWISTED_PAIR = QrixPortPhyQcfgResponse::MEDIA_TWISTED_PAIR;

const char* const kNotOnHardware = "Setting option(%s) value does not support on this hardware";
const char* const kNotOnConfig = "The nvm option is not supported on this configuration or hardware.";

// Context of one rule check.
struct Check {
  const NvmOptionDevice& Device;
  const NvmOptionRow& Row;
  NvmOptionInstance Instance;
  NvmOptionWritePlan* Plan;
  NvmOptionMessages* Msg;

  uint32_t Refuse(uint32_t status, const std::string& line) const {
    Msg->Errors.push_back(line);
    return status;
  }
  uint32_t Refuse(uint32_t status, const std::string& line, const std::string& second) const {
    Msg->Errors.push_back(line);
    Msg->Errors.push_back(second);
    return status;
  }
};

// The instance another option is read or written at: its own port or function when it is stored
// per port or function like the option being set, none when it is device-wide.
NvmOptionInstance InstanceFor(const NvmOptionRow& other, const NvmOptionRow& row, NvmOptionInstance instance) {
  if (other.DirType == NVM_OPTION_DIR_PORT_CFG || other.DirType == NVM_OPTION_DIR_FUNC_CFG)
    return other.DirType == row.DirType ? instance : NvmOptionInstance{};
  return {};
}

// Reads another option's current value. An option the adapter does not hold reads 0: the
// capability or setting it stands for is absent.
uint32_t ReadAt(const NvmOptionDevice& d, uint16_t option, NvmOptionInstance instance, uint64_t* value) {
  *value = 0;
  const NvmOptionRow* row = niciNvmFindOptionRow(option, d.ChipBit);
  if (!row) return 0;
  NvmOptionReading r;
  uint32_t status = niciNvmReadOption(d, *row, instance, false, &r);
  if (status == 0) *value = r.Number;
  else LibDebug("Reading option %u for a rule failed: 0x%x", option, status);
  return status;
}

uint32_t Read(const Check& c, uint16_t option, uint64_t* value) {
  const NvmOptionRow* other = niciNvmFindOptionRow(option, c.Device.ChipBit);
  if (!other) {
    *value = 0;
    return 0;
  }
  return ReadAt(c.Device, option, InstanceFor(*other, c.Row, c.Instance), value);
}

uint32_t PortCount(const Check& c, uint32_t* ports) {
  uint32_t status = niciNvmCheckPortMode(c.Device, ports);
  if (status != 0 || *ports == 0) {
    LibDebug("Unable to get the device port mode. Status : 0x%x", status);
    return c.Refuse(NVM_CMD_STATUS_PORT_MODE_UNREADABLE, "Unable to get the device port mode.");
  }
  return 0;
}

// The port of a physical function, from its port_num option.
uint32_t PortOfFunction(const NvmOptionDevice& d, uint16_t function, uint16_t* port) {
  uint64_t v = 0;
  uint32_t status = ReadAt(d, NVM_OPT_PORT_NUM, {true, function}, &v);
  *port = uint16_t(v);
  return status;
}

uint32_t FlagsExt(uint32_t handle, uint32_t* flags) {
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  if (ex.Status() != 0) return TAMSEL_STATUS_INVALID_HANDLE;
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  uint32_t status = ex.Send();
  const uint32_t got = ex.Get32(QrixFuncQcapsResponse::FLAGS_EXT);
  status = ex.Result(status);
  *flags = status == 0 ? got : 0;
  return status;
}

// "1", "1 and 2", "1, 2 and 3".
std::string JoinIndexes(const std::vector<uint16_t>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) s += i + 1 == v.size() ? " and " : ", ";
    s += std::to_string(v[i]);
  }
  return s;
}

// The same value written for every port (index_0 = port).
void WriteEveryInstance(const Check& c, uint32_t count, uint64_t value) {
  c.Plan->Writes.clear();
  c.Plan->Failures.clear();
  for (uint32_t i = 0; i < count; ++i)
    c.Plan->Writes.push_back(niciNvmScalarWrite(c.Row, {true, uint16_t(i)}, value));
}

// ---- Rules that only need another option to hold a value. ----

enum class Needs { NonZero, NotOne, One };

struct DependencyRule {
  uint16_t Option;
  uint16_t Other;
  Needs Condition;
  const char* ReadFailure;  // null: the read's status alone
  uint32_t ReadFailureStatus;  // 0: the read's status
  const char* Message;      // may name the option (%s)
  const char* Second;       // a second line, or null
  uint32_t Status;
};

const DependencyRule kDependencies[] = {
    {NVM_OPT_PORT_HIDE, NVM_OPT_PORT_HIDE_CAPABLE, Needs::NonZero, nullptr, 0,
     "Port hide configuration is not supported on this hardware.", kNotOnConfig, NVM_CMD_STATUS_NOT_ON_THIS_CONFIG},
    {NVM_OPT_MF_MODE, NVM_OPT_NPAR_CAPABLE, Needs::NonZero, nullptr, 0,
     "MF mode configuration is not supported on this hardware", nullptr, NVM_CMD_STATUS_MF_MODE_UNSUPPORTED},
    {NVM_OPT_SUPPORT_RDMA, NVM_OPT_RDMA_CAPABLE, Needs::NonZero, nullptr, 0, "Please enable 'rdma_capable' to set '%s'",
     nullptr, NVM_CMD_STATUS_RDMA_CAPABLE_NEEDED},
    {NVM_OPT_MAGIC_PACKET_WOL, NVM_OPT_WOL_CAPABLE, Needs::NonZero, "Failed to get nvm option SHARED_WOL_CAPABLE_NUM",
     0, "Failed to configure magic_packet_wol as wol_capable is disabled.", nullptr, NVM_CMD_STATUS_WOL_DISABLED},
    {NVM_OPT_DCBX_MODE, NVM_OPT_DISABLE_LLDP_NEAREST_BRIDGE, Needs::NotOne, nullptr, 0,
     "disable_lldp_nearest_bridge is set to true, cannot configure dcbx_mode", nullptr,
     NVM_CMD_STATUS_DCBX_LLDP_DISABLED},
    {NVM_OPT_LLDP_NEAREST_BRIDGE, NVM_OPT_DISABLE_LLDP_NEAREST_BRIDGE, Needs::NotOne, nullptr, 0,
     "disable_lldp_nearest_bridge is set to true, cannot configure lldp_nearest_bridge", nullptr,
     NVM_CMD_STATUS_LLDP_LLDP_DISABLED},
    {NVM_OPT_FORWARD_ERROR_CORRECTION, NVM_OPT_FIRMWARE_LINK_SPEED_D0, Needs::NonZero,
     "Failed to get nvm option PORT_LINK_SPEED_FW_NUM", 0,
     "Failed to configure forward_error_correction as firmware_link_speed_d0 is set to autoneg.", nullptr,
     NVM_CMD_STATUS_FEC_AUTONEG},
    {NVM_OPT_BW_RESERVATION, NVM_OPT_BW_RESERVATION_VALID, Needs::One,
     "Failed to get nvm option FUNC_BW_RESERVATION_VALID_NUM", 0,
     "Setting option %s value not honored as bw_reservation_valid is set to zero.", nullptr,
     NVM_CMD_STATUS_BW_RESERVATION_INVALID},
    {NVM_OPT_STAG_TPID, NVM_OPT_STAG_TPID_VALID, Needs::NonZero, "Failed to configure nvm option stag_tpid.",
     NVM_CMD_STATUS_STAG_TPID_READ, "stag_tpid_valid option is disabled. Cannot configure stag_tpid.", nullptr,
     NVM_CMD_STATUS_STAG_TPID_INVALID},
};

uint32_t CheckDependency(const Check& c, const DependencyRule& rule) {
  uint64_t v = 0;
  uint32_t status = Read(c, rule.Other, &v);
  if (status != 0) {
    if (rule.ReadFailure) c.Msg->Errors.push_back(rule.ReadFailure);
    return rule.ReadFailureStatus ? rule.ReadFailureStatus : status;
  }
  bool ok = rule.Condition == Needs::NonZero ? v != 0 : rule.Condition == Needs::NotOne ? v != 1 : v == 1;
  if (ok) return 0;
  c.Msg->Errors.push_back(niciFormat(rule.Message, c.Row.Name));
  if (rule.Second) c.Msg->Errors.push_back(rule.Second);
  return rule.Status;
}

// ---- Rules by adapter family. ----

struct FamilyRule {
  uint16_t Option;
  uint32_t Lowest, Highest;  // DeviceFamily range that may set the option
};

const FamilyRule kFamilies[] = {
    {NVM_OPT_MAGIC_PACKET_WOL, 0, 0x1003},       {NVM_OPT_SPDM_MCTP_SMBUS, 0x1003, 0xFFFF},
    {NVM_OPT_SPDM_MCTP_PCIEVDM, 0x1003, 0xFFFF}, {NVM_OPT_4EP_TX_MIN_RATE, 0x1003, 0xFFFF},
    {NVM_OPT_4EP_TX_MAX_RATE, 0x1003, 0xFFFF},   {NVM_OPT_4QG_RX_MAX_RATE, 0x1003, 0xFFFF},
    {NVM_OPT_PTP_TSIO_PIN_CFG, 0x1003, 0xFFFF},  {NVM_OPT_PTP_SYNC_IN_FREQ, 0x1003, 0xFFFF},
};

// ---- Option-specific rules. ----

uint32_t PortHide(const Check& c, uint64_t value) {
  uint32_t ports = 0;
  if (uint32_t status = PortCount(c, &ports)) return status;
  if (ports == 1) {
    if (value != 0) return c.Refuse(NVM_CMD_STATUS_PORT_HIDE_VALUE, "Port hide configuration is not supported on this hardware.");
    c.Msg->Lines.push_back("In Single port configuration, indicating none of the ports are hidden.");
    return 0;
  }
  if (value > 1)
    return c.Refuse(NVM_CMD_STATUS_PORT_HIDE_VALUE, "Invalid value provided. Please run '--optionhelp' for supported values.");
  return 0;
}

uint32_t PortHideCapable(const Check& c) {
  uint32_t ports = 0;
  if (uint32_t status = PortCount(c, &ports)) return status;
  if (ports == 1)
    return c.Refuse(NVM_CMD_STATUS_PORT_HIDE_CAPABLE_SINGLE, "Port hide capable configuration is not supported on this hardware.");
  return 0;
}

// The link speed options against the port's PHY: the value's speed must be one the port
// supports; the firmware speeds of a twisted-pair port stay on autoneg.
uint32_t LinkSpeed(const Check& c, uint64_t value) {
  if (value == 0) return 0;
  NicPortPhyConfig phy;
  if (nicGetPortPhyConfig(c.Device.Handle, c.Instance.Index, &phy) != 0)
    return c.Refuse(NVM_CMD_STATUS_PHY_CONFIG_FAILED, "Retrieving per port phy configuration is unsuccessful.");
  if (c.Row.Option != NVM_OPT_DRV_LINK_SPEED && phy.MediaType == MEDIA_TWISTED_PAIR)
    return c.Refuse(NVM_CMD_STATUS_TWISTED_PAIR_AUTONEG, "A 10GBaseT board only allows Autoneg.");
  const char* name = niciNvmValueName(c.Row, int32_t(value));
  if (!name) return c.Refuse(TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND, "Failed to get list of supported speeds.");
  std::vector<std::string> speeds = nicPortSupportedSpeedNames(phy);
  if (std::find(speeds.begin(), speeds.end(), name) != speeds.end()) return 0;
  std::string list;
  for (const std::string& s : speeds) list += (list.empty() ? "" : ", ") + s;
  return c.Refuse(NVM_CMD_STATUS_SPEED_UNSUPPORTED, "Failed to set given speed.",
                  niciFormat("%s %s", list.c_str(), "are FW supported speeds."));
}

// Energy-efficient Ethernet is a twisted-pair feature; forward error correction is not.
uint32_t MediaRule(const Check& c) {
  NicPortPhyConfig phy;
  if (nicGetPortPhyConfig(c.Device.Handle, c.Instance.Index, &phy) != 0)
    return c.Refuse(NVM_CMD_STATUS_PHY_CONFIG_FAILED, "Retrieving per port phy configuration is unsuccessful.");
  bool twisted = phy.MediaType == MEDIA_TWISTED_PAIR;
  if (c.Row.Option == NVM_OPT_FORWARD_ERROR_CORRECTION && twisted)
    return c.Refuse(NVM_CMD_STATUS_FEC_TWISTED_PAIR, niciFormat("'%s' is not supported for 1G and 10G link speeds", c.Row.Name));
  if (c.Row.Option == NVM_OPT_EEE_PWR_SAVE_MODE && !twisted)
    return c.Refuse(NVM_CMD_STATUS_EEE_NOT_TWISTED_PAIR, niciFormat("'%s' only supported for 10GBASE-T controllers", c.Row.Name));
  return 0;
}

uint32_t PortOperationMode(const Check& c, uint64_t value) {
  if (value == 0) return 0;
  uint64_t capability = 0;
  if (uint32_t status = Read(c, NVM_OPT_PORT_OPERATION_CAPABILITY, &capability)) return status;
  uint64_t bit = value >= 1 && value <= 13 ? 1ull << (value - 1) : 0;
  if ((capability & bit) == 0) return c.Refuse(NVM_CMD_STATUS_PORT_OPERATION_MODE, "Unsupported value by hardware.");
  return 0;
}

uint32_t Partitions(const Check& c, uint64_t value) {
  uint32_t ports = 0;
  if (uint32_t status = PortCount(c, &ports)) return status;
  uint32_t limit = MAX_PARTITIONS / ports;
  if (value > limit)
    return c.Refuse(NVM_CMD_STATUS_PARTITIONS_RANGE,
                    niciFormat("Invalid value provided. Valid value is 1 to %u for the current configuration", limit));
  LibDebug("Value %d will be applied for all the ports", int(value));
  WriteEveryInstance(c, ports, value);
  return 0;
}

// number_of_vfs_per_pf of every PF, in PF order.
uint32_t VfsOfEveryPf(const Check& c, std::vector<uint64_t>* vfs) {
  vfs->assign(c.Device.PfCount, 0);
  for (uint16_t pf = 0; pf < c.Device.PfCount; ++pf)
    if (uint32_t status = ReadAt(c.Device, NVM_OPT_NUMBER_OF_VFS_PER_PF, {true, pf}, &(*vfs)[pf])) return status;
  return 0;
}

uint32_t VfsPerPf(const Check& c, uint64_t value) {
  if (c.Device.PfCount == 0) return c.Refuse(NVM_CMD_STATUS_PF_COUNT_FAILED, "Get Device PF count failed.");
  if (c.Device.DeviceType >= 8) {
    // The adapter's VFs are shared by all its PFs.
    std::vector<uint64_t> vfs;
    if (uint32_t status = VfsOfEveryPf(c, &vfs))
      return c.Refuse(status, "Failed to read number of active VF's");
    uint64_t others = 0;
    for (size_t pf = 0; pf < vfs.size(); ++pf)
      if (pf != c.Instance.Index) others += vfs[pf];
    if (others > MAX_VFS || value > MAX_VFS - others)
      return c.Refuse(NVM_CMD_STATUS_VFS_SUM, "Invalid value provided. Sum of VF's for all the",
                      niciFormat("%7s %s %u", "", "active PF's exceeds", MAX_VFS));
    return 0;
  }
  if (value > MAX_VFS)
    return c.Refuse(NVM_CMD_STATUS_VFS_ADAPTER_MAX,
                    niciFormat("Invalid value provided. Maximum value for this adapter is %u", MAX_VFS));
  // Each port has an equal share, divided among the port's PFs.
  uint32_t ports = 0;
  if (uint32_t status = PortCount(c, &ports)) return status;
  uint16_t port = 0;
  if (uint32_t status = PortOfFunction(c.Device, c.Instance.Index, &port)) return status;
  uint32_t portPfs = 0;
  for (uint16_t pf = 0; pf < c.Device.PfCount; ++pf) {
    uint16_t p = 0;
    if (uint32_t status = PortOfFunction(c.Device, pf, &p)) return status;
    if (p == port) ++portPfs;
  }
  if (portPfs == 0) return c.Refuse(NVM_CMD_STATUS_PORT_PF_COUNT, "Failed to get port pf count");
  uint32_t limit = MAX_VFS / ports / portPfs;
  if (value > limit)
    return c.Refuse(NVM_CMD_STATUS_VFS_PF_MAX,
                    niciFormat("Invalid value provided. Max %u VF's can be configured on this PF", limit));
  return 0;
}

bool IsNparMode(uint64_t mode) { return mode == 2 || mode == 3 || mode == 4 || mode == MF_MODE_NPAR_1_2; }

uint32_t MfMode(const Check& c, uint64_t value) {
  if (value == MF_MODE_NPAR_1_2) {
    uint32_t flags = 0;
    if (uint32_t status = FlagsExt(c.Device.Handle, &flags))
      return c.Refuse(status, "Unsussessful to configure port_mf_mode");
    uint64_t capable = 0;
    if (flags & QrixFuncQcapsResponse::FLAGS_EXT_NPAR_1_2)
      if (uint32_t status = Read(c, NVM_OPT_NPAR_1_2_CAPABLE, &capable)) return status;
    if (capable == 0)
      return c.Refuse(NVM_CMD_STATUS_NPAR_1_2_UNSUPPORTED, "Configure NPAR_1.2 is not supported on this hardware.");
  }
  std::vector<uint64_t> vfs;
  if (value > 1) {
    if (c.Device.PfCount == 0) return c.Refuse(NVM_CMD_STATUS_PF_COUNT_FAILED, "Get Device PF count failed.");
    if (uint32_t status = VfsOfEveryPf(c, &vfs))
      return c.Refuse(status, "Failed to read number of active VF's");
  }
  if (value >= 2 && value <= 4) {
    // NPAR gives every partition its own VFs: the total may not pass the adapter's limit.
    uint64_t sum = 0;
    for (uint64_t v : vfs) sum += v;
    if (sum > MAX_VFS) {
      c.Msg->Errors.push_back(
          "Switching to NPAR mode is not allowed. If NPAR mode is used with current configuration");
      c.Msg->Errors.push_back("the allocation of VFs will exceed the maximum number of VFs for the device.");
      c.Msg->Errors.push_back(niciFormat("Sum of VFs allocated for NPAR mode is %llu. Maximum VFs for the device is %u",
                                         (unsigned long long)sum, MAX_VFS));
      c.Msg->Errors.push_back(niciFormat(
          "Please adjust \"number_of_vfs_per_pf\" option to bring total to %u or less and then a change", MAX_VFS));
      c.Msg->Errors.push_back("to NPAR mode will be allowed.");
      return NVM_CMD_STATUS_NPAR_VFS_EXCEEDED;
    }
  }
  if (value > 1) {
    uint64_t sriov = 0;
    if (uint32_t status = ReadAt(c.Device, NVM_OPT_ENABLE_SRIOV, {}, &sriov)) return status;
    std::vector<uint16_t> many;
    for (size_t pf = 0; sriov != 0 && pf < vfs.size(); ++pf)
      if (vfs[pf] > 8) many.push_back(uint16_t(pf));
    if (!many.empty()) {
      c.Msg->Lines.push_back("Note:");
      c.Msg->Lines.push_back(niciFormat("The nvm option \"number_of_vfs_per_pf\" for PF(s) %s will be automatically "
                                        "reset to 8 vf's by the firmware in the next boot.",
                                        JoinIndexes(many).c_str()));
      c.Msg->Lines.push_back(
          "Please ignore the NVM values for \"number_of_vfs_per_pf\" for those physical functions.");
    }
  }
  // The mode is one for the adapter: every port gets it.
  uint32_t ports = 0;
  if (uint32_t status = PortCount(c, &ports)) return status;
  WriteEveryInstance(c, ports, value);
  if (value == MF_MODE_NPAR_1_2) {
    // NPAR 1.2 runs without DCBX and with the VEB switch on the port.
    const NvmOptionRow* dcbx = niciNvmFindOptionRow(NVM_OPT_DCBX_MODE, c.Device.ChipBit);
    const NvmOptionRow* evb = niciNvmFindOptionRow(NVM_OPT_DEFAULT_EVB_MODE, c.Device.ChipBit);
    c.Plan->Failures.assign(c.Plan->Writes.size(), {});
    if (dcbx) {
      c.Plan->Writes.push_back(niciNvmScalarWrite(*dcbx, c.Instance, 0));
      c.Plan->Failures.push_back({"Failed to set port DCBX mode to 0.", NVM_CMD_STATUS_DCBX_RESET_FAILED});
    }
    if (evb) {
      c.Plan->Writes.push_back(niciNvmScalarWrite(*evb, c.Instance, 1));
      c.Plan->Failures.push_back({"Failed to set default EVB mode to 1.", NVM_CMD_STATUS_EVB_RESET_FAILED});
    }
  }
  return 0;
}

// In an NPAR mode the VF vector count is one for all PFs.
uint32_t MsixPerVf(const Check& c, uint64_t value) {
  uint16_t port = 0;
  uint32_t status = PortOfFunction(c.Device, c.Instance.Index, &port);
  uint64_t mode = 0;
  const NvmOptionRow* mf = niciNvmFindOptionRow(NVM_OPT_MF_MODE, c.Device.ChipBit);
  if (status == 0 && mf) status = ReadAt(c.Device, NVM_OPT_MF_MODE, {true, port}, &mode);
  if (status != 0) {
    LibDebug("Check for NPAR failed. 0x%x", status);
    return c.Refuse(status, "Unable to read the port's multi-function mode.");
  }
  if (!IsNparMode(mode)) return 0;
  WriteEveryInstance(c, c.Device.PfCount, value);
  LibDebug("Returning as operation successful for NPAR mode.");
  return 0;
}

uint32_t StagTpid(const Check& c, uint64_t value) {
  if (value == 0x9100 || value == 0x88A8) return 0;
  return c.Refuse(NVM_CMD_STATUS_STAG_TPID_VALUE, "Failed to configure nvm option stag_tpid.",
                  "The valid values are 0x9100 or 0x88a8.");
}

uint32_t HostTypeRule(const Check& c) {
  uint16_t flags = 0;
  if (uint32_t status = niciNvmHostTypeFlags(c.Device.Handle, &flags)) return status;
  if (flags & HOST_TYPE_MULTI_HOST) return 0;
  return c.Refuse(NVM_CMD_STATUS_NOT_ON_THIS_HARDWARE,
                  niciFormat("Setting option(%s) value does not support on this hardware.", c.Row.Name));
}

}  // namespace

bool niciNvmRuleGatedValue(const NvmOptionRow& row, uint64_t value) {
  return row.Option == NVM_OPT_MF_MODE && value == MF_MODE_NPAR_1_2;
}

uint32_t niciNvmCheckSetRules(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                              NvmOptionWritePlan* plan, NvmOptionMessages* msg) {
  if (plan->Writes.empty()) return 0;
  const Check c{device, row, instance, plan, msg};
  const uint64_t value = plan->Writes.size() == 1 ? niciNvmPlannedValue(*plan) : 0;

  for (const FamilyRule& f : kFamilies)
    if (f.Option == row.Option && (device.DeviceFamily < f.Lowest || device.DeviceFamily > f.Highest))
      return c.Refuse(NVM_CMD_STATUS_NOT_ON_THIS_HARDWARE, niciFormat(kNotOnHardware, row.Name));
  if (row.Option == NVM_OPT_ENABLE_POWER_REDUCTION && (device.DeviceFamily == 0x1002 || device.DeviceFamily == 0x1003))
    return c.Refuse(NVM_CMD_STATUS_NOT_ON_THIS_HARDWARE, niciFormat(kNotOnHardware, row.Name));
  if (row.Option == NVM_OPT_ENABLE_ADAPTER_ERROR_RECOVERY && device.DeviceFamily == 0x1001) {
    uint64_t soc = 0;
    if (uint32_t status = Read(c, NVM_OPT_SECURITY_SOC, &soc))
      return c.Refuse(status, "Failed to get nvm option SHARED_SECURITY_SOC_NUM");
    if (soc != 0)
      return c.Refuse(NVM_CMD_STATUS_NOT_ON_THIS_HARDWARE,
                      niciFormat("Setting option(%s) does not support on this hardware", row.Name));
  }
  // The port's media decides before any setting the option depends on.
  if (row.Option == NVM_OPT_EEE_PWR_SAVE_MODE || row.Option == NVM_OPT_FORWARD_ERROR_CORRECTION)
    if (uint32_t status = MediaRule(c)) return status;
  for (const DependencyRule& rule : kDependencies)
    if (rule.Option == row.Option)
      if (uint32_t status = CheckDependency(c, rule)) return status;

  switch (row.Option) {
    case NVM_OPT_PORT_HIDE: return PortHide(c, value);
    case NVM_OPT_PORT_HIDE_CAPABLE: return PortHideCapable(c);
    case NVM_OPT_PORT_OPERATION_MODE: return PortOperationMode(c, value);
    case NVM_OPT_MF_MODE: return MfMode(c, value);
    case NVM_OPT_DRV_LINK_SPEED:
    case NVM_OPT_FIRMWARE_LINK_SPEED_D0:
    case NVM_OPT_FIRMWARE_LINK_SPEED_D3: return LinkSpeed(c, value);
    case NVM_OPT_LLDP_NEAREST_BRIDGE: {
      if (value != 0) return 0;
      uint64_t dcbx = 0;
      if (uint32_t status = Read(c, NVM_OPT_DCBX_MODE, &dcbx))
        return c.Refuse(status, "Failed to get nvm option PORT_DCBX_MODE_NUM");
      if (dcbx != 0)
        return c.Refuse(NVM_CMD_STATUS_LLDP_DCBX_ENABLED, "dcbx_mode is enabled, cannot disable lldp_nearest_bridge");
      return 0;
    }
    case NVM_OPT_NUMBER_OF_VFS_PER_PF: return VfsPerPf(c, value);
    case NVM_OPT_MSIX_VECTORS_PER_VF: return MsixPerVf(c, value);
    case NVM_OPT_NUM_PARTITIONS_PER_PORT: return Partitions(c, value);
    case NVM_OPT_SUPPORT_RDMA:
      if (device.ChipGeneration == 4 && instance.Index >= 4 && value == 1)
        return c.Refuse(NVM_CMD_STATUS_RDMA_NOT_ON_PF, niciFormat("Setting %s is not suported on this PF.", row.Name));
      return 0;
    case NVM_OPT_TEMPERATURE_CRITICAL_THRESHOLD_IN_DEGREES_CELSIUS:
      if (value >= 256)
        return c.Refuse(NVM_CMD_STATUS_TEMPERATURE_RANGE,
                        "Failed to configure temperature_critical_threshold_in_degrees_celsius. Valid values are in "
                        "the range from 0 to 255.");
      return 0;
    case NVM_OPT_STAG_TPID: return StagTpid(c, value);
    case NVM_OPT_MH_PORT_BREAKOUT_MODE: return HostTypeRule(c);
    default: return 0;
  }
}
