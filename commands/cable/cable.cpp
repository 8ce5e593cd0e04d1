// The cable command: the transceiver module in the selected device's port. Module information
// (decoded by the library), raw memory dump and write, CMIS loopbacks, module power and
// transmitter pins, and the firmware's module statistics. Its option table (kOptions) drives
// parsing and help; the checks and the order of the steps are the command's own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/common/zcl_files.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/module/module_dump.h"
#include "tamsel_lib/hal/nic/module/module_memory.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/module/module_diag_stats.h"
#include "tamsel_lib/hal/nic/module/module_source.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Runs the cable command from one record of parsed options. nicCableCommand hands kCable and the
// selected device to zclRunCommand; the descriptor joins the option table with Validate, which
// checks the combination of options, and Offline, which reports a missing device. Every operation
// row names Execute as its handler, and Execute tests the flags itself and calls the Run functions
// in a fixed order. Those that touch the module get its port from OpenModule first. In the record,
// a one-byte flag says whether an option was given, and the Value or Text member beside it holds
// what was given.
struct CableArgs {
  uint8_t ModuleInfo, Show, Read, Write, Page, Offset, Length, Bank, I2cAddress, Value, Insert, Remove;
  uint8_t Loopback, LoopbackType, Lane, Power, TxDisable, DiagStats, FromFile, Help;
  uint32_t PageValue, OffsetValue, LengthValue, BankValue, I2cAddressValue, LoopbackTypeValue, LaneValue;
  uint32_t PowerValue, TxDisableValue;
  char* FromFileText;
  OPTION_LIST Values;
};
using CableOption = COMMAND_OPTION<CableArgs>;

// There is no null check here, so the callers rely on Execute or RunModuleInfo having turned away
// a missing device first.
uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// Shared by Execute, RunModuleInfo and Offline, so a missing device gives the same text and status
// from each of them.
uint32_t NeedsDevice() {
  PrintError("The cable command needs a selected device (only --module_info --show --from-file runs without one).");
  return CABLE_CMD_STATUS_INVALID_SYNTAX;
}

// The module's port, and the module status check that opens most steps; a failure prints the
// module's state.
uint32_t OpenModule(NicDevice* device, uint16_t* port, bool check) {
  uint32_t status = niciGetModulePortId(Handle(device), port);
  if (status != 0) {
    // Said on screen too: a command that stops here must not stop without a word.
    PrintError("Failed to get the port of the module.");
    return status;
  }
  // DrivePin and RunDiagStats pass false: they need the port alone and go on whatever the status
  // check would say about the module.
  if (!check) return 0;
  std::string message;
  status = niciModuleStatusCheck(Handle(device), *port, &message);
  // The text comes from the library and is already on screen when the status returns, so most
  // callers pass the status on without a message of their own.
  if (status != 0) PrintError("%s", message.c_str());
  return status;
}

// ---- Module information ----

uint32_t ReadIdentifier(uint32_t handle, uint16_t port, uint8_t* identifier) {
  // The two zeros are bank and page. The library's status is returned as it is, and each caller
  // turns a failure into its own message and command status.
  return niciModuleI2cRead(handle, port, MODULE_I2C_A0, 0, 0, MODULE_ID_OFFSET, {identifier, 1});
}

// The rows on screen, and in JSON mode as the "module_info" object too.
void PrintModuleRows(const ModuleRows& rows) {
  // The same rows go through two printers, so the screen and the JSON document cannot differ in
  // content.
  TextFieldPrinter text;
  ModulePrintRows(rows, text);
  if (!gJsonEnabled) return;
  JSON_NODE json = zclJsonNewObject("module_info", "module_info");
  {
    // The inner block ends the printer's life before the object is added to the document and
    // freed.
    JsonFieldPrinter printer(&json);
    ModulePrintRows(rows, printer);
  }
  zclJsonAddCollection(&json);
  zclJsonFree(&json);
}

// The decoders' verdict on the memory they were given.
uint32_t DecodeStatus(uint32_t status, uint8_t identifier) {
  // An unknown module type gets its own status, so a caller can tell it from a failed read or
  // decode. The type number goes to the debug log only.
  if (status == TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID) {
    PrintDebug("Module type %d not supported", identifier);
    PrintError("Module not supported");
    return CABLE_CMD_STATUS_MODULE_NOT_SUPPORTED;
  }
  if (status != 0) {
    PrintError("Failed to get the module information.");
    return CABLE_CMD_STATUS_MODULE_INFO_FAILED;
  }
  return 0;
}

// A dump file decoded without an adapter.
uint32_t RunFromFile(const CableArgs& a) {
  uint8_t* buffer = nullptr;
  size_t size = 0;
  // The size limit keeps a wrong file name from loading a huge file into memory.
  if (zclReadWholeFile(a.FromFileText, &buffer, &size, MODULE_DUMP_MAX_TEXT) != 0) {
    PrintError("Failed to read the module dump file %s.", a.FromFileText);
    return CABLE_CMD_STATUS_DUMP_FILE_FAILED;
  }
  ModulePageMap pages;
  std::string error;
  uint32_t status = ModuleReadDump({buffer, size}, pages, error);
  // Freed before the status is tested, so the failing and the successful path both release the
  // buffer.
  zclFreeFileBuffer(buffer);
  if (status != 0) {
    PrintError("%s is not a module dump: %s", a.FromFileText, error.c_str());
    return CABLE_CMD_STATUS_DUMP_FILE_FAILED;
  }
  const ModuleHalfPage* lower = pages.Find(ModuleLower());
  ModuleRows rows;
  // A dump may lack the lower memory, and then Find gives null. The identifier falls back to 0,
  // which only affects the debug text in DecodeStatus.
  status = DecodeStatus(ModuleDecode(pages, rows), lower ? (*lower)[MODULE_ID_OFFSET] : 0);
  if (status == 0) PrintModuleRows(rows);
  return status;
}

// The thermal histogram of a paged CMIS module, when it answers the command exchange; failures
// reach the debug log only.
void AddThermalHistogram(uint32_t handle, uint16_t port, ModuleRows& rows) {
  bool supported = false;
  std::vector<uint8_t> reply;
  // Support is asked first, so the histogram command is not sent to a module that lacks it. Each
  // early return leaves the rows as they were, and the rest of the module information is still
  // printed.
  if (niciModuleCdbHistogramSupported(handle, port, &supported) != 0 || !supported) return;
  if (niciModuleCdbThermalHistogram(handle, port, &reply) != 0) return;
  ModuleDecodeThermalHistogram(reply, rows);
}

// The module memory a display could not read, named as its standard names it: the SFP family by
// I2C address and byte range, the paged standards by page.
std::string AreaName(const ModulePageId& id, bool sfp) {
  const bool lower = id.Page == MODULE_LOWER_PAGE;
  if (sfp) return niciFormat("0x%02X bytes %s", id.Address, lower ? "0-127" : "128-255");
  std::string name = lower ? std::string("lower memory (bytes 0-127)") : niciFormat("page %02Xh", id.Page);
  if (id.Bank != 0) name += niciFormat(" bank %u", id.Bank);
  return name;
}

// Says which areas could not be read and what that did to the rows shown. The identity (lower
// memory and page 00h of 0xA0) unreadable fails the command: the rows shown are not the module's.
uint32_t ReportDamagedAreas(const ModuleFirmwareSource& source, bool sfp) {
  bool identity = false;
  for (const ModuleFirmwareSource::Damaged& d : source.DamagedAreas()) {
    const bool isIdentity = d.Id.Address == MODULE_I2C_A0 && (d.Id.Page == MODULE_LOWER_PAGE || d.Id.Page == 0);
    identity = identity || isIdentity;
    const char* effect = !d.Whole      ? "the bytes that could not be read show as zeros"
                         : isIdentity ? "its rows show zeros"
                                      : "its rows are left out";
    PrintError("Could not read module memory %s; %s.", AreaName(d.Id, sfp).c_str(), effect);
  }
  if (!identity) return 0;
  PrintError("Failed to get the module information.");
  return CABLE_CMD_STATUS_MODULE_INFO_FAILED;
}

uint32_t RunModuleInfo(const CableArgs& a, NicDevice* device) {
  if (a.FromFile) return RunFromFile(a);
  if (device == nullptr) return NeedsDevice();
  uint16_t port = 0;
  uint32_t status = OpenModule(device, &port, true);
  if (status != 0) return status;
  uint8_t identifier = 0, memory = 0;
  if (ReadIdentifier(Handle(device), port, &identifier) != 0) {
    PrintError("Failed to get the module information.");
    return CABLE_CMD_STATUS_MODULE_INFO_FAILED;
  }
  if (niciModuleI2cRead(Handle(device), port, MODULE_I2C_A0, 0, 0, MODULE_STATUS_OFFSET, {&memory, 1}) != 0) {
    PrintError("Failed to get the module memory information.");
    return CABLE_CMD_STATUS_MODULE_MEMORY_INFO_FAILED;
  }
  ModuleFirmwareSource source(Handle(device), port);
  ModuleRows rows;
  status = DecodeStatus(ModuleDecode(source, rows), identifier);
  if (status != 0) return status;
  if (ModuleKindOf(identifier) == ModuleKind::Cmis && !(memory & 0x80)) AddThermalHistogram(Handle(device), port, rows);
  PrintModuleRows(rows);
  return ReportDamagedAreas(source, ModuleKindOf(identifier) == ModuleKind::Sff8472);
}

// ---- Raw memory ----

uint32_t RunRead(const CableArgs& a, NicDevice* device) {
  uint16_t port = 0;
  uint32_t status = OpenModule(device, &port, true);
  if (status != 0) return status;
  const uint32_t bank = a.Bank ? a.BankValue : 0;
  // Bank 0 needs no support from the firmware, so the capability is queried only for another bank.
  // A failed query counts as not capable.
  if (bank != 0) {
    uint32_t flags = 0;
    if (niciPortPhyQcaps(Handle(device), port, &flags, nullptr) != 0 ||
        !(flags & QrixPortPhyQcapsResponse::FLAGS2_BANK_SELECT)) {
      PrintError("Firmware not capable for bank selection.");
      return CABLE_CMD_STATUS_BANK_SELECT_UNSUPPORTED;
    }
  }
  const uint32_t page = a.Page ? a.PageValue : 0;
  uint32_t offset = a.Offset ? a.OffsetValue : 0;
  // Upper pages appear in bytes 128 to 255, while bytes 0 to 127 are the lower memory whatever the
  // page. So --page_number 3 without an offset reads from 128, and so does an explicit --offset 0.
  // Any other offset is kept, even one below 128.
  if (page != 0 && offset == 0) offset = 128;
  uint32_t length = a.Length ? a.LengthValue : 0;
  // A missing length and a length of 0 both mean 128 bytes, and a larger one is cut to 128 without
  // failing the command.
  if (length == 0) length = 128;
  if (length > 128) {
    PrintDebug("Requested length exceeds maximum EEPROM length, clamping.");
    length = 128;
  }
  // Tested after the defaults are filled in, so it sees the real range: offset 200 with the
  // default 128 bytes would end at 328 and is refused. It also comes before the offset is narrowed
  // to 16 bits for the read.
  if (!niciModuleRangeFits(offset, length)) {
    PrintError("Offset %u with %u bytes runs past the end of the 256-byte page; give an offset and length inside "
               "it.", offset, length);
    return CABLE_CMD_STATUS_RANGE_CROSSES_PAGE;
  }
  uint8_t identifier = 0;
  if (ReadIdentifier(Handle(device), port, &identifier) != 0) {
    PrintError("Failed to get the module information.");
    return CABLE_CMD_STATUS_MODULE_INFO_FAILED;
  }
  uint8_t address = MODULE_I2C_A0;
  // The user gives the 7-bit address, and the bus form is that value shifted left by one: 0x50
  // becomes 0xA0. The highest value the read branch of Validate accepts, 0x7F, becomes 0xFE and
  // still fits a byte. A given address wins over the choice by module type; otherwise identifier
  // 0x03, an SFP module, has its pages behind the second address.
  if (a.I2cAddress)
    address = static_cast<uint8_t>(a.I2cAddressValue * 2);
  else if (identifier == 0x03 && page != 0)
    address = MODULE_I2C_A2;
  // The vector's size tells niciModuleReadRange how many bytes to fetch, so it has to be set
  // before the call.
  std::vector<uint8_t> bytes(length);
  if (niciModuleReadRange(Handle(device), port, address, static_cast<uint8_t>(bank), static_cast<uint16_t>(page),
                          static_cast<uint16_t>(offset), bytes) != 0) {
    PrintError("Failed to read the module eeprom information.");
    return CABLE_CMD_STATUS_READ_FAILED;
  }
  // The dump goes to the screen as it stands; in JSON mode its rows become an object keyed by
  // their offsets, so the document stays whole.
  std::string dump = "Offset\t\tValues\n------\t\t------";
  // Built in either mode to keep the loop simple; it joins the document only in JSON mode and is
  // freed in both.
  JSON_NODE json = zclJsonNewObject("module_eeprom", "module_eeprom");
  std::string row;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A new screen row starts every 16 bytes and is labelled with the offset inside the page, not
    // the position in the buffer.
    if (i % 16 == 0) niciAppendf(&dump, "\n0x%04zx:\t\t", offset + i);
    niciAppendf(&dump, "%02x ", bytes[i]);
    // The last byte of a row gets no trailing space, so the JSON value ends on a digit.
    niciAppendf(&row, i % 16 == 15 || i + 1 == bytes.size() ? "%02x" : "%02x ", bytes[i]);
    // A row closes after 16 bytes or at the end of the data. With offset 128 and length 20, the
    // keys are 0x0080 with 16 bytes and 0x0090 with the remaining 4.
    if (i % 16 == 15 || i + 1 == bytes.size()) {
      zclJsonAddPair(&json, "row", niciFormat("0x%04zx", offset + (i / 16) * 16).c_str(), row.c_str());
      row.clear();
    }
  }
  PrintText("%s\n", dump.c_str());
  if (gJsonEnabled) zclJsonAddCollection(&json);
  zclJsonFree(&json);
  return 0;
}

// Every --value word split at commas, each part a hexadecimal byte; false for anything else.
bool ParseValues(const OPTION_LIST& list, std::vector<uint8_t>* bytes) {
  // Bytes from all words are joined in order, so the words "01,02" and "03" give three bytes.
  for (uint32_t i = 0; i < list.Count; ++i) {
    std::string word = list.PtrItems[i];
    // The test includes the end of the word on purpose: after "01," one more, empty part is taken
    // and refused. An empty word fails in the same way instead of being passed over.
    for (size_t at = 0; at <= word.size();) {
      size_t comma = word.find(',', at);
      if (comma == std::string::npos) comma = word.size();
      std::string part = word.substr(at, comma - at);
      at = comma + 1;
      // An optional 0x or 0X prefix is stepped over, leaving digits as the index of the first real
      // digit.
      size_t digits = part.compare(0, 2, "0x") == 0 || part.compare(0, 2, "0X") == 0 ? 2 : 0;
      // One or two hexadecimal digits must remain. "5" and "0x1F" pass; "0x" has no digits, "100"
      // has three, and both are refused. Signs and blanks are caught by the character test, which
      // strtoul alone would let through.
      if (part.size() == digits || part.size() - digits > 2 ||
          part.find_first_not_of("0123456789abcdefABCDEF", digits) != std::string::npos)
        return false;
      bytes->push_back(static_cast<uint8_t>(std::strtoul(part.c_str() + digits, nullptr, 16)));
    }
  }
  return true;
}

uint32_t RunWrite(const CableArgs& a, NicDevice* device) {
  // Values and range are checked before the module is touched, so bad input changes nothing in its
  // memory.
  std::vector<uint8_t> bytes;
  if (!ParseValues(a.Values, &bytes)) {
    PrintError("Invalid input value. Please provide the valid value.");
    return CABLE_CMD_STATUS_INVALID_VALUE;
  }
  // The whole write goes out as one request, so its size is bound by what a single request
  // carries; there is no splitting into several.
  if (bytes.size() > MODULE_I2C_MAX_DATA) {
    PrintError("Invalid value. Only 64 bytes are supported.");
    return CABLE_CMD_STATUS_TOO_MANY_BYTES;
  }
  const uint32_t page = a.Page ? a.PageValue : 0, offset = a.Offset ? a.OffsetValue : 0;
  // The offset is used exactly as given; the move to 128 that RunRead makes for upper pages does
  // not happen here.
  if (!niciModuleRangeFits(offset, static_cast<uint32_t>(bytes.size()))) {
    PrintError("Offset %u with %zu bytes runs past the end of the 256-byte page; nothing was written.", offset,
               bytes.size());
    return CABLE_CMD_STATUS_RANGE_CROSSES_PAGE;
  }
  uint16_t port = 0;
  // OpenModule has already printed the cause. This line adds that the write failed, and its own
  // status is replaced by the write status.
  if (OpenModule(device, &port, true) != 0) {
    PrintError("Failed to write into module eeprom.");
    return CABLE_CMD_STATUS_WRITE_FAILED;
  }
  uint8_t identifier = 0;
  if (ReadIdentifier(Handle(device), port, &identifier) != 0) {
    PrintError("Failed to get the module information.");
    return CABLE_CMD_STATUS_MODULE_INFO_FAILED;
  }
  // The address follows from the module type alone, since Validate refuses --i2c_address for a
  // write. For these two types page 0 also goes to the second address, whereas RunRead uses that
  // address by default only for 0x03 with a page other than 0.
  const uint8_t address = identifier == 0x03 || identifier == 0x04 ? MODULE_I2C_A2 : MODULE_I2C_A0;
  if (niciModuleI2cWrite(Handle(device), port, address, static_cast<uint16_t>(page), static_cast<uint16_t>(offset),
                         bytes) != 0) {
    PrintError("Failed to write into module eeprom.");
    return CABLE_CMD_STATUS_WRITE_FAILED;
  }
  PrintLine("Module eeprom write succeeded.");
  return 0;
}

// ---- Loopbacks (CMIS page 13h) ----

struct LoopbackType {
  const char* Name;
  // Bits in the capability byte: the first must be set for the loopback itself, the second only
  // when --lane was given.
  uint8_t Capability, LaneCapability;
  // Byte on the loopback page that takes the lane mask for this type.
  uint16_t Control;
  // Command statuses for a missing loopback, missing lane control, and a control byte that does
  // not read back as written.
  uint32_t NotSupported, LaneNotSupported, Failed;
};
// The order is part of the command line: entry 0 is --loopback_type 1 and entry 3 is type 4. The
// two media entries share one per-lane bit and the two host entries share the other.
const LoopbackType kLoopbacks[] = {
    {"Media Side OutPut", 0x01, 0x20, 180, CABLE_CMD_STATUS_MEDIA_OUTPUT_UNSUPPORTED,
     CABLE_CMD_STATUS_MEDIA_OUTPUT_LANE_UNSUPPORTED, CABLE_CMD_STATUS_MEDIA_OUTPUT_FAILED},
    {"Media Side InPut", 0x02, 0x20, 181, CABLE_CMD_STATUS_MEDIA_INPUT_UNSUPPORTED,
     CABLE_CMD_STATUS_MEDIA_INPUT_LANE_UNSUPPORTED, CABLE_CMD_STATUS_MEDIA_INPUT_FAILED},
    {"Host Side OutPut", 0x04, 0x10, 182, CABLE_CMD_STATUS_HOST_OUTPUT_UNSUPPORTED,
     CABLE_CMD_STATUS_HOST_OUTPUT_LANE_UNSUPPORTED, CABLE_CMD_STATUS_HOST_OUTPUT_FAILED},
    {"Host Side InPut", 0x08, 0x10, 183, CABLE_CMD_STATUS_HOST_INPUT_UNSUPPORTED,
     CABLE_CMD_STATUS_HOST_INPUT_LANE_UNSUPPORTED, CABLE_CMD_STATUS_HOST_INPUT_FAILED},
};
constexpr uint16_t LOOPBACK_PAGE = 0x13;
constexpr uint16_t LOOPBACK_CAPABILITIES = 128;

bool IsCmis(uint8_t identifier) {
  // Module types that have the loopback page. RunLoopback tests this before reading that page,
  // because on another kind of module the same bytes would mean something else.
  for (uint8_t id : {0x18, 0x19, 0x1B, 0x1E, 0x1F, 0x20})
    if (identifier == id) return true;
  return false;
}

uint32_t RunLoopback(const CableArgs& a, NicDevice* device) {
  // Validate lets --lane through without a type, so this is where the missing type gets its own
  // message. It also guards the table index below, which would wrap around for a type of 0.
  if (!a.LoopbackType) {
    PrintError("Invalid loopback type. Please provide the valid loopback type.");
    return CABLE_CMD_STATUS_LOOPBACK_TYPE_MISSING;
  }
  uint16_t port = 0;
  uint32_t status = OpenModule(device, &port, true);
  if (status != 0) return status;
  uint8_t identifier = 0;
  if (ReadIdentifier(Handle(device), port, &identifier) != 0) {
    PrintError("Module loopback operation failed.");
    return CABLE_CMD_STATUS_LOOPBACK_FAILED;
  }
  if (!IsCmis(identifier)) {
    PrintError("loopback operation is not supported on this module.");
    return CABLE_CMD_STATUS_LOOPBACK_MODULE_UNSUPPORTED;
  }
  // Validate has limited the type to 1 to 4, so the index stays within 0 to 3.
  const LoopbackType& type = kLoopbacks[a.LoopbackTypeValue - 1];
  uint8_t capabilities = 0;
  if (niciModuleI2cRead(Handle(device), port, MODULE_I2C_A0, 0, LOOPBACK_PAGE, LOOPBACK_CAPABILITIES,
                        {&capabilities, 1}) != 0) {
    PrintError("Module loopback operation failed.");
    return CABLE_CMD_STATUS_LOOPBACK_FAILED;
  }
  // With capabilities 0x21, type 1 passes this test and the per-lane test that follows, while type
  // 3 stops here because bit 0x04 is clear.
  if (!(capabilities & type.Capability)) {
    PrintError("\"%s\" loopback is not supported.", type.Name);
    return type.NotSupported;
  }
  if (a.Lane && !(capabilities & type.LaneCapability)) {
    PrintError("\"Per-lane %s\" loopback is not supported.", type.Name);
    return type.LaneNotSupported;
  }
  // Bit n stands for lane n, so --lane 3 selects lanes 0 and 1. Without the option only bit 0 is
  // written. Validate keeps the mask within 1 to 255, so the cast loses nothing.
  const uint8_t lanes = static_cast<uint8_t>(a.Lane ? a.LaneValue : 1);
  uint8_t back = 0;
  if (niciModuleI2cWrite(Handle(device), port, MODULE_I2C_A0, LOOPBACK_PAGE, type.Control, {&lanes, 1}) != 0) {
    PrintError("Module loopback operation failed.");
    return CABLE_CMD_STATUS_LOOPBACK_FAILED;
  }
  // An accepted write does not prove the module took the setting, so the byte is read back. Any
  // difference, or a failed read, counts as a failure of this loopback type.
  if (niciModuleI2cRead(Handle(device), port, MODULE_I2C_A0, 0, LOOPBACK_PAGE, type.Control, {&back, 1}) != 0 ||
      back != lanes) {
    PrintError("Failed to enable the \"%s\" loopback.", type.Name);
    return type.Failed;
  }
  PrintLine("\"%s\" loopback enabled successfully.", type.Name);
  return 0;
}

// ---- Power and transmitter pins ----

// Chips before generation 5 have no sideband pins the program can drive.
bool ControlsPins(const NicDevice* device) { return device->PtrDeviceInfo->ChipGeneration >= 5; }

// Used both for chips that are too old and, in DrivePin, for firmware that rejects the request as
// unsupported.
uint32_t NotSupportedHere() {
  PrintError("Module power and transmitter control are not supported on this adapter.");
  return CABLE_CMD_STATUS_CONTROL_UNSUPPORTED_ADAPTER;
}

// One sideband pin driven through the firmware, with the texts of its outcome.
struct PinChange {
  // Selects the pin to change. Set is the level it is driven to, and the texts and status belong
  // to that direction.
  uint32_t Mask;
  bool Set;
  const char* Failed;
  uint32_t FailedStatus;
  const char* Done;
};

uint32_t DrivePin(NicDevice* device, const PinChange& change) {
  uint16_t port = 0;
  uint32_t status = OpenModule(device, &port, false);
  // The mask says which pin changes and the last argument gives its level: the same bit drives it
  // high, 0 drives it low.
  if (status == 0) status = niciSfpSidebandCfg(Handle(device), port, change.Mask, change.Set ? change.Mask : 0);
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) return NotSupportedHere();
  // A failure to get the port ends here too, so the user sees OpenModule's message followed by
  // this one.
  if (status != 0) {
    PrintError("%s", change.Failed);
    return change.FailedStatus;
  }
  PrintLine("%s", change.Done);
  return 0;
}

uint32_t RunPower(const CableArgs& a, NicDevice* device) {
  if (!ControlsPins(device)) return NotSupportedHere();
  // The pin asks for low power, so its sense is the reverse of the option's: --power 0 sets it and
  // --power 1 clears it.
  const bool down = a.PowerValue == 0;
  PrintDebug(down ? "Powering down module..." : "Powering up module...");
  if (down)
    return DrivePin(device, {QrixSfpSidebandCfgRequest::LOW_POWER, true, "Failed to power down the module.",
                             CABLE_CMD_STATUS_POWER_DOWN_FAILED, "Module powered down successfully."});
  return DrivePin(device, {QrixSfpSidebandCfgRequest::LOW_POWER, false, "Failed to power up the module.",
                           CABLE_CMD_STATUS_POWER_UP_FAILED, "Module powered up successfully."});
}

uint32_t RunTxDisable(const CableArgs& a, NicDevice* device) {
  if (!ControlsPins(device)) return NotSupportedHere();
  uint32_t pin = 0;
  // The controller is asked whether it has a laser pin before anything is driven. The pin number
  // serves only for that test; DrivePin works with the TX_DISABLE bit.
  if (niciModuleTxLaserPin(Handle(device), &pin) != 0) {
    PrintError("Failed to configure the module transmitter.");
    return CABLE_CMD_STATUS_TX_CONFIGURE_FAILED;
  }
  if (pin == MODULE_TX_LASER_NO_PIN) {
    PrintError("Configuring module transmitter is not supported on this controller.");
    return CABLE_CMD_STATUS_TX_CONTROL_UNSUPPORTED;
  }
  // In spite of the option's name, 0 is the value that disables: it sets the TX_DISABLE pin, and 1
  // clears it.
  if (a.TxDisableValue == 0)
    return DrivePin(device, {QrixSfpSidebandCfgRequest::TX_DISABLE, true, "Failed to disable the module transmitter.",
                             CABLE_CMD_STATUS_TX_DISABLE_FAILED, "Module transmitter disabled successfully."});
  return DrivePin(device, {QrixSfpSidebandCfgRequest::TX_DISABLE, false, "Failed to enable the module transmitter.",
                           CABLE_CMD_STATUS_TX_ENABLE_FAILED, "Module transmitter enabled successfully."});
}

// ---- Diagnostic statistics ----

uint32_t RunDiagStats(const CableArgs&, NicDevice* device) {
  uint16_t port = 0;
  uint32_t status = OpenModule(device, &port, false);
  if (status != 0) return status;
  uint32_t flags = 0;
  // A failed capability query is reported in the same way as missing support, so the statistics
  // request is sent only after the firmware has said it knows it.
  status = niciPortPhyQcaps(Handle(device), port, &flags, nullptr);
  if (status != 0 || !(flags & QrixPortPhyQcapsResponse::FLAGS2_MODULE_DIAG_STATS)) {
    PrintError("Optical module diagnostic statistics are not supported by the firmware.");
    return CABLE_CMD_STATUS_DIAG_STATS_UNSUPPORTED;
  }
  std::vector<uint8_t> record;
  uint32_t length = 0;
  if (niciModuleDiagQstats(Handle(device), &record, &length) != 0) {
    PrintError("Failed to query optical module diagnostic statistics.");
    return CABLE_CMD_STATUS_DIAG_STATS_FAILED;
  }
  // Display lines; in JSON mode the same lines as one array, so the document stays whole.
  std::vector<std::string> lines;
  // The record and its length go together to the formatter, and the lines are made once for both
  // outputs.
  niciModuleDiagStatsLines(record, length, &lines);
  for (const std::string& line : lines) PrintLine("%s", line.c_str());
  if (gJsonEnabled) {
    JSON_NODE json = zclJsonNewObject("module_diag_stats", "module_diag_stats");
    {
      JsonFieldPrinter printer(&json);
      printer.BeginArray("content");
      // Blank lines only space out the screen, so they are left out of the array.
      for (const std::string& line : lines)
        if (!line.empty()) printer.Element(line);
      printer.EndArray();
    }
    zclJsonAddCollection(&json);
    zclJsonFree(&json);
  }
  return 0;
}

// ---- Steps in order ----

uint32_t RunHelp(const CableArgs&, NicDevice* device);

// Runs every step whose option is present, in the command's order; the loopback ends the run.
uint32_t Execute(const CableArgs& a, NicDevice* device) {
  // Help wins over every other option and needs no device.
  if (a.Help) return RunHelp(a, device);
  // The steps below use the device without testing it again. A dump file is the one exception, and
  // Validate allows it only with --module_info --show.
  if (device == nullptr && !a.FromFile) return NeedsDevice();
  uint32_t status = 0;
  // Steps given together run one after the other, and the first failure ends the run with its
  // status, so later steps do not start.
  if (a.ModuleInfo && a.Show && (status = RunModuleInfo(a, device)) != 0) return status;
  if (a.Read && (status = RunRead(a, device)) != 0) return status;
  if (a.Write && (status = RunWrite(a, device)) != 0) return status;
  if (a.Loopback) return RunLoopback(a, device);
  if (a.Power && (status = RunPower(a, device)) != 0) return status;
  if (a.TxDisable && (status = RunTxDisable(a, device)) != 0) return status;
  // Validate accepts these two options, and the refusal happens here.
  if (a.Insert || a.Remove) return CABLE_CMD_STATUS_INVALID_SYNTAX;
  if (a.DiagStats) return RunDiagStats(a, device);
  return status;
}

const char* const kDescription[] = {
    "Query/Decode Module EEPROM information and optical diagnostics.",
    "This command provides :",
    "- Decode the transceiver module information (also from a module dump file).",
    "- Read and write the module memory.",
    "- Module loopbacks, module power and transmitter control.",
    "- Optical module diagnostic statistics.",
};

const char* const kExamples[] = {
    "cable --module_info --show",
    "cable --module_info --show --from-file module.txt",
    "cable --read_module_eeprom --page_number 3 --offset 128 --length 64",
    "cable --write_module_eeprom --page_number 3 --offset 128 --value 01,02,03",
    "cable --module_loopback --loopback_type 1 --lane 3",
    "cable --module_diag_stats --show",
};

// In each row Given points at the flag member in CableArgs, and Number, Text or List at the member
// for the value, so a new option needs both a member and a row. Only --module_info and --help are
// marked Offline. The designated initializers must keep the order of the members in
// COMMAND_OPTION, or the table does not compile.
constexpr CableOption kOptions[] = {
    {.Long = "--module_info", .Short = "-m", .Given = &CableArgs::ModuleInfo,
     .Help = "Decode and display the transceiver module information.", .Operation = true, .Handler = Execute,
     .Offline = true, .SyntaxGroup = 1, .Syntax = "cable -m|--module_info --show [--from-file <dump file>]"},
    {.Long = "--show", .Given = &CableArgs::Show, .Help = "Show the result."},
    {.Long = "--from-file", .Kind = OPTION_KIND_STRING, .Given = &CableArgs::FromFile,
     .Text = &CableArgs::FromFileText,
     .Help = "Decode a module dump file instead of a module: the hex text of 'ethtool -m DEV hex on'",
     .HelpMore = "or a binary image (lower memory, then the upper pages). No device is needed."},
    {.Long = "--read_module_eeprom", .Short = "-r", .Given = &CableArgs::Read,
     .Help = "Hexadecimal dump of the module memory.", .Operation = true, .Handler = Execute, .SyntaxGroup = 3,
     .Syntax = "cable -r|--read_module_eeprom [-p|--page_number <page number> -o|--offset <byte offset>",
     .SyntaxMore = "-l|--length <length> -b|--bank <bank> -i|--i2c_address <7-bit address>]"},
    {.Long = "--write_module_eeprom", .Short = "-w", .Given = &CableArgs::Write,
     .Help = "Write bytes into the module memory (at most 64, inside one page).", .Operation = true,
     .Handler = Execute, .SyntaxGroup = 4,
     .Syntax = "cable -w|--write_module_eeprom -p|--page_number <page number> -o|--offset <byte offset>",
     .SyntaxMore = "-v|--value <hex bytes separated by commas>"},
    {.Long = "--page_number", .Short = "-p", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::Page,
     .Number = &CableArgs::PageValue, .Help = "Page number."},
    {.Long = "--offset", .Short = "-o", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::Offset,
     .Number = &CableArgs::OffsetValue, .Help = "Byte offset within the page (0 to 255)."},
    {.Long = "--length", .Short = "-l", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::Length,
     .Number = &CableArgs::LengthValue, .Help = "Number of bytes to read (at most 128)."},
    {.Long = "--bank", .Short = "-b", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::Bank,
     .Number = &CableArgs::BankValue, .Help = "Bank number (read only, 0 to 255)."},
    {.Long = "--i2c_address", .Short = "-i", .Kind = OPTION_KIND_HEX, .Given = &CableArgs::I2cAddress,
     .Number = &CableArgs::I2cAddressValue, .Help = "7-bit I2C address in hex (read only, default 0x50)."},
    {.Long = "--value", .Short = "-v", .Kind = OPTION_KIND_STRING_LIST, .Given = &CableArgs::Value,
     .List = &CableArgs::Values, .Help = "Bytes to write: hexadecimal bytes separated by commas."},
    {.Long = "--insert", .Given = &CableArgs::Insert, .Help = "Not supported.", .Operation = true, .Handler = Execute},
    {.Long = "--remove", .Given = &CableArgs::Remove, .Help = "Not supported.", .Operation = true, .Handler = Execute},
    {.Long = "--module_loopback", .Short = "-M", .Given = &CableArgs::Loopback,
     .Help = "Enable a loopback of a CMIS module.", .Operation = true, .Handler = Execute, .SyntaxGroup = 5,
     .Syntax = "cable -M|--module_loopback -t|--loopback_type <type> [--lane <module_lane_mask>]"},
    {.Long = "--loopback_type", .Short = "-t", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::LoopbackType,
     .Number = &CableArgs::LoopbackTypeValue,
     .Help = "Loopback type: 1 media side output, 2 media side input, 3 host side output, 4 host side input."},
    {.Long = "--lane", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::Lane, .Number = &CableArgs::LaneValue,
     .Help = "Lane mask of the loopback (bit n = lane n, 1 to 255)."},
    {.Long = "--power", .Short = "-P", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::Power,
     .Number = &CableArgs::PowerValue, .Help = "0 powers the module down, 1 powers it up.",
     .Families = FAMILY_MASK_FROM_BELMOT, .Operation = true, .Handler = Execute},
    {.Long = "--tx_disable", .Short = "-T", .Kind = OPTION_KIND_UNSIGNED, .Given = &CableArgs::TxDisable,
     .Number = &CableArgs::TxDisableValue, .Help = "0 disables the module transmitter, 1 enables it.",
     .Families = FAMILY_MASK_FROM_BELMOT, .Operation = true, .Handler = Execute},
    {.Long = "--module_diag_stats", .Short = "-s", .Given = &CableArgs::DiagStats,
     .Help = "Firmware statistics about the module.", .Operation = true, .Handler = Execute, .SyntaxGroup = 2,
     .Syntax = "cable -s|--module_diag_stats --show"},
    {.Long = "--help", .Short = "-h", .Given = &CableArgs::Help, .Help = "prints the cable help", .Operation = true,
     .Handler = Execute, .Offline = true},
};
// The table is checked while compiling, so one that breaks the parser's rules stops the build
// instead of failing at run time.
static_assert(zclCommandTableIsSound<CableArgs>(kOptions));

// Declared ahead because kCable needs their addresses, while Validate itself uses kCable.
uint32_t Validate(const CableArgs& a, const CableOption** operation);
uint32_t Offline(const CableOption& operation);

const COMMAND_DESC<CableArgs> kCable = {
    {"cable", kDescription, kExamples}, kOptions, CABLE_CMD_STATUS_INVALID_SYNTAX, "cable command has invalid syntax.",
    Validate, Offline,
};

// Defined after kCable, which it prints; Execute, the handler in the option table, can call it
// through the earlier declaration.
uint32_t RunHelp(const CableArgs&, NicDevice* device) {
  zclPrintCommandHelp(kCable, device);
  return 0;
}

// Shared by reading and writing. The limit is that of the 16-bit fields the values are later cast
// to, and the page size is tested by the Run functions: offset 300 passes here and is refused
// there.
uint32_t ValidateRange(const CableArgs& a) {
  if (a.Offset && a.OffsetValue > 65535) {
    PrintError("Invalid offset value. The valid range is from 0 to 65535.");
    return CABLE_CMD_STATUS_INVALID_OFFSET;
  }
  if (a.Page && a.PageValue > 65535) {
    PrintError("Invalid page number. The valid range is from 0 to 65535.");
    return CABLE_CMD_STATUS_INVALID_PAGE;
  }
  return 0;
}

// The checks in the command's order; the first that applies decides.
uint32_t Validate(const CableArgs& a, const CableOption** operation) {
  zclGivenOperations(kCable, a, operation);
  if (a.Help) return 0;
  const bool loopbackWords = a.Insert || a.Remove || a.LoopbackType || a.Lane || a.Loopback;
  // A dump file is decoded, nothing else: the other steps need a module.
  if (a.FromFile && (!(a.ModuleInfo && a.Show) || a.Read || a.Write || a.Loopback || a.Power || a.TxDisable ||
                     a.DiagStats))
    return CABLE_CMD_STATUS_INVALID_SYNTAX;
  // The pin values are checked whatever they come with: any other operation runs them too.
  if (a.Power && a.PowerValue > 1) {
    PrintError("Invalid power value. The valid values are 0 and 1.");
    return CABLE_CMD_STATUS_INVALID_POWER;
  }
  if (a.TxDisable && a.TxDisableValue > 1) {
    PrintError("Invalid module tx_disable value. The valid values are 0 and 1.");
    return CABLE_CMD_STATUS_INVALID_TX_DISABLE;
  }
  if (a.ModuleInfo) return a.Show && !loopbackWords ? 0 : CABLE_CMD_STATUS_INVALID_SYNTAX;
  if (a.Read) {
    if (a.Show || loopbackWords) return CABLE_CMD_STATUS_INVALID_SYNTAX;
    if (uint32_t status = ValidateRange(a)) return status;
    if (a.I2cAddress && a.I2cAddressValue > 0x7F) {
      PrintError("Invalid I2C address. The value less than 0x7f is expected.");
      return CABLE_CMD_STATUS_INVALID_I2C_ADDRESS;
    }
    // The request carries the bank in one byte.
    if (a.Bank && a.BankValue > MODULE_MAX_BANK) {
      PrintError("Invalid bank number. The valid range is from 0 to %u.", MODULE_MAX_BANK);
      return CABLE_CMD_STATUS_INVALID_BANK;
    }
    return 0;
  }
  if (a.Write) {
    if (a.Show || loopbackWords) return CABLE_CMD_STATUS_INVALID_SYNTAX;
    if (a.Bank) {
      PrintError("Invalid parameter value. -b|--bank_number is not supported.");
      return CABLE_CMD_STATUS_WRITE_BANK_UNSUPPORTED;
    }
    if (a.I2cAddress) {
      PrintError("Invalid parameter value. -i|--i2c_address is not supported.");
      return CABLE_CMD_STATUS_WRITE_I2C_ADDRESS_UNSUPPORTED;
    }
    if (uint32_t status = ValidateRange(a)) return status;
    return a.Value ? 0 : CABLE_CMD_STATUS_INVALID_SYNTAX;
  }
  if (a.Loopback) {
    if (!a.LoopbackType && !a.Lane) return CABLE_CMD_STATUS_INVALID_SYNTAX;
    if (a.Lane && (a.LaneValue < 1 || a.LaneValue > 255)) {
      PrintError("Invalid parameter --lane value. The valid range is from 1 to 255.");
      return CABLE_CMD_STATUS_INVALID_LANE;
    }
    if (a.LoopbackType && (a.LoopbackTypeValue < 1 || a.LoopbackTypeValue > 4)) {
      PrintError("Invalid parameter -t|--module_type value. The supported values are from 1 to 4.");
      return CABLE_CMD_STATUS_INVALID_LOOPBACK_TYPE_VALUE;
    }
    return 0;
  }
  if (a.Insert || a.Remove) return 0;
  if (a.Power || a.TxDisable) return 0;
  if (a.DiagStats) {
    if (!a.Show) {
      PrintDebug("--show is required with --module_diag_stats.");
      return CABLE_CMD_STATUS_INVALID_SYNTAX;
    }
    if (a.LoopbackType || a.Lane || a.Offset || a.Page || a.Bank || a.I2cAddress || a.Length || a.Value) {
      PrintDebug("Invalid parameters. --module_diag_stats accepts only --show.");
      return CABLE_CMD_STATUS_INVALID_SYNTAX;
    }
    return 0;
  }
  return CABLE_CMD_STATUS_INVALID_SYNTAX;
}

// The answer is the same for whichever operation was asked for, so the argument is not used.
uint32_t Offline(const CableOption&) { return NeedsDevice(); }

}  // namespace

VELMAR_COMMAND(nicCable, kCable)
