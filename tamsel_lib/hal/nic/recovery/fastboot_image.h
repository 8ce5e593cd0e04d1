#pragma once
// The fastboot image file of generations 5 and 6 ("CFB"): a header of at least 100 bytes, then
// the images it lists. The whole file is checked before anything of it reaches the adapter.
//
//   0   "CFB"           signature
//   4   u16             number of images, 1 to 4
//   6   u16             header version (below 2: the handshake address is fixed)
//   12  20 bytes each   flags u32 (bit 0: first stage), file offset u32, length u32,
//                       load address u32 (processor view), handshake address u32 (version 2 on,
//                       the first-stage entry's)
#include <cstdint>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"

namespace CfbImageLayout {
inline constexpr size_t MIN_SIZE = 100;
inline constexpr size_t SIGNATURE = 0;
inline constexpr size_t IMAGE_COUNT = 4;
inline constexpr size_t HEADER_VERSION = 6;
inline constexpr size_t ENTRIES = 12;
inline constexpr size_t ENTRY_SIZE = 20;
inline constexpr size_t ENTRY_FLAGS = 0;
inline constexpr size_t ENTRY_OFFSET = 4;
inline constexpr size_t ENTRY_LENGTH = 8;
inline constexpr size_t ENTRY_LOAD_ADDRESS = 12;
inline constexpr size_t ENTRY_HANDSHAKE = 16;
inline constexpr uint32_t FLAG_FIRST_STAGE = 1;
inline constexpr uint16_t MAX_IMAGES = 4;
static_assert(ENTRIES + MAX_IMAGES * ENTRY_SIZE <= MIN_SIZE);
}  // namespace CfbImageLayout

// Largest fastboot image file the program reads.
constexpr size_t CFB_MAX_FILE_SIZE = 16u << 20;

struct CfbImageEntry {
  uint32_t Flags = 0;
  uint32_t Offset = 0;
  uint32_t Length = 0;
  uint32_t LoadAddress = 0;
  bool FirstStage() const { return Flags & CfbImageLayout::FLAG_FIRST_STAGE; }
};

struct CfbImage {
  uint16_t HeaderVersion = 0;
  std::vector<CfbImageEntry> Entries;
  uint32_t HandshakeAddress = 0;  // where the firmware-ready marker goes (host view)
  size_t FirstStage = 0;          // index of the first entry with the first-stage flag
};

enum class CfbCheck {
  Ok,
  BadHeader,         // shorter than the header, or no "CFB" signature
  BadImageCount,     // not 1 to 4 images
  EntryOutsideFile,  // an entry's offset and length run past the end of the file
  EmptyEntry,        // an entry of length 0
  NoFirstStage,      // no entry carries the first-stage flag
  BadHandshake,      // header version 2 or later without a handshake address
};

// Checks the whole file and fills *out only when it is sound.
CfbCheck CfbParseImage(ConstByteSpan file, CfbImage* out);
// One entry's bytes padded with zeros to whole words (the entry was checked by CfbParseImage).
std::vector<uint8_t> CfbEntryWords(ConstByteSpan file, const CfbImageEntry& entry);
