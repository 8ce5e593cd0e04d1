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

namespace module_images {

// Offsets of a paged image: lower memory, then upper page n at 128 * (n + 1).
constexpr size_t Upper(uint8_t page, size_t byte) { return 128u * (page + 1u) + (byte - 128u); }

// QSFP28 100GBASE-SR4, paged, with page 03h thresholds: lower, 00h, 01h, 02h, 03h.
inline Image Sff8636Image() {
  Image img(128 * 5);
  img.Set(0, 0x11);
  img.Set(1, 0x07);   // SFF-8636 rev 2.5-2.7
  img.Set(3, 0x21);   // rx LOS lane 1, tx LOS lane 2
  img.Set(6, 0x10);   // temperature low warning
  img.Set(9, 0x40);   // rx lane 1 low alarm
  img.Set(10, 0x01);  // rx lane 4 low warning
  img.Set(11, 0x08);  // bias lane 2 high alarm
  img.Set(13, 0x20);  // tx power lane 1 high warning
  img.U16(22, 0x1A80);  // 26.5 degrees C
  img.U16(26, 32500);
  const uint16_t rx[4] = {0, 6310, 5012, 3981};
  for (size_t i = 0; i < 4; ++i) {
    img.U16(34 + 2 * i, rx[i]);
    img.U16(42 + 2 * i, i == 1 ? 3300 : 3250);
    img.U16(50 + 2 * i, 7943);
  }
  img.Set(Upper(0, 128), 0x11);
  img.Set(Upper(0, 129), 0x8C);  // 2.5 W, CDR in tx and rx
  img.Set(Upper(0, 130), 0x0C);  // MPO
  img.Set(Upper(0, 131), 0x80);  // extended compliance
  img.Set(Upper(0, 139), 0x05);  // 64B/66B
  img.Set(Upper(0, 140), 0xFF);  // see the extended rate
  img.Set(Upper(0, 143), 35);    // 70 m OM3
  img.Text(Upper(0, 148), 16, "ACME OPTICS");
  img.Set(Upper(0, 166), 0x17);
  img.Set(Upper(0, 167), 0x6A);
  img.Text(Upper(0, 168), 16, "QSFP-100G-SR4");
  img.Text(Upper(0, 184), 2, "B0");
  img.U16(Upper(0, 186), 17000);  // 850 nm
  img.U16(Upper(0, 188), 2000);   // 10 nm
  img.Set(Upper(0, 192), 0x02);   // 100GBASE-SR4
  img.Set(Upper(0, 194), 0x10);   // rx loss of lock reported
  img.Set(Upper(0, 195), 0x0A);   // tx fault and loss of signal reported
  img.Text(Upper(0, 196), 16, "QSN0001");
  img.Text(Upper(0, 212), 8, "231201AB");
  img.Set(Upper(0, 220), 0x08);   // average rx power
  img.Set(Upper(0, 222), 103);    // 25750 Mb/s
  const uint16_t th[] = {0x4B00, 0xFB00, 0x4600, 0x0000,  // temperature 128
                         36300,  29700,  34650,  31350};  // voltage 144
  for (size_t i = 0; i < 8; ++i) img.U16(Upper(3, i < 4 ? 128 + 2 * i : 144 + 2 * (i - 4)), th[i]);
  const uint16_t lanes[] = {34673, 513, 17378, 1259,    // rx power 176
                            7500,  1000, 6500, 1500,    // bias 184
                            22387, 1096, 17783, 1380};  // tx power 192
  for (size_t i = 0; i < 12; ++i) img.U16(Upper(3, 176 + 2 * i), lanes[i]);
  return img;
}

}  // namespace module_images

namespace module_images {

// QSFP-DD 400G with CMIS 5.0, paged, below 0 degrees C: lower, then pages 00h-2Fh in order (the
// pages the module does not use stay zero).
inline Image CmisImage() {
  Image img(128 * 49);
  img.Set(0, 0x18);
  img.Set(1, 0x50);    // CMIS 5.0
  img.Set(3, 0x06);    // ModuleReady
  img.Set(9, 0x0A);    // temperature low alarm and low warning
  img.U16(14, 0xF5C0); // -10.25 degrees C
  img.U16(16, 33100);
  img.Set(26, 0x10);   // LowPwrRequestSW
  img.Set(39, 2);      // active firmware 2.5
  img.Set(40, 5);
  img.Set(Upper(0, 128), 0x18);
  img.Text(Upper(0, 129), 16, "ACME OPTICS");
  img.Set(Upper(0, 146), 0x17);
  img.Set(Upper(0, 147), 0x6A);
  img.Text(Upper(0, 148), 16, "QDD-400G-DR4");
  img.Text(Upper(0, 164), 2, "01");
  img.Text(Upper(0, 166), 16, "CMS0042");
  img.Text(Upper(0, 182), 8, "24031501");  // date and lot code
  img.Set(Upper(0, 200), 0xA0);  // power class 6
  img.Set(Upper(0, 201), 48);    // 12 W
  img.Set(Upper(0, 203), 0x0C);  // MPO
  img.Set(Upper(0, 212), 0x06);  // 1310 nm EML
  // Page 01h: advertising.
  img.Set(Upper(1, 128), 2);     // inactive firmware 2.4
  img.Set(Upper(1, 129), 4);
  img.Set(Upper(1, 132), 0x42);  // 2 km
  img.U16(Upper(1, 138), 26220); // 1311 nm
  img.U16(Upper(1, 140), 1300);  // 6.5 nm
  img.Set(Upper(1, 142), 0x40);  // versatile diagnostics
  img.Set(Upper(1, 151), 0x10);  // average rx power
  img.Set(Upper(1, 155), 0x02);  // output disable control
  img.Set(Upper(1, 157), 0x03);  // tx fault, tx loss of signal
  img.Set(Upper(1, 158), 0x06);  // rx loss of signal, rx loss of lock
  img.Set(Upper(1, 160), 0x0F);  // bias, tx and rx power monitors; bias in 4 uA units
  img.Set(Upper(1, 161), 0x03);  // tx CDR with bypass control
  img.Set(Upper(1, 162), 0x01);  // rx CDR
  img.Set(Upper(1, 163), 0x61);  // one CDB instance, background mode, one EPL page
  img.Set(Upper(1, 164), 0x2F);  // 384-byte EPL transfers
  img.Set(Upper(1, 165), 0x80);  // single write trigger
  // Page 02h: thresholds.
  const uint16_t module[] = {0x4B00, 0xFB00, 0x4600, 0x0000, 36300, 29700, 34650, 31350};
  for (size_t i = 0; i < 8; ++i) img.U16(Upper(2, 128 + 2 * i), module[i]);
  const uint16_t lanes[] = {22387, 1096,  17783, 1380,    // tx power 176
                            7500,  1000,  6500,  1500,    // bias 184
                            34673, 513,   17378, 1259};   // rx power 192
  for (size_t i = 0; i < 12; ++i) img.U16(Upper(2, 176 + 2 * i), lanes[i]);
  // Page 10h: lanes 1 and 8 disabled.
  img.Set(Upper(0x10, 130), 0x81);
  // Page 11h: lane flags and monitors.
  img.Set(Upper(0x11, 141), 0x01);  // tx power high warning, lane 1
  img.Set(Upper(0x11, 143), 0x02);  // bias high alarm, lane 2
  img.Set(Upper(0x11, 147), 0x80);  // rx loss of signal, lane 8
  img.Set(Upper(0x11, 150), 0x80);  // rx power low alarm, lane 8
  for (size_t lane = 0; lane < 8; ++lane) {
    img.U16(Upper(0x11, 154 + 2 * lane), 12589);
    img.U16(Upper(0x11, 170 + 2 * lane), lane == 2 ? 3100 : 3000);
    img.U16(Upper(0x11, 186 + 2 * lane), lane == 7 ? 0 : 7943);
  }
  // Versatile diagnostics: one group; descriptor 0 is the SNR, 1 the level transition parameter.
  img.Set(Upper(0x20, 129), 5);
  img.Set(Upper(0x20, 131), 7);
  img.U16(Upper(0x24, 128), 0x1A80);
  img.U16(Upper(0x24, 130), 0x3C00);
  return img;
}

}  // namespace module_images
