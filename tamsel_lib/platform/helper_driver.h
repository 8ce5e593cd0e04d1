#pragma once
// The maker's kernel helper driver: a kernel service installed, started, stopped and removed
// through the service control manager, and a device object that answers device-control requests
// (PCI configuration read/write, mapping and unmapping physical ranges).
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* HELPER_SERVICE_NAME = "pexd";
inline constexpr const char* HELPER_DEVICE_PATH = "\\\\.\\pexd";

// Device-control codes; every input is 32 bytes of little-endian u32 fields.
inline constexpr uint32_t HELPER_IOCTL_CONFIG_READ = 0x800020CA;
inline constexpr uint32_t HELPER_IOCTL_CONFIG_WRITE = 0x800020CE;
inline constexpr uint32_t HELPER_IOCTL_MAP = 0x800020D2;
inline constexpr uint32_t HELPER_IOCTL_UNMAP = 0x8000200C;

// Statuses (system error numbers of the target host).
inline constexpr uint32_t HELPER_OK = 0;
inline constexpr uint32_t HELPER_FILE_NOT_FOUND = 2;
inline constexpr uint32_t HELPER_ACCESS_DENIED = 5;
inline constexpr uint32_t HELPER_INVALID_HANDLE = 6;
inline constexpr uint32_t HELPER_GEN_FAILURE = 31;
inline constexpr uint32_t HELPER_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr uint32_t HELPER_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr uint32_t HELPER_SERVICE_NOT_ACTIVE = 1062;
inline constexpr uint32_t HELPER_SERVICE_EXISTS = 1073;

class HelperDriver {
 public:
  virtual ~HelperDriver() = default;
  // Service control (each call opens and closes the service manager itself).
  virtual uint32_t CreateKernelService(const std::string& name, const std::string& displayName,
                                       const std::string& driverFile) = 0;
  virtual uint32_t StartKernelService(const std::string& name) = 0;
  virtual uint32_t StopKernelService(const std::string& name) = 0;
  virtual uint32_t DeleteKernelService(const std::string& name) = 0;
  // The system's message text for an error number, with its line end.
  virtual std::string ErrorText(uint32_t error) = 0;

  // Device object.
  virtual uint32_t OpenDevice(const std::string& path, uint64_t& handle) = 0;
  virtual void CloseDevice(uint64_t handle) = 0;
  // Sends `in`; `out` is offered with its size and receives up to that many bytes; `returned`
  // is the number of bytes the driver reports.
  virtual uint32_t DeviceControl(uint64_t handle, uint32_t code, const std::vector<uint8_t>& in,
                                 std::vector<uint8_t>& out, uint32_t& returned) = 0;
};
