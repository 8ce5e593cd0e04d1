// The fastboot image reader: a sound image and each way a file is refused before any of it is
// written to an adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tamsel_lib/hal/nic/recovery/fastboot_image.h"

namespace {

namespace L = CfbImageLayout;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A first-stage image of 61 bytes at 100 and a firmware image of 40 bytes after it.
std::vector<uint8_t> Sound() {
  std::vector<uint8_t> f(L::MIN_SIZE + 64 + 40, 0);
  memcpy(f.data(), "CFB", 3);
  f[L::IMAGE_COUNT] = 2;
  f[L::HEADER_VERSION] = 1;
  const uint32_t e[2][4] = {{1, 100, 61, 0x20100000}, {0, 164, 40, 0x20200000}};
  for (size_t i = 0; i < 2; ++i)
    for (size_t w = 0; w < 4; ++w) Put32(f, L::ENTRIES + i * L::ENTRY_SIZE + 4 * w, e[i][w]);
  for (size_t i = 100; i < f.size(); ++i) f[i] = uint8_t(i | 1);
  return f;
}

size_t Field(size_t entry, size_t field) { return L::ENTRIES + entry * L::ENTRY_SIZE + field; }

TEST(FastbootImage, SoundImageListsItsImagesAndPadsEachToWholeWords) {
  const std::vector<uint8_t> f = Sound();
  CfbImage image;
  ASSERT_EQ(CfbCheck::Ok, CfbParseImage(f, &image));
  ASSERT_EQ(2u, image.Entries.size());
  EXPECT_EQ(0u, image.FirstStage);
  EXPECT_EQ(0xA03BFFFCu, image.HandshakeAddress);
  const std::vector<uint8_t> words = CfbEntryWords(f, image.Entries[0]);
  ASSERT_EQ(64u, words.size());
  EXPECT_EQ(0, memcmp(words.data(), f.data() + 100, 61));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), std::vector<uint8_t>(words.begin() + 61, words.end()));
}

struct Refusal {
  const char* Name;
  std::function<void(std::vector<uint8_t>&)> Damage;
  CfbCheck Expected;
};

TEST(FastbootImage, DamagedImagesAreRefused) {
  const Refusal kCases[] = {
      {"99 bytes", [](auto& f) { f.resize(99); }, CfbCheck::BadHeader},
      {"wrong signature", [](auto& f) { f[2] = 'X'; }, CfbCheck::BadHeader},
      {"no images", [](auto& f) { f[L::IMAGE_COUNT] = 0; }, CfbCheck::BadImageCount},
      {"five images", [](auto& f) { f[L::IMAGE_COUNT] = 5; }, CfbCheck::BadImageCount},
      {"one byte past the end", [](auto& f) { Put32(f, Field(1, L::ENTRY_LENGTH), 41); }, CfbCheck::EntryOutsideFile},
      {"offset past the end", [](auto& f) { Put32(f, Field(0, L::ENTRY_OFFSET), uint32_t(f.size() + 1)); },
       CfbCheck::EntryOutsideFile},
      {"offset and length wrap around",
       [](auto& f) {
         Put32(f, Field(1, L::ENTRY_OFFSET), 0xFFFFFFF0);
         Put32(f, Field(1, L::ENTRY_LENGTH), 0x20);
       },
       CfbCheck::EntryOutsideFile},
      {"empty image", [](auto& f) { Put32(f, Field(1, L::ENTRY_LENGTH), 0); }, CfbCheck::EmptyEntry},
      {"no first stage", [](auto& f) { Put32(f, Field(0, L::ENTRY_FLAGS), 0); }, CfbCheck::NoFirstStage},
      {"version 2 without a handshake address", [](auto& f) { f[L::HEADER_VERSION] = 2; }, CfbCheck::BadHandshake},
  };
  for (const Refusal& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> f = Sound();
    c.Damage(f);
    CfbImage image;
    EXPECT_EQ(c.Expected, CfbParseImage(f, &image));
    EXPECT_TRUE(image.Entries.empty());
  }
}

TEST(FastbootImage, LastImageMayEndAtTheEndOfTheFileAndVersion2NamesItsHandshake) {
  std::vector<uint8_t> f = Sound();
  f[L::HEADER_VERSION] = 2;
  Put32(f, Field(0, L::ENTRY_HANDSHAKE), 0xA0300000);
  CfbImage image;
  ASSERT_EQ(CfbCheck::Ok, CfbParseImage(f, &image));
  EXPECT_EQ(0xA0300000u, image.HandshakeAddress);
  EXPECT_EQ(f.size(), size_t(image.Entries[1].Offset) + image.Entries[1].Length);
}

}  // namespace
