// Network stack: NDIS statistics queries on an adapter's device object, and the host's adapter
// list from IP Helper.
#include <winsock2.h>
// winsock2 must come before <windows.h>.
#include "tamsel_lib/platform/windows/win_common.h"

#include <iphlpapi.h>

#include "tamsel_lib/platform/windows/win_handles.h"
#include "tamsel_lib/platform/windows/windows_platform.h"

namespace {

using winplat::Narrow;
using winplat::Wide;

constexpr DWORD kMaxOidAnswer = 64 * 1024;

uint32_t NetworkStatus(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return NETWORK_FILE_NOT_FOUND;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return NETWORK_NOT_SUPPORTED;
    case ERROR_INVALID_HANDLE: return NETWORK_INVALID_HANDLE;
    default: return error ? static_cast<uint32_t>(error) : NETWORK_NOT_SUPPORTED;
  }
}

class WindowsNetwork : public NetworkStack {
 public:
  uint32_t OpenAdapterDevice(const std::string& devicePath, uint64_t& handle) override {
    handle = 0;
    const std::wstring path = Wide(devicePath);
    if (path.empty()) return NETWORK_FILE_NOT_FOUND;
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return NetworkStatus(GetLastError());
    handle = handles_.Add(h);
    return NETWORK_OK;
  }

  uint32_t QueryOid(uint64_t handle, uint32_t oid, std::vector<uint8_t>& out) override {
    out.clear();
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return NETWORK_INVALID_HANDLE;
    std::vector<uint8_t> answer(256);
    for (;;) {
      DWORD returned = 0;
      DWORD code = oid;
      if (DeviceIoControl(h, NDIS_QUERY_STATS_CONTROL_CODE, &code, sizeof code, answer.data(),
                          static_cast<DWORD>(answer.size()), &returned, nullptr)) {
        answer.resize(std::min<size_t>(returned, answer.size()));
        out = std::move(answer);
        return NETWORK_OK;
      }
      const DWORD error = GetLastError();
      if ((error != ERROR_INSUFFICIENT_BUFFER && error != ERROR_MORE_DATA) || answer.size() >= kMaxOidAnswer)
        return NetworkStatus(error);
      answer.resize(answer.size() * 4);
    }
  }

  void CloseAdapterDevice(uint64_t handle) override { handles_.Close(handle); }

  uint32_t ListAdapterAddresses(std::vector<HostAdapterAddress>& out) override {
    out.clear();
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<uint8_t> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
      buffer.assign(size, 0);
      rc = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                &size);
    }
    if (rc == ERROR_NO_DATA) return NETWORK_OK;
    if (rc != ERROR_SUCCESS) return static_cast<uint32_t>(rc);
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
      HostAdapterAddress h;
      h.AdapterName = a->AdapterName ? a->AdapterName : "";
      h.Description = Narrow(a->Description);
      h.FriendlyName = Narrow(a->FriendlyName);
      const ULONG length = std::min<ULONG>(a->PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
      h.PhysicalAddress.assign(a->PhysicalAddress, a->PhysicalAddress + length);
      h.OperStatus = a->OperStatus == IfOperStatusUp ? ADAPTER_OPER_UP : ADAPTER_OPER_DOWN;
      h.HasIpv4 = (a->Flags & IP_ADAPTER_IPV4_ENABLED) != 0;
      for (auto* u = a->FirstUnicastAddress; u && !h.HasIpv4; u = u->Next)
        if (u->Address.lpSockaddr && u->Address.lpSockaddr->sa_family == AF_INET) h.HasIpv4 = true;
      out.push_back(std::move(h));
    }
    return NETWORK_OK;
  }

 private:
  winplat::HandleTable handles_;
};

}  // namespace

std::unique_ptr<NetworkStack> MakeWindowsNetwork() { return std::make_unique<WindowsNetwork>(); }
