#pragma once
// A device on a serial port (a USB serial bridge on a COM port): the connection at 115200 8N1,
// the register protocol "r<hex address>\r\n" answered by the echo, the value in hex, a line end
// and the prompt ">", and the discovery that adds the device to the library's list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"

// Registers a serial-port device answers.
constexpr uint32_t SERIAL_REG_IDENTITY = 0x80000000;        // device id << 16 | vendor id
constexpr uint32_t SERIAL_REG_REVISION_CLASS = 0x80000008;  // class code above the revision id
constexpr uint32_t SERIAL_REG_BRIDGE_VERSION = 0x80001A00;  // bridge version in the top byte

// Most bytes of a reply taken in, and of them kept.
constexpr size_t SERIAL_REPLY_READ = 32;
constexpr size_t SERIAL_REPLY_KEPT = 31;

// One open port. Closing it (when the last record holding it goes) closes the port.
struct TamselSerialConnection {
  TamselSerialConnection() = default;
  TamselSerialConnection(const TamselSerialConnection&) = delete;
  TamselSerialConnection& operator=(const TamselSerialConnection&) = delete;
  ~TamselSerialConnection();

  std::string PortName;
  uint64_t Handle = 0;
  bool Open = false;
  // Bytes received and not yet taken; emptied under its lock before the port is used.
  std::mutex ReceiveLock;
  std::vector<uint8_t> Receive;
};

// The value of a register read from the device's reply to `command` (the text that was sent):
// the reply must start with the echo of the command; the value is the text after it up to the
// prompt or the end, less its line end, read as hexadecimal (an empty text is 0). 0, or
// TAMSEL_STATUS_FAILED for a reply without the echo (shorter than it, garbage, nothing) or with
// a value beyond 32 bits. Never reads past `length`.
uint32_t hwUartParseRegisterReply(const std::string& command, const uint8_t* reply, size_t length, uint32_t* value);

// Opens and configures the port: 0 with the connection, or TAMSEL_STATUS_SERIAL_PORT_FAILED.
uint32_t hwUartSerialConnectionEstablish(const char* portName, std::shared_ptr<TamselSerialConnection>* connection);
// One register read over the connection: 0, or TAMSEL_STATUS_FAILED (a failed read closes the port).
uint32_t hwUartRegisterRead(TamselSerialConnection& connection, uint32_t address, uint32_t* value);

// Discovery of kind 6: connects the port of the parameter block and adds the device found on it.
uint32_t niciSerialDiscovery(const TamselDiscoveryParams& params);

// A register of a listed serial-port device (the route of in-band register reads to the port).
uint32_t TamselSerialRegisterRead(uint32_t productHandle, uint32_t address, uint32_t* value);
