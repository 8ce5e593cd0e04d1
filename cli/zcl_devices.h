#pragma once
// The command-line layer's discovery: the device-library start and stop, discovery into the
// device list (zcl_device_list.h) with selection of gPtrCurrentDevice, and the device listings
// of the list run modes.
#include <cstdint>

#include "cli/zcl_cli.h"
#include "commands/common/zcl_device_list.h"

// The command table a device may use, by family, bus and controller state (null: none).
const ZCL_COMMAND* zclCommandTableFor(uint32_t deviceFamily, uint32_t interfaceType, uint32_t healthState);

// Device library start and stop.
uint32_t zclLibraryStart();
void zclLibraryStop();

// Full discovery, then selection of gPtrCurrentDevice by the selector of args. 0: go on
// (a device was selected or none was asked for); ZCL_DISCOVERY_ACCESS_DENIED;
// ZCL_STATUS_INDEX_OUT_OF_RANGE; anything else: discovery failed (messages printed).
uint32_t zclInitializeDiscovery(CLI_ARGUMENTS* args);

// After a rediscovery appended records to the library's list: claims every record of the list
// anew and selects by the selector of args, as after a full discovery.
uint32_t zclClaimAndSelect(CLI_ARGUMENTS* args);

// The latency adjustment of a USB serial bridge before a serial-port discovery: sets the
// LatencyTimer of the bridge whose PortName is `port` (any letter case) to 1. 0 when the port was
// found, ZCL_STATUS_SERIAL_PORT_NOT_FOUND otherwise.
uint32_t zclAdjustSerialLatency(const char* port);

// The error for a device index outside 1..count.
void zclPrintIndexRangeError(uint32_t count);

// The list run modes: table list (--list; JSON form when JSON output is on) and the legacy
// list (--list_devices). Both fail when no device was discovered.
uint32_t zclListDevices(bool json);
uint32_t zclListDevicesLegacy();

// The list of the interactive mode (run mode in bits 16-31 of the word count): a new full
// discovery, the table (or JSON) list, and in interactive mode the choice of the device to work on.
uint32_t zclListCommand(uint32_t wordCount, char** words, CLI_ARGUMENTS* args);
