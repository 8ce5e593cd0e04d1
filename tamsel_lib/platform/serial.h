#pragma once
// Serial ports (COM ports on the target host): list, open, configure, read, write, close.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t SERIAL_OK = 0;
inline constexpr uint32_t SERIAL_NOT_FOUND = 2;
inline constexpr uint32_t SERIAL_ACCESS_DENIED = 5;
inline constexpr uint32_t SERIAL_INVALID_HANDLE = 6;
inline constexpr uint32_t SERIAL_IO_FAILED = 31;

struct SerialPortSettings {
  uint32_t BaudRate = 115200;
  uint8_t DataBits = 8;
  uint8_t Parity = 0;     // 0 none, 1 odd, 2 even
  uint8_t StopBits = 0;   // 0 one, 1 one and a half, 2 two
  // Time-outs in milliseconds, as the target host defines them.
  uint32_t ReadIntervalTimeout = 1;
  uint32_t ReadTotalTimeoutMultiplier = 1;
  uint32_t ReadTotalTimeoutConstant = 1;
  uint32_t WriteTotalTimeoutMultiplier = 1;
  uint32_t WriteTotalTimeoutConstant = 1;
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual uint32_t ListPorts(std::vector<std::string>& names) = 0;
  // Opens "\\.\<name>" exclusively for reading and writing.
  virtual uint32_t Open(const std::string& name, uint64_t& handle) = 0;
  virtual uint32_t Configure(uint64_t handle, const SerialPortSettings& settings) = 0;
  // Discards pending input and output and clears the error state.
  virtual uint32_t Purge(uint64_t handle) = 0;
  virtual uint32_t Flush(uint64_t handle) = 0;
  virtual uint32_t Write(uint64_t handle, const uint8_t* data, size_t length, size_t& written) = 0;
  virtual uint32_t Read(uint64_t handle, uint8_t* data, size_t capacity, size_t& got) = 0;
  virtual uint32_t Close(uint64_t handle) = 0;
};
