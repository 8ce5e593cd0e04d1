#pragma once
// Module memory images laid out byte by byte from the public memory maps, for the decoder tests
// and the fuzz seeds. Each image is a binary dump in the form the dump reader takes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace module_images {

struct Image {
  std::vector<uint8_t> Bytes;
  explicit Image(size_t size) : Bytes(size, 0) {}
  void Set(size_t at, uint8_t v) { Bytes.at(at) = v; }
  void U16(size_t at, uint16_t v) {
    Set(at, static_cast<uint8_t>(v >> 8));
    Set(at + 1, static_cast<uint8_t>(v));
  }
  // A text field padded with blanks, as modules store them.
  void Text(size_t at, size_t length, const char* text) {
    size_t n = std::strlen(text);
    for (size_t i = 0; i < length; ++i) Set(at + i, i < n ? static_cast<uint8_t>(text[i]) : ' ');
  }
};

// SFP+ 10GBASE-SR with internally calibrated diagnostics: 0xA0 (256 bytes) then 0xA2 (256).
inline Image Sff8472Image() {
  Image img(512);
  const size_t a2 = 256;
  img.Set(0, 0x03);   // SFP
  img.Set(1, 0x04);   // defined by two-wire ID
  img.Set(2, 0x07);   // LC
  img.Set(3, 0x10);   // 10GBASE-SR
  img.Set(11, 0x06);  // 64B/66B
  img.Set(12, 0x67);  // 103 x 100 MBd
  img.Set(16, 0x08);  // 80 m OM2
  img.Set(17, 0x03);  // 30 m OM1
  img.Set(19, 0x1E);  // 300 m OM3
  img.Text(20, 16, "ACME OPTICS");
  img.Set(37, 0x00);
  img.Set(38, 0x17);
  img.Set(39, 0x6A);
  img.Text(40, 16, "SFP-10G-SR");
  img.Text(56, 4, "A");
  img.U16(60, 850);
  img.Set(65, 0x1A);  // RX_LOS, TX_FAULT, TX_DISABLE
  img.Text(68, 16, "SN123456");
  img.Text(84, 8, "240115");
  img.Set(92, 0x68);  // diagnostics, internally calibrated, average rx power
  img.Set(93, 0xF0);  // alarm/warning flags
  img.Set(94, 0x08);
  // Thresholds: temperature, voltage, bias, tx power, rx power; high/low alarm, high/low warning.
  const uint16_t th[20] = {0x5500, 0xFB00, 0x5000, 0x0000, 37000, 29000, 36000, 30000, 6000, 500,
                           5000,   1000,   10000,  1000,   7943,  1259,  10000, 100,   7943,  0};
  for (size_t i = 0; i < 20; ++i) img.U16(a2 + 2 * i, th[i]);
  img.U16(a2 + 96, 0xFE80);  // -1.5 degrees C
  img.U16(a2 + 98, 33000);   // 3.3 V
  img.U16(a2 + 100, 3000);   // 6 mA
  img.U16(a2 + 102, 5000);   // 0.5 mW
  img.U16(a2 + 104, 0);      // no light
  img.Set(a2 + 112, 0x40);   // temperature low alarm
  img.Set(a2 + 116, 0x40);   // temperature low warning
  img.Set(a2 + 117, 0x40);   // rx power low warning
  return img;
}

}  // namespace module_images
