// The helper driver: its kernel service through the service control manager, and its device
// object through device-control requests.
#include "tamsel_lib/platform/windows/win_common.h"

#include "tamsel_lib/platform/windows/win_handles.h"
#include "tamsel_lib/platform/windows/windows_platform.h"

namespace {

using winplat::Narrow;
using winplat::Wide;

class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE h) : h_(h) {}
  ~ServiceHandle() {
    if (h_) CloseServiceHandle(h_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  SC_HANDLE h_;
};

uint32_t LastError() {
  const DWORD e = GetLastError();
  return e ? static_cast<uint32_t>(e) : HELPER_GEN_FAILURE;
}

// Opens the manager and the service with `access`, runs `action` on it and closes both.
template <class Action>
uint32_t WithService(const std::string& name, DWORD access, Action action) {
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return LastError();
  ServiceHandle service(OpenServiceW(manager.Get(), Wide(name).c_str(), access));
  if (!service) return LastError();
  return action(service.Get()) ? HELPER_OK : LastError();
}

class WindowsHelperDriver : public HelperDriver {
 public:
  uint32_t CreateKernelService(const std::string& name, const std::string& displayName,
                               const std::string& driverFile) override {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return LastError();
    ServiceHandle service(CreateServiceW(manager.Get(), Wide(name).c_str(), Wide(displayName).c_str(),
                                         SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                         SERVICE_ERROR_NORMAL, Wide(driverFile).c_str(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr));
    return service ? HELPER_OK : LastError();
  }
  uint32_t StartKernelService(const std::string& name) override {
    return WithService(name, SERVICE_START, [](SC_HANDLE s) { return StartServiceW(s, 0, nullptr) != 0; });
  }
  uint32_t StopKernelService(const std::string& name) override {
    return WithService(name, SERVICE_STOP, [](SC_HANDLE s) {
      SERVICE_STATUS status{};
      return ControlService(s, SERVICE_CONTROL_STOP, &status) != 0;
    });
  }
  uint32_t DeleteKernelService(const std::string& name) override {
    return WithService(name, DELETE, [](SC_HANDLE s) { return DeleteService(s) != 0; });
  }

  std::string ErrorText(uint32_t error) override {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n && text ? Narrow(std::wstring_view(text, n)) : "Unknown error.\r\n";
    if (text) LocalFree(text);
    return out;
  }

  uint32_t OpenDevice(const std::string& path, uint64_t& handle) override {
    handle = 0;
    const std::wstring wide = Wide(path);
    if (wide.empty()) return HELPER_FILE_NOT_FOUND;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    handle = handles_.Add(h);
    return HELPER_OK;
  }
  void CloseDevice(uint64_t handle) override { handles_.Close(handle); }

  uint32_t DeviceControl(uint64_t handle, uint32_t code, const std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                         uint32_t& returned) override {
    returned = 0;
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return HELPER_INVALID_HANDLE;
    if (in.size() > MAXDWORD || out.size() > MAXDWORD) return HELPER_GEN_FAILURE;
    DWORD bytes = 0;
    // The input is not changed by the call; the API only lacks the const.
    if (!DeviceIoControl(h, code, const_cast<uint8_t*>(in.data()), static_cast<DWORD>(in.size()),
                         out.empty() ? nullptr : out.data(), static_cast<DWORD>(out.size()), &bytes, nullptr))
      return LastError();
    returned = static_cast<uint32_t>(std::min<size_t>(bytes, out.size()));
    return HELPER_OK;
  }

 private:
  winplat::HandleTable handles_;
};

}  // namespace

std::unique_ptr<HelperDriver> MakeWindowsHelperDriver() { return std::make_unique<WindowsHelperDriver>(); }
