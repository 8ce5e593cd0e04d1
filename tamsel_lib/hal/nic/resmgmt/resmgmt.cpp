// Resource management over the per-PF NVM options (see resmgmt.h).
#include "tamsel_lib/hal/nic/resmgmt/resmgmt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/device/nic_discovery_rules.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/resmgmt/resmgmt_messages.h"

namespace {

namespace O = ResmgmtOptions;

constexpr uint32_t kAccessDenied = TAMSEL_FW_STATUS_BASE | 3;
constexpr const char* kColdBootAdvice = "A system cold boot is needed for configuration package update to take effect.";

// The PFs one request handles: their handles and instances, in order.
struct HandledPfs {
  TamselDevice* Selected = nullptr;
  std::vector<uint32_t> Handles;
  std::vector<uint16_t> Instances;
  std::vector<uint32_t> Adapter;  // every PF of the adapter, instance = position
};

// One adapter: the same PCI segment and bus, and the same serial number unless one of the two
// could not be read (then the bus alone decides). Functions on other buses never join, even with
// a serial number that reads the same.
bool SameAdapter(const TamselDevice& a, const TamselDevice& b) {
  if (b.ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC || b.InterfaceType != TAMSEL_INTERFACE_TYPE_NIC) return false;
  if (a.Info.Segment != b.Info.Segment || a.Info.Bus != b.Info.Bus) return false;
  auto unread = [](const TamselDevice& d) {
    return std::strncmp(d.Info.SerialNumber, NIC_SERIAL_NONE, TAMSEL_SERIAL_CHARS) == 0;
  };
  return unread(a) || unread(b) || std::strncmp(a.Info.SerialNumber, b.Info.SerialNumber, TAMSEL_SERIAL_CHARS) == 0;
}

std::vector<uint32_t> AdapterOf(const TamselDevice& selected) {
  std::vector<uint32_t> handles;
  const uint32_t count = TamselDeviceListCount();
  for (uint32_t h = 1; h <= count; ++h) {
    const TamselDevice* d = TamselFindDevice(h);
    if (d != nullptr && SameAdapter(selected, *d)) handles.push_back(h);
  }
  return handles;
}

uint16_t InstanceOf(const std::vector<uint32_t>& adapter, uint32_t handle) {
  auto it = std::find(adapter.begin(), adapter.end(), handle);
  return uint16_t(it == adapter.end() ? 0 : it - adapter.begin());
}

// The PFs of the request: the selected one alone for a PF count of 1, else the adapter's first
// PF count PFs (instances above the options' last instance cannot be addressed).
void Handle(TamselDevice* selected, uint32_t handle, uint32_t pfCount, HandledPfs* pfs) {
  pfs->Selected = selected;
  pfs->Adapter = AdapterOf(*selected);
  if (pfCount == 1) {
    pfs->Handles.push_back(handle);
    pfs->Instances.push_back(InstanceOf(pfs->Adapter, handle));
    return;
  }
  for (size_t n = 0; n < pfs->Adapter.size() && n < pfCount; ++n) {
    if (n > O::MAX_INSTANCE) {
      LibDebug("FunctionNumber %zu out of Bandwidth array range, skipping", n);
      break;
    }
    pfs->Handles.push_back(pfs->Adapter[n]);
    pfs->Instances.push_back(uint16_t(n));
  }
}

uint32_t GetField(uint32_t handle, const ResmgmtOptionField& f, uint16_t instance, uint64_t* value,
                  ResmgmtOption* r);
uint32_t SetField(uint32_t handle, const ResmgmtOptionField& f, uint16_t instance, uint64_t value, ResmgmtOption* r);

uint32_t Get(uint32_t handle, const ResmgmtOptionField& f, uint16_t instance, uint64_t* value, ResmgmtOption* r) {
  return GetField(handle, f, instance, value, r);
}

// The writes of one set, with the values they replaced, so that a failure part way can put
// every PF back as it was.
class SetJournal {
 public:
  explicit SetJournal(ResmgmtOption* r) : r_(r) {}

  uint32_t Write(uint32_t handle, const ResmgmtOptionField& f, uint16_t instance, uint64_t value) {
    if (!Known(handle, f.Option, instance)) {
      uint64_t old = 0;
      uint32_t status = Get(handle, f, instance, &old, r_);
      if (status != 0) return status;
      // Kept before the write: a write that fails may still have reached the NVM.
      entries_.push_back({handle, f, instance, old});
    }
    return SetField(handle, f, instance, value, r_);
  }

  uint32_t Flush(uint32_t handle, const char* what, const char* interfaceName) {
    uint32_t status = niciNvmFlush(handle);
    if (status != 0) {
      LibDebug("%s: NVM Flush failed while setting %s for interface %s", "niciResmgmt", what, interfaceName);
      r_->Errors.push_back(niciFormat("NVM flush failed while setting %s for interface %s, status=0x%x", what,
                                      interfaceName, status));
    }
    return status;
  }

  // Puts the old values back, newest first, and flushes each PF touched. The PFs that keep a
  // changed value are named.
  void Undo() {
    if (entries_.empty()) return;
    std::vector<uint16_t> failed, restored;
    std::vector<uint32_t> handles;
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
      if (SetField(e->Handle, e->Field, e->Instance, e->Old, r_) != 0)
        Add(&failed, e->Instance);
      if (std::find(handles.begin(), handles.end(), e->Handle) == handles.end()) handles.push_back(e->Handle);
    }
    for (uint32_t h : handles) {
      if (niciNvmFlush(h) != 0)
        for (const Entry& e : entries_)
          if (e.Handle == h) Add(&failed, e.Instance);
    }
    for (const Entry& e : entries_)
      if (std::find(failed.begin(), failed.end(), e.Instance) == failed.end()) Add(&restored, e.Instance);
    std::sort(failed.begin(), failed.end());
    std::sort(restored.begin(), restored.end());
    for (uint16_t pf : restored) r_->Lines.push_back(niciFormat("PF %u: the previous settings were put back.", pf));
    for (uint16_t pf : failed)
      r_->Errors.push_back(niciFormat("PF %u: the previous settings could not be put back; its resource settings are "
                                      "changed.",
                                      pf));
  }

 private:
  struct Entry {
    uint32_t Handle;
    ResmgmtOptionField Field;
    uint16_t Instance;
    uint64_t Old;
  };
  bool Known(uint32_t handle, uint16_t option, uint16_t instance) const {
    for (const Entry& e : entries_)
      if (e.Handle == handle && e.Field.Option == option && e.Instance == instance) return true;
    return false;
  }
  static void Add(std::vector<uint16_t>* list, uint16_t pf) {
    if (std::find(list->begin(), list->end(), pf) == list->end()) list->push_back(pf);
  }
  ResmgmtOption* r_;
  std::vector<Entry> entries_;
};

// Ends a set: on failure the journal puts the PFs back; on success the reset advice follows.
uint32_t FinishSet(const HandledPfs& pfs, ResmgmtOption* r, SetJournal* journal, uint32_t status) {
  if (status != 0) {
    journal->Undo();
    return status;
  }
  const TamselDeviceInfo& info = pfs.Selected->Info;
  const uint32_t type = nicLookupBoard(info.DeviceId, info.SubsystemId).FamilyCode;
  if (type <= 5 || type >= 8) {
    if (r->AdviceToBuffer)
      std::snprintf(r->Advice, sizeof r->Advice, "%s", kColdBootAdvice);
    else
      r->Lines.push_back(kColdBootAdvice);
  }
  return 0;
}

bool Fraction(uint64_t v) { return v % 100 != 0; }

// 0 when PF instance n may carry RoCE.
uint32_t IsRoCEDevice(uint32_t handle, uint16_t instance, ResmgmtOption* r) {
  uint64_t value = 0;
  uint32_t status = Get(handle, O::RDMA_CAPABLE, 0, &value, r);
  if (status == TAMSEL_STATUS_NOT_SUPPORTED) {
    LibDebug("Unsupported NVM option. Status=%x", status);
    return status;
  }
  if (status != 0) {
    LibDebug("Failed to get rdma_capable option (161). Status=%x", status);
    return TAMSEL_STATUS_FAILED;
  }
  if (value == 0) {
    LibDebug("Error : Please set rdma_capable option (161)");
    return TAMSEL_STATUS_RESMGMT_NO_ROCE_PF;
  }
  status = Get(handle, O::SUPPORT_RDMA, instance, &value, r);
  if (status != 0) {
    LibDebug("Failed to get rdma_capable option (506) for PF%u. Status=%x", instance, status);
    return status;
  }
  if (value == 0) {
    LibDebug("Error : Please set rdma_capable option (506) for PF%u", instance);
    return TAMSEL_STATUS_RESMGMT_NO_ROCE_PF;
  }
  return 0;
}

// 0 when a PF handled has the maximal strategy, else 1.
uint32_t IsMaxStrategy(const HandledPfs& pfs, ResmgmtOption* r) {
  for (size_t k = 0; k < pfs.Handles.size(); ++k) {
    uint64_t strategy = 0;
    if (Get(pfs.Handles[k], O::STRATEGY, pfs.Instances[k], &strategy, r) != 0) {
      LibDebug("Failed to get Reservation Strategy Value");
      return 1;
    }
    if (strategy == RESMGMT_STRATEGY_MAXIMAL) return 0;
  }
  return 1;
}

uint32_t Profile(const HandledPfs& pfs, ResmgmtOption* r) {
  if (r->PfCount == 0) {
    LibDebug("Invalid PF count");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  const uint64_t share = 100 / r->PfCount;
  if (r->Operation == RESMGMT_OP_GET) {
    r->Profile = RESMGMT_PROFILE_SYMMETRIC;
    bool minimal = true;
    for (size_t k = 0; k < pfs.Handles.size(); ++k) {
      uint64_t min = 0, max = 0, strategy = 0;
      uint32_t status = Get(pfs.Handles[k], O::MIN_VALUE, pfs.Instances[k], &min, r);
      if (status != 0) return LibDebug("Failed to get Dynamic Minimum Value"), status;
      status = Get(pfs.Handles[k], O::MAX_VALUE, pfs.Instances[k], &max, r);
      if (status != 0) return LibDebug("Failed to get Dynamic Maximum Value"), status;
      status = Get(pfs.Handles[k], O::STRATEGY, pfs.Instances[k], &strategy, r);
      if (status != 0) return LibDebug("Failed to get Reservation Strategy Value"), status;
      if (strategy == RESMGMT_STRATEGY_MINIMAL) minimal = true;
      if (strategy == RESMGMT_STRATEGY_MAXIMAL) minimal = false;
      if (min / 100 != share || max / 100 != share || minimal) r->Profile = RESMGMT_PROFILE_ASYMMETRIC;
    }
    return 0;
  }
  if (r->Profile != RESMGMT_PROFILE_SYMMETRIC) {
    LibDebug("Don't support to set Asymmetric profile");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  SetJournal journal(r);
  const bool roce = pfs.Selected->ChipGeneration < 5;
  uint32_t status = 0;
  for (size_t k = 0; k < pfs.Handles.size() && status == 0; ++k) {
    const uint32_t h = pfs.Handles[k];
    const uint16_t pf = pfs.Instances[k];
    if ((status = journal.Write(h, O::MIN_VALUE, pf, share * 100)) != 0) {
      LibDebug("Failed to set Dynamic Minimum Value");
    } else if ((status = journal.Write(h, O::MAX_VALUE, pf, share * 100)) != 0) {
      LibDebug("Failed to set Dynamic Maximum Value");
    } else if (roce && (status = journal.Write(h, O::ROCE_MAX_VALUE, pf, share * 100)) != 0) {
      LibDebug("Failed to set RoCE Maximum Value");
    } else if ((status = journal.Write(h, O::STRATEGY, pf, RESMGMT_STRATEGY_MAXIMAL)) != 0) {
      LibDebug("Failed to set strategy");
    } else {
      status = journal.Flush(h, "profile", TamselFindDevice(h)->InterfaceName.c_str());
    }
  }
  return FinishSet(pfs, r, &journal, status);
}

struct KindOptions {
  ResmgmtOptionField Type;
  ResmgmtOptionField Value;
};

KindOptions OptionsOf(uint16_t kind) {
  switch (kind) {
    case RESMGMT_KIND_MIN: return {O::MIN_TYPE, O::MIN_VALUE};
    case RESMGMT_KIND_MAX: return {O::MAX_TYPE, O::MAX_VALUE};
    case RESMGMT_KIND_ROCE_MAX: return {O::ROCE_MAX_TYPE, O::ROCE_MAX_VALUE};
    default: return {O::MSIX_MAX_TYPE, O::MSIX_MAX_VALUE};
  }
}

uint32_t ValueCheck(const HandledPfs& pfs, ResmgmtOption* r) {
  const uint16_t kind = r->Command;
  const NicChipFamilyRow* family = nullptr;
  if (kind == RESMGMT_KIND_RINGS) {
    family = nicChipFamily(pfs.Selected->Info.DeviceId);
    if (family == nullptr) {
      LibDebug("No chip family for device id 0x%04x", pfs.Selected->Info.DeviceId);
      return TAMSEL_STATUS_RESMGMT_NO_CHIP_FAMILY;
    }
    r->RingLimit = family->RingLimit;
  }
  uint64_t sum = 0;
  for (size_t k = 0; k < pfs.Handles.size(); ++k) {
    const uint16_t v = r->Values[k];
    if (v == 0) {
      LibDebug("Invalid value =%u for PF%u cmd=%u", v, pfs.Instances[k], kind);
      return TAMSEL_STATUS_INVALID_PARAMETER;
    }
    if (kind == RESMGMT_KIND_RINGS && v > family->RingLimit) {
      LibDebug("Error : value provided is greater than %u for %s", family->RingLimit, family->Name);
      return TAMSEL_STATUS_INVALID_PARAMETER;
    }
    if (kind != RESMGMT_KIND_RINGS && v > RESMGMT_PERCENT_FULL) {
      LibDebug("value provided is greater than 100 for instance %u", pfs.Instances[k]);
      return TAMSEL_STATUS_INVALID_PARAMETER;
    }
    sum += v;
  }
  if (kind == RESMGMT_KIND_RINGS) {
    if (sum > family->RingLimit) {
      LibDebug("Error : Total value provided should not exceed %u for %s, please provide the correct values",
               family->RingLimit, family->Name);
      return TAMSEL_STATUS_RESMGMT_TOTAL_EXCEEDED;
    }
    return 0;
  }
  if ((kind != RESMGMT_KIND_MAX || IsMaxStrategy(pfs, r) != 0) && sum > RESMGMT_PERCENT_FULL) {
    LibDebug("Error : Total value provided should not exceed 100, please provide the correct values");
    return TAMSEL_STATUS_RESMGMT_TOTAL_EXCEEDED;
  }
  if (kind == RESMGMT_KIND_ROCE_MAX) {
    for (size_t k = 0; k < pfs.Handles.size(); ++k) {
      uint32_t status = IsRoCEDevice(pfs.Handles[k], pfs.Instances[k], r);
      if (status != 0) return status;
    }
    if (pfs.Handles.size() < r->PfCount) {
      LibDebug("Error : Number of values do not match number of RDMA supported PFs");
      return TAMSEL_STATUS_RESMGMT_ROCE_PF_COUNT;
    }
  }
  return 0;
}

uint32_t MinMax(const HandledPfs& pfs, ResmgmtOption* r) {
  const uint16_t kind = r->Command;
  const KindOptions options = OptionsOf(kind);
  const bool roceGate = kind == RESMGMT_KIND_ROCE_MAX && pfs.Selected->ChipGeneration >= 5;
  if (r->Operation == RESMGMT_OP_GET) {
    r->PfMask = 0;
    for (size_t k = 0; k < pfs.Handles.size(); ++k) {
      if (roceGate) return TAMSEL_STATUS_NOT_SUPPORTED;
      if (kind == RESMGMT_KIND_ROCE_MAX && IsRoCEDevice(pfs.Handles[k], pfs.Instances[k], r) != 0) continue;
      uint64_t value = 0;
      uint32_t status = Get(pfs.Handles[k], options.Value, pfs.Instances[k], &value, r);
      if (status != 0) return LibDebug("Failed to get resource"), status;
      r->Values[k] = uint16_t(std::min<uint64_t>(value, 0xFFFF));
      if (k < RESMGMT_MASK_ENTRIES) r->PfMask |= uint16_t(1u << k);
    }
    if (r->PfMask == 0) {
      LibDebug("No PF rdma capable, please set rdma_capable option(161/506) first");
      return TAMSEL_STATUS_RESMGMT_NO_ROCE_PF;
    }
    return 0;
  }
  if (roceGate) return TAMSEL_STATUS_NOT_SUPPORTED;
  uint32_t status = ValueCheck(pfs, r);
  if (status != 0) return status;
  SetJournal journal(r);
  size_t used = 0;
  for (size_t k = 0; k < pfs.Handles.size() && status == 0; ++k) {
    const uint32_t h = pfs.Handles[k];
    const uint16_t pf = pfs.Instances[k];
    if (kind == RESMGMT_KIND_ROCE_MAX && IsRoCEDevice(h, pf, r) != 0) continue;
    const uint64_t value = r->Values[used++];
    const uint64_t type = kind == RESMGMT_KIND_RINGS ? O::TYPE_COUNT : O::TYPE_PERCENT;
    if ((status = journal.Write(h, options.Type, pf, type)) != 0) {
      LibDebug("nicResmgmtMinMax : Failed to set Value");
      break;
    }
    if ((status = journal.Write(h, options.Value, pf, value)) != 0) {
      LibDebug("Failed to set value");
      break;
    }
    if (kind == RESMGMT_KIND_MIN || kind == RESMGMT_KIND_MAX) {
      // The other bound follows when the new value crosses it.
      const ResmgmtOptionField& other = kind == RESMGMT_KIND_MIN ? O::MAX_VALUE : O::MIN_VALUE;
      uint64_t bound = 0;
      if ((status = Get(h, other, pf, &bound, r)) != 0) {
        LibDebug(kind == RESMGMT_KIND_MIN ? "Failed to get max value" : "Failed to get min value");
        break;
      }
      const bool crosses = kind == RESMGMT_KIND_MIN ? value > bound : value < bound;
      if (crosses) {
        if ((status = journal.Write(h, other, pf, value)) != 0) {
          LibDebug(kind == RESMGMT_KIND_MIN ? "Failed to set max value" : "Failed to set min value");
          break;
        }
        if (kind == RESMGMT_KIND_MIN) {
          r->Lines.push_back(niciFormat("Warning : Minimum value is greater than Maximum for instance %u,", pf));
          r->Lines.push_back("          Max value will be changed to Min");
        } else {
          r->Lines.push_back(niciFormat("Warning : Maximum value is lesser than Minimum for instance %u,", pf));
          r->Lines.push_back("          Min value will be changed to Max");
        }
      }
    }
    status = journal.Flush(h, "min/max", TamselFindDevice(h)->InterfaceName.c_str());
  }
  return FinishSet(pfs, r, &journal, status);
}

uint32_t Strategy(const HandledPfs& pfs, ResmgmtOption* r) {
  if (r->Operation == RESMGMT_OP_GET) {
    r->PfMask = 0;
    for (size_t k = 0; k < pfs.Handles.size(); ++k) {
      uint64_t value = 0;
      uint32_t status = Get(pfs.Handles[k], O::STRATEGY, pfs.Instances[k], &value, r);
      if (status != 0) return LibDebug("Failed to get strategy type"), status;
      r->Strategies[k] = uint16_t(std::min<uint64_t>(value, 0xFFFF));
      if (k < RESMGMT_MASK_ENTRIES) r->PfMask |= uint16_t(1u << k);
    }
    return 0;
  }
  bool maximal = false;
  for (size_t k = 0; k < pfs.Handles.size(); ++k) {
    if (r->Strategies[k] > RESMGMT_STRATEGY_MINIMAL_STATIC) {
      LibDebug("Invalid strategy type =%u for PF%u", r->Strategies[k], pfs.Instances[k]);
      return TAMSEL_STATUS_INVALID_PARAMETER;
    }
    maximal = maximal || r->Strategies[k] == RESMGMT_STRATEGY_MAXIMAL;
  }
  if (maximal) {
    // The maximal strategy reserves each PF's whole maximum: the maximums of every PF of the
    // adapter must fit in 100 %.
    uint64_t sum = 0;
    for (size_t n = 0; n < pfs.Adapter.size() && n <= O::MAX_INSTANCE; ++n) {
      uint64_t max = 0;
      if (Get(pfs.Adapter[n], O::MAX_VALUE, uint16_t(n), &max, r) != 0) {
        LibDebug("Failed to get Max value");
        return TAMSEL_STATUS_FAILED;
      }
      sum += max;
    }
    if (sum > RESMGMT_PERCENT_FULL) {
      LibDebug("Error : Cannot set Maximal Strategy as sum of MAX exceeds 100");
      return TAMSEL_STATUS_RESMGMT_MAXIMAL_OVER_100;
    }
  }
  SetJournal journal(r);
  uint32_t status = 0;
  for (size_t k = 0; k < pfs.Handles.size() && status == 0; ++k) {
    const uint32_t h = pfs.Handles[k];
    if ((status = journal.Write(h, O::STRATEGY, pfs.Instances[k], r->Strategies[k])) != 0) {
      LibDebug("Failed to set Value");
      break;
    }
    status = journal.Flush(h, "strategy", TamselFindDevice(h)->InterfaceName.c_str());
  }
  return FinishSet(pfs, r, &journal, status);
}

NvmOption OptionTransfer(const ResmgmtOptionField& f, uint16_t instance, uint16_t operation) {
  NvmOption o;
  o.Option = f.Option;
  o.MaxInstance = O::MAX_INSTANCE;
  o.Operation = operation;
  o.Length = f.Bits;
  o.NumberOfBytes = uint16_t((f.Bits + 7) / 8);
  o.Dimensions = f.Dimensions;
  o.Index[0] = f.Dimensions != 0 ? instance : 0;
  return o;
}

uint32_t GetField(uint32_t handle, const ResmgmtOptionField& f, uint16_t instance, uint64_t* value,
                  ResmgmtOption* r) {
  *value = 0;
  NvmOption o = OptionTransfer(f, instance, NVM_OPTION_OP_GET);
  uint32_t status = TamselNicNvmOptionGetSetVariable(handle, &o);
  if (status == 0) {
    for (size_t i = 0; i < o.NumberOfBytes && i < 8; ++i) *value |= uint64_t(o.Value[i]) << (8 * i);
    if (f.Bits < 64) *value &= (uint64_t(1) << f.Bits) - 1;
    return 0;
  }
  if (status == kAccessDenied) {
    r->Errors.push_back(niciFormat("Could not access nvm option: \"%s\"[%u]", f.Name, f.Option));
  } else if (status == TAMSEL_STATUS_NOT_SUPPORTED) {
    r->Errors.push_back(niciFormat("nvm option: \"%s\"[%u] is not supported on this device", f.Name, f.Option));
  } else {
    r->Errors.push_back(niciFormat("Failed to get nvm option: \"%s\"[%u]", f.Name, f.Option));
    LibDebug("niciGetResNvmVal: Failed to get nvm option: \"%s\"[%u] rc = %u", f.Name, f.Option, status);
  }
  return status;
}

uint32_t SetField(uint32_t handle, const ResmgmtOptionField& f, uint16_t instance, uint64_t value, ResmgmtOption* r) {
  NvmOption o = OptionTransfer(f, instance, NVM_OPTION_OP_SET);
  for (size_t i = 0; i < o.NumberOfBytes && i < 8; ++i) o.Value[i] = uint8_t(value >> (8 * i));
  uint32_t status = TamselNicNvmOptionGetSetVariable(handle, &o);
  if (status == 0) return 0;
  if (status == kAccessDenied) {
    r->Errors.push_back(niciFormat("access denied while setting nvm option: \"%s\"[%u]", f.Name, f.Option));
  } else if (status == TAMSEL_STATUS_NOT_SUPPORTED) {
    r->Errors.push_back(
        niciFormat("setting nvm option: \"%s\"[%u] is not supported on this device", f.Name, f.Option));
  } else {
    r->Errors.push_back(niciFormat("Failed to set nvm option: \"%s\"[%u]", f.Name, f.Option));
    LibDebug("niciSetResNvmVal : Failed to set nvm option: \"%s\"[%u] rc = %u", f.Name, f.Option, status);
  }
  return status;
}

}  // namespace

uint32_t niciResmgmtAdapterPfs(uint32_t handle, std::vector<uint32_t>* handles) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  *handles = AdapterOf(*d);
  return 0;
}

uint32_t niciResmgmtOwnInstance(uint32_t handle, uint16_t* instance) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  *instance = InstanceOf(AdapterOf(*d), handle);
  return 0;
}

uint32_t niciGetResNvmVal(uint32_t handle, uint16_t option, const char* name, uint16_t instance, uint16_t bits,
                          uint64_t* value, ResmgmtOption* r) {
  return GetField(handle, {option, bits, name}, instance, value, r);
}

uint32_t niciSetResNvmVal(uint32_t handle, uint16_t option, const char* name, uint16_t bits, uint16_t instance,
                          uint64_t value, ResmgmtOption* r) {
  return SetField(handle, {option, bits, name}, instance, value, r);
}

uint32_t niciResmgmt(uint32_t handle, ResmgmtOption* r) {
  if (r == nullptr) {
    LibDebug("resmgmt option pointer is NULL");
    LibDebug("niciResmgmt");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  if (r->Operation > RESMGMT_OP_SET) {
    LibDebug("Invalid option = %u", r->Operation);
    LibDebug("niciResmgmt");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  if (r->Command > RESMGMT_KIND_STRATEGY) {
    LibDebug("Invalid command = %u", r->Command);
    LibDebug("niciResmgmt");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (d->ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC) return TAMSEL_STATUS_NOT_NIC_FAMILY;
  if (r->PfCount == 0 || r->PfCount > RESMGMT_MAX_ENTRIES) {
    LibDebug("Invalid PF count %u", r->PfCount);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  HandledPfs pfs;
  Handle(d, handle, r->PfCount, &pfs);
  for (size_t k = 0; k < pfs.Instances.size(); ++k) r->Instances[k] = pfs.Instances[k];
  switch (r->Command) {
    case RESMGMT_KIND_PROFILE: return Profile(pfs, r);
    case RESMGMT_KIND_STRATEGY: return Strategy(pfs, r);
    default: return MinMax(pfs, r);
  }
}

// ---- Values as the command line gives them. ----

bool niciResmgmtParseValue(const std::string& text, bool ringCount, uint32_t* value, bool* fraction) {
  *value = 0;
  *fraction = false;
  if (text.size() > 255) return false;
  const size_t point = text.find('.');
  *fraction = point != std::string::npos;
  const std::string whole = text.substr(0, point);
  const std::string part = *fraction ? text.substr(point + 1) : "";
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() < 256 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(whole) || (*fraction && !digits(part))) return false;
  if (*fraction && ringCount) return false;
  // Leading zeros carry no value; more digits than fit are "too large", not "no number".
  const size_t first = whole.find_first_not_of('0');
  const std::string integer = first == std::string::npos ? "0" : whole.substr(first);
  const uint64_t limit = ringCount ? 0xFFFF : 655;
  uint64_t n = 0;
  bool tooLarge = integer.size() > 6;
  if (!tooLarge) n = std::stoull(integer);
  tooLarge = tooLarge || n > limit;
  uint64_t hundredths = 0;
  if (*fraction) {
    // Hundredths: ".5" is 50, ".05" is 5; zeros past the second digit change nothing.
    const size_t last = part.find_last_not_of('0');
    const std::string significant = last == std::string::npos ? "" : part.substr(0, last + 1);
    if (significant.size() > 2) return false;
    hundredths = significant.empty() ? 0 : std::stoull((significant + "0").substr(0, 2));
  }
  if (tooLarge) {
    *value = 0x10000;
    return true;
  }
  const uint64_t encoded = ringCount ? n : n * 100 + hundredths;
  *value = encoded > 0xFFFF ? 0x10000 : uint32_t(encoded);
  return true;
}

std::string niciResmgmtValueText(uint16_t value, bool ringCount) {
  if (ringCount || !Fraction(value)) return niciFormat("%u", ringCount ? value : value / 100u);
  std::string fraction = niciFormat("%02u", value % 100u);
  if (fraction.back() == '0') fraction.pop_back();
  return niciFormat("%u.%s", value / 100u, fraction.c_str());
}
