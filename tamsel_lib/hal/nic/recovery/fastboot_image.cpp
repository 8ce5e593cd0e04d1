#include "tamsel_lib/hal/nic/recovery/fastboot_image.h"

#include <cstring>

#include "tamsel_lib/hal/nic/recovery/recovery_registers.h"

namespace L = CfbImageLayout;

CfbCheck CfbParseImage(ConstByteSpan file, CfbImage* out) {
  if (file.size() < L::MIN_SIZE || memcmp(file.data() + L::SIGNATURE, "CFB", 3) != 0) return CfbCheck::BadHeader;
  CfbImage image;
  const uint16_t count = LeGet16(file, L::IMAGE_COUNT);
  if (count < 1 || count > L::MAX_IMAGES) return CfbCheck::BadImageCount;
  image.HeaderVersion = LeGet16(file, L::HEADER_VERSION);
  bool firstStage = false;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = L::ENTRIES + size_t(i) * L::ENTRY_SIZE;
    CfbImageEntry e;
    e.Flags = LeGet32(file, at + L::ENTRY_FLAGS);
    e.Offset = LeGet32(file, at + L::ENTRY_OFFSET);
    e.Length = LeGet32(file, at + L::ENTRY_LENGTH);
    e.LoadAddress = LeGet32(file, at + L::ENTRY_LOAD_ADDRESS);
    if (e.Length == 0) return CfbCheck::EmptyEntry;
    if (!LeFits(file.size(), e.Offset, e.Length)) return CfbCheck::EntryOutsideFile;
    if (e.FirstStage() && !firstStage) {
      firstStage = true;
      image.FirstStage = i;
      image.HandshakeAddress = LeGet32(file, at + L::ENTRY_HANDSHAKE);
    }
    image.Entries.push_back(e);
  }
  if (!firstStage) return CfbCheck::NoFirstStage;
  if (image.HeaderVersion < 2) image.HandshakeAddress = HANDSHAKE_ADDRESS_V1;
  else if (image.HandshakeAddress == 0) return CfbCheck::BadHandshake;
  *out = std::move(image);
  return CfbCheck::Ok;
}

std::vector<uint8_t> CfbEntryWords(ConstByteSpan file, const CfbImageEntry& entry) {
  std::vector<uint8_t> words((size_t(entry.Length) + 3) & ~size_t(3), 0);
  if (LeFits(file.size(), entry.Offset, entry.Length)) memcpy(words.data(), file.data() + entry.Offset, entry.Length);
  return words;
}
