#pragma once
// Module memory dumps read back into a page map, so a dump decodes exactly as the module would.
//
// Binary image: the lower memory (128 bytes) followed by upper pages 00h, 01h, 02h, ... in page
// order, 128 bytes each. For the SFP family (identifier 0x03 or 0x04) the image is the 256 bytes
// of 0xA0 followed by the 256 bytes of 0xA2.
//
// Hex text, as the Linux module dump in hex prints it: optional "Offset Values" and "------"
// title lines, then lines of an offset ("0x0000:") and up to 16 hex bytes. Without page
// headers the offsets run on from 0 through the whole dump and map like the binary image. With
// page headers ("I2C address: 0x50", "Bank: 0", "Page: 0x11", in any order and subset; the
// address in 7-bit or 8-bit form) the lines after a header hold bytes 0x00-0xff of that page:
// offsets below 0x80 are the lower memory, the rest the upper page.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tamsel_lib/hal/nic/module/module_memory.h"

// Lower memory and 256 upper pages.
constexpr size_t MODULE_DUMP_MAX_BINARY = MODULE_HALF_PAGE * 257;
// A hex text of the largest image with generous spacing and headers.
constexpr size_t MODULE_DUMP_MAX_TEXT = 1024 * 1024;

// Each returns 0 and fills pages (cleared first), or a status with a one-line error:
// TAMSEL_STATUS_NIC_INVALID_FILE_SIZE (empty, too large, not whole pages) or
// TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE (a line that is not part of a hex dump, bad offsets).
uint32_t ModuleReadBinaryImage(std::span<const uint8_t> bytes, ModulePageMap& pages, std::string& error);
uint32_t ModuleReadHexDump(std::string_view text, ModulePageMap& pages, std::string& error);
// Either form: printable text is read as a hex dump, anything else as a binary image.
uint32_t ModuleReadDump(std::span<const uint8_t> bytes, ModulePageMap& pages, std::string& error);
