#pragma once
// The library's record of one PCI function (TamselDevice) and the library's device list.
// Discovery fills the list; every library operation takes a ProductHandle (1-based position in
// the list) and resolves it here. The record holds what the firmware channel needs today;
// discovery adds its identity, location, MAC and health fields below the marked line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/base/nic_device_info.h"

constexpr uint32_t TAMSEL_INTERFACE_TYPE_NIC = 0x1006;     // PCIe NIC function
constexpr uint32_t TAMSEL_INTERFACE_TYPE_SERIAL = 0x103;   // device on a hardware serial port
constexpr uint32_t TAMSEL_PRODUCT_FAMILY_NIC = 4;
// Discovery flags of a device record.
constexpr uint32_t TAMSEL_DISCOVERY_FLAG_INBAND = 0x01;  // in-band (PEA) capable

// How the firmware channel reaches this device. Automatic means: QrixPtVb, with the fallbacks to
// the older driver methods when the driver lacks it.
enum class QrixTransport : uint8_t {
  Automatic = 0,
  RegisterMailbox = 1,  // register mailbox, for devices without a driver instance
};

// What the channel has learnt about a driver method of this device's driver.
enum class DriverMethodPresence : uint8_t { Unknown = 0, Present, Missing };

// Channel state of one device, filled by the interface handshake (QRIX_VER_GET).
constexpr uint16_t QRIX_DEFAULT_MAX_REQUEST_LENGTH = 128;
constexpr uint32_t QRIX_CAP_SHORT_COMMAND = 0x10;
constexpr uint32_t QRIX_CAP_ZELL_MAILBOX = 0x400;

// What the register mailbox keeps between exchanges: where its control register was found, the
// token mode it reported and the token of the last request.
struct QrixMailboxState {
  uint32_t CtrlAddress = 0;     // 0: the chip generation's own address
  bool CtrlProbed = false;      // CtrlAddress came from the signature probe
  bool TokenMode = false;
  uint32_t LastToken = 0;
};

struct QrixChannelState {
  bool HandshakeDone = false;
  uint16_t MaxRequestLength = QRIX_DEFAULT_MAX_REQUEST_LENGTH;
  uint32_t InterfaceVersion = 0;  // major<<16 | minor<<8 | update
  uint32_t FirmwareVersion = 0;   // major<<24 | minor<<16 | build<<8 | patch
  uint32_t CapabilityFlags = 0;   // QRIX_CAP_...
  uint16_t SequenceCounter = 0;   // seq_id of the next handshake
  QrixTransport Transport = QrixTransport::Automatic;
  DriverMethodPresence QrixPtVb = DriverMethodPresence::Unknown;
  DriverMethodPresence QrixPt = DriverMethodPresence::Unknown;
  // The QrixPtVb in buffer, kept between exchanges so that a long run of requests (a dump, a
  // write in chunks) does not allocate and clear a fresh buffer for each one.
  std::vector<uint8_t> PtVbIn;
  QrixMailboxState Mailbox;
};

// One BAR of a function found by the helper-driver scan.
struct TamselBarEntry {
  uint8_t Memory = 0;        // 1 memory BAR, 0 I/O BAR
  uint32_t Size = 0;         // bytes
  uint8_t Is64Bit = 0;
  uint64_t Base = 0;         // flag bits cleared; high half from the next BAR of a 64-bit BAR
  uint32_t ConfigOffset = 0; // configuration offset of the BAR
  uint64_t Mapped = 0;       // address of the mapping in this process, 0 when not mapped
};
constexpr size_t TAMSEL_BAR_COUNT = 6;
constexpr size_t TAMSEL_CONFIG_SPACE_BYTES = 256;

// How a record was found, which decides what can reach its firmware.
enum class TamselAccess : uint8_t {
  NicDriver = 0,     // through the NIC driver: its management instance carries every request
  HelperScan = 1,    // by the helper-driver PCI scan: configuration space and mapped BARs only
  SerialPort = 2,    // on a serial port: register reads over the port only
};

struct TamselSerialConnection;  // device/serial_discovery.h

struct TamselDevice {
  uint32_t InterfaceType = TAMSEL_INTERFACE_TYPE_NIC;
  uint32_t ProductHandle = 0;      // 1-based position in the device list, set when added
  uint32_t ProductFamily = TAMSEL_PRODUCT_FAMILY_NIC;
  uint32_t ChipGeneration = 0;     // 1, 3, 4, 5 or 6
  uint32_t DevCapsCfg = 0;         // raw dev_caps_cfg word of the handshake
  uint32_t DiscoveryFlags = 0;     // TAMSEL_DISCOVERY_FLAG_...
  std::string InterfaceName;       // also the driver's management instance name
  QrixChannelState Channel;
  // Switched by the recovery and fastboot paths for this device alone: in batch and interactive
  // runs the next device is reached as usual.
  bool MailboxActive = false;      // requests the register mailbox carries go over it
  bool RecoveryMode = false;       // NVM transfers in small chunks
  // ---- fields added by discovery go below ----
  TamselDeviceInfo Info{};         // identity, location, MACs, health, link (discovery)
  TamselAccess Access = TamselAccess::NicDriver;
  // Records of the helper-driver scan: the driver's handle, the BARs and the configuration space.
  uint64_t HelperHandle = 0;
  TamselBarEntry Bars[TAMSEL_BAR_COUNT] = {};
  uint8_t ConfigSpace[TAMSEL_CONFIG_SPACE_BYTES] = {};
  uint8_t ProgrammingInterface = 0;
  uint16_t ClassCode = 0;
  // Records of a serial port: the open connection (closed with the last record holding it) and
  // the in-band access kind (4 in-band through the firmware channel, 6 serial port).
  std::shared_ptr<TamselSerialConnection> Serial;
  uint32_t InBandAccessKind = 0;
};

// Whether the NIC driver's management instance reaches this record's firmware. A record of the
// helper-driver scan has none: an empty instance name must never be taken for another device's.
inline bool TamselHasDriverInstance(const TamselDevice* device) {
  return device != nullptr && device->Access == TamselAccess::NicDriver;
}

// The library's device list. "Held" is false until a discovery (or a test) has started a list,
// so callers can tell "no list" from "an empty list".
bool TamselDeviceListHeld();
// Starts an empty list (dropping any previous one).
void TamselDeviceListReset();
// Drops the list and every record; afterwards no list is held.
void TamselDeviceListRelease();
// Appends a record (starting a list if none is held) and sets its ProductHandle. Returns the
// record now owned by the list.
TamselDevice* TamselDeviceListAdd(std::unique_ptr<TamselDevice> device);
uint32_t TamselDeviceListCount();
// The record of a 1-based ProductHandle, or nullptr.
TamselDevice* TamselFindDevice(uint32_t productHandle);
