// The fastboot image file as the user hands it over. An image the reader accepts lists 1 to 4
// images, one of them first-stage, each lying wholly inside the file; the words written for an
// image are its bytes padded with zeros to whole words. A refused image yields nothing.
#include <cstring>
#include <vector>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/recovery/fastboot_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so a read one byte past the file is caught.
  const std::vector<uint8_t> file(data, data + size);
  CfbImage image;
  image.HandshakeAddress = 0x1234;
  const CfbCheck check = CfbParseImage(file, &image);
  if (check != CfbCheck::Ok) {
    fuzz::Check(image.Entries.empty() && image.HandshakeAddress == 0x1234, "a refused image filled the result");
    return 0;
  }
  fuzz::Check(size >= CfbImageLayout::MIN_SIZE && memcmp(file.data(), "CFB", 3) == 0, "accepted without its header");
  fuzz::Check(!image.Entries.empty() && image.Entries.size() <= CfbImageLayout::MAX_IMAGES, "image count out of range");
  fuzz::Check(image.FirstStage < image.Entries.size() && image.Entries[image.FirstStage].FirstStage(),
              "no first-stage image");
  fuzz::Check(image.HandshakeAddress != 0, "no handshake address");
  for (const CfbImageEntry& e : image.Entries) {
    fuzz::Check(e.Length != 0 && uint64_t(e.Offset) + e.Length <= size, "an entry lies outside the file");
    const std::vector<uint8_t> words = CfbEntryWords(file, e);
    fuzz::Check(words.size() % 4 == 0 && words.size() >= e.Length && words.size() < size_t(e.Length) + 4,
                "words not padded to whole words");
    fuzz::Check(memcmp(words.data(), file.data() + e.Offset, e.Length) == 0, "words differ from the image");
    for (size_t i = e.Length; i < words.size(); ++i) fuzz::Check(words[i] == 0, "padding not zero");
  }
  return 0;
}
