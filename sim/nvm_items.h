#pragma once
// Default item contents of the simulated flash that carry versions in the layouts the program
// reads: the boot agent expansion ROM and the version word of secure images.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// Expansion ROM item: a PXE image and an EFI image (0x55AA, "PCIR" data structure with length,
// revision, code type, last-image flag), then a 32-byte trailer whose version data are the boot
// agent version and the EFI version as four big-endian u16 each. CRC-32 in the last 4 bytes.
std::vector<uint8_t> NvmExpansionRomItem(const uint8_t fwVersion[4], size_t size);

// Firmware image: "KRV" 0x1A header with code type, device 19 and version, body, CRC-32 in the
// last 4 bytes.
std::vector<uint8_t> NvmFirmwareImage(uint8_t codeType, const uint8_t fwVersion[4], size_t size);

// Secure image: 0xA5A5A5A5 at 0 and the header signature 0x45F2D99A at 60.
std::vector<uint8_t> NvmSecureImage(uint32_t seed, size_t size);

// Writes the version word of a secure image (u32 at 56, major in the top byte).
void NvmSetSecureImageVersion(std::vector<uint8_t>& image, const uint8_t fwVersion[4]);

}  // namespace sim
