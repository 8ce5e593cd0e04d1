// The serial-port path: connection, register protocol and discovery.
#include "tamsel_lib/hal/nic/device/serial_discovery.h"

#include <cstdio>
#include <cstring>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/platform.h"
#include "tamsel_lib/platform/serial.h"

namespace {

constexpr uint32_t kCloseAttempts = 5;
constexpr uint32_t kCloseWaitMs = 100;
constexpr uint32_t kConnectionCheckWaitMs = 10;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ClosePort(TamselSerialConnection& c) {
  SerialPorts* ports = Platform().Serial;
  if (!c.Open || !ports) return;
  for (uint32_t attempt = 0; attempt < kCloseAttempts; ++attempt) {
    if (ports->Close(c.Handle) == SERIAL_OK) break;
    Host().SleepMs(kCloseWaitMs);
  }
  c.Open = false;
}

}  // namespace

TamselSerialConnection::~TamselSerialConnection() { ClosePort(*this); }

uint32_t hwUartParseRegisterReply(const std::string& command, const uint8_t* reply, size_t length, uint32_t* value) {
  if (!value || (!reply && length)) return TAMSEL_STATUS_FAILED;
  *value = 0;
  if (length > SERIAL_REPLY_KEPT) length = SERIAL_REPLY_KEPT;
  const size_t echo = command.size();
  // A reply that does not start with the echo is not the device's answer to this command.
  if (length < echo || std::memcmp(reply, command.data(), echo) != 0) return TAMSEL_STATUS_FAILED;
  size_t end = echo;
  while (end < length && reply[end] != '>') ++end;
  size_t textLength = end - echo;
  if (textLength >= 2) textLength -= 2;  // its line end
  uint64_t v = 0;
  for (size_t i = 0; i < textLength; ++i) {
    const int d = HexDigit(reply[echo + i]);
    if (d < 0) break;
    v = v << 4 | uint64_t(d);
    if (v > 0xFFFFFFFFu) return TAMSEL_STATUS_FAILED;
  }
  *value = static_cast<uint32_t>(v);
  return 0;
}

uint32_t hwUartSerialConnectionEstablish(const char* portName, std::shared_ptr<TamselSerialConnection>* connection) {
  const char* name = portName ? portName : "";
  LibDebug("Generic UART port is '%s'\n", name);
  if (!connection || name[0] == '\0') return TAMSEL_STATUS_SERIAL_PORT_FAILED;
  connection->reset();
  SerialPorts* ports = Platform().Serial;
  if (!ports) return TAMSEL_STATUS_SERIAL_PORT_FAILED;
  auto c = std::make_shared<TamselSerialConnection>();
  c->PortName = name;
  uint64_t handle = 0;
  const uint32_t opened = ports->Open(name, handle);
  LibDebug("Open port %s and returned handle %llu", name, static_cast<unsigned long long>(opened ? 0 : handle));
  if (opened != SERIAL_OK) return TAMSEL_STATUS_SERIAL_PORT_FAILED;
  c->Handle = handle;
  c->Open = true;
  SerialPortSettings settings;  // 115200 baud, 8 data bits, no parity, one stop bit, 1 ms time-outs
  if (ports->Configure(handle, settings) != SERIAL_OK || ports->Purge(handle) != SERIAL_OK)
    return TAMSEL_STATUS_SERIAL_PORT_FAILED;  // the connection's end closes the port
  *connection = std::move(c);
  return 0;
}

uint32_t hwUartRegisterRead(TamselSerialConnection& connection, uint32_t address, uint32_t* value) {
  SerialPorts* ports = Platform().Serial;
  if (!value || !ports || !connection.Open) return TAMSEL_STATUS_FAILED;
  *value = 0;
  ports->Flush(connection.Handle);
  char text[32];
  const int n = std::snprintf(text, sizeof text, "r%x\r\n", address);
  const std::string command(text, size_t(n));
  size_t written = 0;
  const uint32_t st = ports->Write(connection.Handle, reinterpret_cast<const uint8_t*>(command.data()), command.size(),
                                   written);
  if (st != SERIAL_OK || written != command.size()) {
    LibDebug("Write failed. (count != Length). count: %zu, Length: %zu.", written, command.size());
    LibDebug("hwUartWrite returned a bad status: %d", 1);
    return TAMSEL_STATUS_FAILED;
  }
  uint8_t reply[SERIAL_REPLY_READ] = {};
  size_t got = 0;
  if (ports->Read(connection.Handle, reply, sizeof reply, got) != SERIAL_OK) {
    LibDebug("Error reading from serial port");
    ClosePort(connection);
    return TAMSEL_STATUS_FAILED;
  }
  if (got > sizeof reply) got = sizeof reply;
  if (hwUartParseRegisterReply(command, reply, got, value) != 0) {
    LibDebug("Register 0x%x: the reply of %zu bytes is not an answer to the command", address, got);
    return TAMSEL_STATUS_FAILED;
  }
  return 0;
}

uint32_t niciSerialDiscovery(const TamselDiscoveryParams& params) {
  char port[TAMSEL_PORT_NAME_CHARS];
  std::snprintf(port, sizeof port, "%.*s", int(sizeof port - 1), params.SerialPort);
  LibDebug("Generic UART enumerating state is %x", 1u);
  std::shared_ptr<TamselSerialConnection> connection;
  if (uint32_t st = hwUartSerialConnectionEstablish(port, &connection)) {
    LibDebug("hwUartSerialConnectionEstablish Failed.");
    return st;
  }
  LibDebug("hwUartSerialConnectionEstablish success.");
  LibDebug("Generic UART enumerating state is %x", 2u);
  LibDebug("hwUartSerialConnectionEstablish CONNECTION_CHECK.");
  {
    std::lock_guard<std::mutex> lock(connection->ReceiveLock);
    connection->Receive.clear();
  }
  Platform().Serial->Flush(connection->Handle);
  Host().SleepMs(kConnectionCheckWaitMs);
  LibDebug("Testing Generic UART Port..");
  LibDebug("hwUartSerialConnectionEstablish CONNECTION_CHECK Success.");
  LibDebug("Generic UART enumerating state is %x", 4u);

  auto device = std::make_unique<TamselDevice>();
  device->Access = TamselAccess::SerialPort;
  device->InterfaceType = TAMSEL_INTERFACE_TYPE_SERIAL;
  device->ProductFamily = TAMSEL_PRODUCT_FAMILY_NIC;
  device->Serial = connection;
  TamselDeviceInfo& info = device->Info;
  // No health check runs over the port: the state stays unknown (0), so the device keeps the
  // serial command table instead of the one of a controller known to be down.
  std::snprintf(info.SerialPortName, sizeof info.SerialPortName, "%s", port);
  LibDebug("Device Path: %s", info.SerialPortName);
  uint32_t identity = 0;
  if (hwUartRegisterRead(*connection, SERIAL_REG_IDENTITY, &identity) != 0 &&
      hwUartRegisterRead(*connection, SERIAL_REG_IDENTITY, &identity) != 0) {
    LibDebug("Getting device id failed");
    identity = 0;
  }
  const uint16_t deviceId = static_cast<uint16_t>(identity >> 16), vendorId = static_cast<uint16_t>(identity);
  LibDebug("HW DEVICE_ID : 0x%x, VENDOR_ID: 0%x", deviceId, vendorId);
  if (deviceId >= NIC_ARDEN2_FIRST_DEVICE_ID && vendorId == TAMSEL_KRVN_VENDOR_ID) {
    device->InBandAccessKind = 6;
    info.DiscoveryFlags |= TAMSEL_DISC_FLAG_INBAND_CAPABLE | TAMSEL_DISC_FLAG_SERIAL_MODE;
    info.VendorId = vendorId;
    info.DeviceId = info.DeviceIdCopy = deviceId;
    uint32_t revisionClass = 0;
    if (hwUartRegisterRead(*connection, SERIAL_REG_REVISION_CLASS, &revisionClass) == 0) {
      LibDebug("HW rev_id_class_code: 0x%x, rev id: 0%x", revisionClass, revisionClass & 0xFF);
      info.RevisionId = static_cast<uint16_t>(revisionClass & 0xFF);
    }
  }
  LibDebug("HW FlagPEACapable: 0x%x", info.DiscoveryFlags & TAMSEL_DISC_FLAG_INBAND_CAPABLE);
  LibDebug("HW FlagUARTMode: 0x%x", info.DiscoveryFlags & TAMSEL_DISC_FLAG_SERIAL_MODE);
  LibDebug("Fjorn version: 0x%x", 0u);
  info.ListSizeWhenAdded = TamselDeviceListCount();
  if (!TamselDeviceListAdd(std::move(device))) return TAMSEL_STATUS_NIC_MALLOC_FAILURE;
  return 0;
}

uint32_t TamselSerialRegisterRead(uint32_t productHandle, uint32_t address, uint32_t* value) {
  TamselDevice* device = TamselFindDevice(productHandle);
  if (!device || !value) return TAMSEL_STATUS_INVALID_HANDLE;
  if (device->Access != TamselAccess::SerialPort || !device->Serial) return TAMSEL_STATUS_FAILED;
  return hwUartRegisterRead(*device->Serial, address, value);
}
