#pragma once
// Network stack: NDIS queries on an adapter's device object ("\\.\Global\" followed by the
// adapter's NetCfgInstanceId) and the host's adapter address list.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t NDIS_OID_PERMANENT_ADDRESS = 0x01010101;
inline constexpr uint32_t NDIS_OID_CURRENT_ADDRESS = 0x01010102;
inline constexpr uint32_t NDIS_QUERY_STATS_CONTROL_CODE = 0x00170002;

inline constexpr uint32_t NETWORK_OK = 0;
inline constexpr uint32_t NETWORK_FILE_NOT_FOUND = 2;      // device object absent: driver not loaded
inline constexpr uint32_t NETWORK_NOT_SUPPORTED = 50;      // the object id is not answered
inline constexpr uint32_t NETWORK_INVALID_HANDLE = 6;

// Operational state of an adapter as the address list reports it.
inline constexpr uint32_t ADAPTER_OPER_UP = 1;
inline constexpr uint32_t ADAPTER_OPER_DOWN = 2;

struct HostAdapterAddress {
  std::string AdapterName;   // the NetCfgInstanceId
  std::string Description;
  std::string FriendlyName;  // interface name, e.g. "Ethernet 3"
  std::vector<uint8_t> PhysicalAddress;  // usually 6 bytes
  uint32_t OperStatus = ADAPTER_OPER_DOWN;
  bool HasIpv4 = true;
};

class NetworkStack {
 public:
  virtual ~NetworkStack() = default;
  // Opens a device object such as "\\.\Global\{guid}"; NETWORK_FILE_NOT_FOUND when absent.
  virtual uint32_t OpenAdapterDevice(const std::string& devicePath, uint64_t& handle) = 0;
  // NDIS statistics query (NDIS_QUERY_STATS_CONTROL_CODE) of one object id; `out` receives the
  // answer with its own length.
  virtual uint32_t QueryOid(uint64_t handle, uint32_t oid, std::vector<uint8_t>& out) = 0;
  virtual void CloseAdapterDevice(uint64_t handle) = 0;
  // The host's adapters with their addresses, in the system's order.
  virtual uint32_t ListAdapterAddresses(std::vector<HostAdapterAddress>& out) = 0;
};
