#pragma once
// What discovery knows about one function: the part of the library's device record that is
// handed to the command-line layer as a plain copy (TamselGetDeviceInfo). Fixed-size texts, no
// pointers, so the copy is a byte copy the caller owns. Its first field is the ProductHandle, so
// &info.ProductHandle is the handle of every library operation.
#include <cstddef>
#include <cstdint>

constexpr size_t TAMSEL_MAC_TEXT_CHARS = 20;
constexpr size_t TAMSEL_NAME_CHARS = 256;
constexpr size_t TAMSEL_SERIAL_CHARS = 128;
constexpr size_t TAMSEL_PORT_NAME_CHARS = 64;

// Discovery flags.
constexpr uint32_t TAMSEL_DISC_FLAG_INBAND_CAPABLE = 0x01;
constexpr uint32_t TAMSEL_DISC_FLAG_SERIAL_MODE = 0x08;
constexpr uint32_t TAMSEL_DISC_FLAG_ADDED = 0x20;
constexpr uint32_t TAMSEL_DISC_FLAG_ALREADY_DISCOVERED = 0x40;
constexpr uint32_t TAMSEL_DISC_FLAG_ACTIVE = 0x80;
// The link query of discovery failed or answered short: the port link values are unknown.
constexpr uint32_t TAMSEL_DISC_FLAG_LINK_UNKNOWN = 0x100;
// The base MAC address (the adapter's identity) could not be read during discovery.
constexpr uint32_t TAMSEL_DISC_FLAG_IDENTITY_UNREAD = 0x200;

struct TamselDeviceInfo {
  uint32_t ProductHandle;       // 1-based position in the library's device list
  uint32_t InterfaceType;       // 0x1006 PCIe NIC function, 0x103 serial-port device
  uint8_t FirstFunction;        // 1 for the first function of an adapter
  uint32_t ListSizeWhenAdded;
  uint32_t AdapterNumber;
  uint8_t HandshakeByte;        // chip revision byte of the interface handshake
  uint32_t ChipGeneration;      // 1, 3, 4, 5 or 6; 0 when the device id is not listed
  uint16_t DeviceIdCopy;
  uint16_t RevisionId;
  uint16_t DeviceId;
  uint16_t VendorId;
  uint16_t SubsystemId;
  uint16_t SubsystemVendorId;
  uint32_t DevCapsCfg;
  uint16_t Bus;
  uint16_t Device;
  uint16_t Function;
  uint32_t Segment;
  // Channel state after the interface handshake.
  uint16_t MaxRequestLength;
  uint32_t InterfaceVersion;
  uint32_t CapabilityFlags;
  uint32_t FirmwareVersion;
  char CurrentMac[TAMSEL_MAC_TEXT_CHARS];    // "%02X:.." from firmware, "%02x-.." from the driver
  char PermanentMac[TAMSEL_MAC_TEXT_CHARS];
  char BaseMac[TAMSEL_MAC_TEXT_CHARS];
  char InterfaceName[TAMSEL_NAME_CHARS];     // also the driver's management instance name
  char Description[TAMSEL_NAME_CHARS];
  char ServiceName[TAMSEL_NAME_CHARS];
  char NetCfgInstanceId[TAMSEL_NAME_CHARS];
  char SerialNumber[TAMSEL_SERIAL_CHARS];
  uint32_t HealthState;
  // Port link values.
  uint8_t LinkState;            // 0 down, 1 down with cable, 2 up
  uint16_t LinkSpeed;           // units of 100 Mbit/s
  uint16_t SupportedSpeeds;
  uint8_t ModuleStatus;
  uint8_t MediaType;
  uint8_t PortOptionFlags;
  uint8_t SupportedPam4Speeds;
  uint16_t SupportedSpeeds2;
  double LaneSignallingRate;    // bits per second, 0 when the speed has no known lane rate
  char HostInterfaceState[16];  // "Up"/"Down" from the host's adapter list, when looked up there
  uint32_t DiscoveryFlags;
  char SerialPortName[TAMSEL_PORT_NAME_CHARS];
  uint32_t PfCount;             // 0: count the functions sharing the serial number
  uint32_t ProductFamily;       // 4 for a NIC
  uint32_t ProductFamily2;
};
