// Device installation services through SetupAPI, loaded from the system folder when first asked
// for (a host without it has no device services rather than a program that cannot start).
#include "tamsel_lib/platform/windows/win_common.h"

#include <cfgmgr32.h>
#include <setupapi.h>

#include "tamsel_lib/platform/windows/windows_platform.h"

namespace {

using winplat::Narrow;
using winplat::Wide;

template <class F>
F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

std::string GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  if (StringFromGUID2(guid, text, 40) <= 0) return {};
  return Narrow(text);
}

class SetupApiDevices : public DeviceInstallServices {
 public:
  ~SetupApiDevices() override {
    if (module_) FreeLibrary(module_);
  }

  uint32_t Load() override {
    if (module_) return DEVICES_OK;
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > 256) return DEVICES_NOT_AVAILABLE;
    const std::wstring path = std::wstring(folder, length) + L"\\setupapi.dll";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return DEVICES_NOT_AVAILABLE;
    getClassDevs_ = Entry<decltype(getClassDevs_)>(module, "SetupDiGetClassDevsW");
    enumInfo_ = Entry<decltype(enumInfo_)>(module, "SetupDiEnumDeviceInfo");
    property_ = Entry<decltype(property_)>(module, "SetupDiGetDeviceRegistryPropertyW");
    instanceId_ = Entry<decltype(instanceId_)>(module, "SetupDiGetDeviceInstanceIdW");
    destroy_ = Entry<decltype(destroy_)>(module, "SetupDiDestroyDeviceInfoList");
    createList_ = Entry<decltype(createList_)>(module, "SetupDiCreateDeviceInfoList");
    openInfo_ = Entry<decltype(openInfo_)>(module, "SetupDiOpenDeviceInfoW");
    setParams_ = Entry<decltype(setParams_)>(module, "SetupDiSetClassInstallParamsW");
    callInstaller_ = Entry<decltype(callInstaller_)>(module, "SetupDiCallClassInstaller");
    installParams_ = Entry<decltype(installParams_)>(module, "SetupDiGetDeviceInstallParamsW");
    nodeStatus_ = Entry<decltype(nodeStatus_)>(module, "CM_Get_DevNode_Status");  // optional
    const bool complete = GetProcAddress(module, "SetupDiEnumDeviceInterfaces") && getClassDevs_ && enumInfo_ &&
                          property_ && instanceId_ && destroy_ && createList_ && openInfo_ && setParams_ &&
                          callInstaller_ && installParams_;
    if (!complete) {
      FreeLibrary(module);
      return DEVICES_NOT_AVAILABLE;
    }
    module_ = module;
    return DEVICES_OK;
  }

  uint32_t EnumeratePresent(const std::string& classGuid, std::vector<DeviceNode>& out) override {
    out.clear();
    if (uint32_t st = Load()) return st;
    GUID guid{};
    DWORD flags = DIGCF_PRESENT;
    if (classGuid.empty()) {
      flags |= DIGCF_ALLCLASSES;
    } else {
      std::wstring text = Wide(classGuid);
      if (FAILED(IIDFromString(text.data(), &guid))) return DEVICES_NOT_FOUND;
    }
    HDEVINFO set = getClassDevs_(classGuid.empty() ? nullptr : &guid, nullptr, nullptr, flags);
    if (set == INVALID_HANDLE_VALUE) return DEVICES_NOT_AVAILABLE;
    for (DWORD index = 0;; ++index) {
      SP_DEVINFO_DATA info{};
      info.cbSize = sizeof info;
      if (!enumInfo_(set, index, &info)) break;  // ERROR_NO_MORE_ITEMS ends the list
      out.push_back(Node(set, info));
    }
    destroy_(set);
    return DEVICES_OK;
  }

  uint32_t ChangeState(const std::string& instanceId, DeviceStateChange change, DeviceChangeScope scope,
                       bool& restartNeeded) override {
    restartNeeded = false;
    if (uint32_t st = Load()) return st;
    HDEVINFO set = createList_(nullptr, nullptr);
    if (set == INVALID_HANDLE_VALUE) return DEVICES_NOT_AVAILABLE;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    const std::wstring id = Wide(instanceId);
    if (id.empty() || !openInfo_(set, id.c_str(), nullptr, 0, &info)) {
      destroy_(set);
      return DEVICES_NOT_FOUND;
    }
    SP_PROPCHANGE_PARAMS params{};
    params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
    params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
    params.StateChange = change == DeviceStateChange::Enable ? DICS_ENABLE : DICS_DISABLE;
    params.Scope = scope == DeviceChangeScope::Global ? DICS_FLAG_GLOBAL : DICS_FLAG_CONFIGSPECIFIC;
    params.HwProfile = 0;
    uint32_t status = DEVICES_OK;
    if (!setParams_(set, &info, &params.ClassInstallHeader, sizeof params) ||
        !callInstaller_(DIF_PROPERTYCHANGE, set, &info)) {
      status = DEVICES_CHANGE_FAILED;
    } else {
      SP_DEVINSTALL_PARAMS_W install{};
      install.cbSize = sizeof install;
      if (installParams_(set, &info, &install)) restartNeeded = (install.Flags & (DI_NEEDREBOOT | DI_NEEDRESTART)) != 0;
    }
    destroy_(set);
    return status;
  }

 private:
  // A property as raw bytes; empty when the device does not have it.
  std::vector<BYTE> Property(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD which, DWORD& type) {
    std::vector<BYTE> data(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD needed = 0;
      type = 0;
      if (property_(set, &info, which, &type, data.data(), static_cast<DWORD>(data.size()), &needed)) {
        data.resize(std::min<size_t>(needed, data.size()));
        return data;
      }
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= data.size() || needed > (1u << 20)) break;
      data.resize(needed);
    }
    return {};
  }
  std::string Text(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD which) {
    DWORD type = 0;
    std::vector<BYTE> data = Property(set, info, which, type);
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return {};
    std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    const size_t end = text.find(L'\0');
    if (end != std::wstring_view::npos) text = text.substr(0, end);
    return Narrow(text);
  }
  uint32_t Number(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD which) {
    DWORD type = 0;
    std::vector<BYTE> data = Property(set, info, which, type);
    if (data.size() != sizeof(DWORD)) return 0;
    DWORD v = 0;
    memcpy(&v, data.data(), sizeof v);
    return v;
  }

  DeviceNode Node(HDEVINFO set, SP_DEVINFO_DATA& info) {
    DeviceNode node;
    node.ClassGuid = GuidText(info.ClassGuid);
    std::vector<wchar_t> id(256);
    DWORD needed = 0;
    if (!instanceId_(set, &info, id.data(), static_cast<DWORD>(id.size()), &needed) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > id.size() && needed < 32768) {
      id.assign(needed, L'\0');
      if (!instanceId_(set, &info, id.data(), static_cast<DWORD>(id.size()), &needed)) id.assign(1, L'\0');
    }
    id.back() = L'\0';
    node.InstanceId = Narrow(id.data());
    node.Description = Text(set, info, SPDRP_DEVICEDESC);
    node.FriendlyName = Text(set, info, SPDRP_FRIENDLYNAME);
    node.DriverKey = Text(set, info, SPDRP_DRIVER);
    node.Service = Text(set, info, SPDRP_SERVICE);
    node.LegacyBusType = Number(set, info, SPDRP_LEGACYBUSTYPE);
    DWORD type = 0;
    std::vector<BYTE> bus = Property(set, info, SPDRP_BUSTYPEGUID, type);
    if (bus.size() == sizeof(GUID)) {
      GUID g;
      memcpy(&g, bus.data(), sizeof g);
      node.BusTypeGuid = GuidText(g);
    }
    node.BusNumber = Number(set, info, SPDRP_BUSNUMBER);
    node.Address = Number(set, info, SPDRP_ADDRESS);
    node.LocationText = Text(set, info, SPDRP_LOCATION_INFORMATION);
    if (nodeStatus_) {
      ULONG status = 0, problem = 0;
      if (nodeStatus_(&status, &problem, info.DevInst, 0) == CR_SUCCESS)
        node.Enabled = !((status & DN_HAS_PROBLEM) && problem == CM_PROB_DISABLED);
    }
    return node;
  }

  HMODULE module_ = nullptr;
  decltype(&SetupDiGetClassDevsW) getClassDevs_ = nullptr;
  decltype(&SetupDiEnumDeviceInfo) enumInfo_ = nullptr;
  decltype(&SetupDiGetDeviceRegistryPropertyW) property_ = nullptr;
  decltype(&SetupDiGetDeviceInstanceIdW) instanceId_ = nullptr;
  decltype(&SetupDiDestroyDeviceInfoList) destroy_ = nullptr;
  decltype(&SetupDiCreateDeviceInfoList) createList_ = nullptr;
  decltype(&SetupDiOpenDeviceInfoW) openInfo_ = nullptr;
  decltype(&SetupDiSetClassInstallParamsW) setParams_ = nullptr;
  decltype(&SetupDiCallClassInstaller) callInstaller_ = nullptr;
  decltype(&SetupDiGetDeviceInstallParamsW) installParams_ = nullptr;
  decltype(&CM_Get_DevNode_Status) nodeStatus_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceInstallServices> MakeSetupApiDevices() { return std::make_unique<SetupApiDevices>(); }
