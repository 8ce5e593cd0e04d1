// Module memory images laid out by the public module management standards (SFF-8024 codes,
// SFF-8472, SFF-8636, CMIS 5.0), and the loader of module dumps.
#include "sim/sim_modules.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "sim/sim_bytes.h"

namespace sim {
namespace {

using Area = std::vector<uint8_t>;

void Be16(Area& a, size_t offset, uint16_t v) {
  a[offset] = uint8_t(v >> 8);
  a[offset + 1] = uint8_t(v);
}
// Four big-endian 16-bit values: high alarm, low alarm, high warning, low warning.
void Limits(Area& a, size_t offset, uint16_t ha, uint16_t la, uint16_t hw, uint16_t lw) {
  Be16(a, offset, ha);
  Be16(a, offset + 2, la);
  Be16(a, offset + 4, hw);
  Be16(a, offset + 6, lw);
}

const char kVendor[] = "VELDRA PHOTONICS";
const uint8_t kOui[3] = {0x4A, 0x52, 0x56};

std::string Serial(const char* prefix, uint32_t serial) {
  char s[32];
  snprintf(s, sizeof s, "%s%07u", prefix, serial % 10000000u);
  return s;
}

// Area positions in a 256-byte view: the upper page's byte n is area byte n - 128.
struct View {
  Area Lower = Area(MODULE_AREA, 0);
  Area Upper = Area(MODULE_AREA, 0);
  uint8_t& operator[](size_t n) { return n < MODULE_AREA ? Lower[n] : Upper[n - MODULE_AREA]; }
};
void ViewBe16(View& v, size_t n, uint16_t x) {
  v[n] = uint8_t(x >> 8);
  v[n + 1] = uint8_t(x);
}
// Fixed text fields of the standards are padded with blanks.
void ViewText(View& v, size_t n, size_t width, const std::string& s) {
  for (size_t i = 0; i < width; ++i) v[n + i] = i < s.size() ? uint8_t(s[i]) : ' ';
}
uint8_t ViewSum(View& v, size_t first, size_t last) {
  unsigned s = 0;
  for (size_t i = first; i <= last; ++i) s += v[i];
  return uint8_t(s);
}

// SFP+ 10GBASE-SR, 850 nm, internally calibrated digital diagnostics (SFF-8472 rev 12.3).
void InstallSfp(SimAdapter& a, size_t port, uint32_t serial) {
  View a0;
  a0[0] = 0x03;   // SFP/SFP+/SFP28
  a0[1] = 0x04;   // defined by the two-wire interface id
  a0[2] = 0x07;   // LC
  a0[3] = 0x10;   // 10GBASE-SR
  a0[11] = 0x06;  // 64B/66B
  a0[12] = 0x67;  // 10.3 GBd
  a0[16] = 0x08;  // OM2 80 m
  a0[17] = 0x03;  // OM1 30 m
  a0[18] = 0x28;  // OM4 400 m
  a0[19] = 0x1E;  // OM3 300 m
  ViewText(a0, 20, 16, kVendor);
  for (int i = 0; i < 3; ++i) a0[37 + i] = kOui[i];
  ViewText(a0, 40, 16, "VPX-10G-SR-85");
  ViewText(a0, 56, 4, "A1");
  ViewBe16(a0, 60, 850);
  a0[63] = ViewSum(a0, 0, 62);
  a0[65] = 0x1A;  // RX_LOS, TX_FAULT and TX_DISABLE implemented
  ViewText(a0, 68, 16, Serial("VL2624", serial));
  ViewText(a0, 84, 8, "260612");
  a0[92] = 0x68;  // diagnostics, internally calibrated, average receive power
  a0[93] = 0xF0;  // alarm and warning flags, soft TX_DISABLE, TX_FAULT and RX_LOS
  a0[94] = 0x08;  // SFF-8472 rev 12.3
  a0[95] = ViewSum(a0, 64, 94);

  View a2;
  Area th(40, 0);
  Limits(th, 0, 0x4B00, 0xFB00, 0x4600, 0x0000);  // 75, -5, 70, 0 degrees C
  Limits(th, 8, 36300, 29700, 34600, 31300);      // 3.63, 2.97, 3.46, 3.13 V
  Limits(th, 16, 6000, 1000, 5000, 1500);         // 12, 2, 10, 3 mA
  Limits(th, 24, 12589, 794, 10000, 1000);        // +1, -11, 0, -10 dBm
  Limits(th, 32, 12589, 398, 10000, 501);         // +1, -14, 0, -13 dBm
  for (size_t i = 0; i < th.size(); ++i) a2[i] = th[i];
  a2[95] = ViewSum(a2, 0, 94);
  ViewBe16(a2, 96, uint16_t(0x2480 + (serial % 8) * 0x40));  // 36.5 degrees C and up
  ViewBe16(a2, 98, 33000);                                     // 3.3 V
  ViewBe16(a2, 100, 3375);                                     // 6.75 mA
  ViewBe16(a2, 102, 5623);                                     // -2.5 dBm
  ViewBe16(a2, 104, 4467);                                     // -3.5 dBm
  PutModuleArea(a, port, 0xA0, 0, MODULE_LOWER, a0.Lower);
  PutModuleArea(a, port, 0xA0, 0, 0, a0.Upper);
  PutModuleArea(a, port, 0xA2, 0, MODULE_LOWER, a2.Lower);
  PutModuleArea(a, port, 0xA2, 0, 0, a2.Upper);
  PutModuleArea(a, port, 0xA2, 0, 1, Area(MODULE_AREA, 0));  // optional user page
}

// QSFP28 100GBASE-SR4 (SFF-8636 rev 2.7): lower memory, pages 00h and 03h.
void InstallQsfp28(SimAdapter& a, size_t port, uint32_t serial) {
  View v;
  v[0] = 0x11;  // QSFP28
  v[1] = 0x07;  // SFF-8636 rev 2.5-2.7
  v[2] = 0x00;  // paged memory, data ready
  ViewBe16(v, 22, uint16_t(0x2640 + (serial % 8) * 0x40));  // 38.25 degrees C and up
  ViewBe16(v, 26, 32900);                                     // 3.29 V
  const uint16_t rx[4] = {7943, 7079, 8128, 6310}, bias[4] = {3750, 3800, 3700, 3750},
                 tx[4] = {7079, 7413, 6918, 7244};
  for (int c = 0; c < 4; ++c) {
    ViewBe16(v, 34 + 2 * c, rx[c]);
    ViewBe16(v, 42 + 2 * c, bias[c]);
    ViewBe16(v, 50 + 2 * c, tx[c]);
  }
  v[128] = 0x11;
  v[129] = 0xCC;  // power class 4 (3.5 W), CDR in TX and RX
  v[130] = 0x0C;  // MPO 1x12
  v[131] = 0x80;  // extended compliance in byte 192
  v[139] = 0x05;  // 64B/66B
  v[140] = 0xFF;  // above 25.4 GBd: see byte 222
  v[143] = 0x23;  // OM3 70 m
  v[146] = 0x32;  // OM4 100 m
  v[147] = 0x00;  // 850 nm VCSEL
  ViewText(v, 148, 16, kVendor);
  for (int i = 0; i < 3; ++i) v[165 + i] = kOui[i];
  ViewText(v, 168, 16, "VPQ-100G-SR4");
  ViewText(v, 184, 2, "B0");
  ViewBe16(v, 186, 17000);  // 850 nm in 0.05 nm
  ViewBe16(v, 188, 2000);   // 10 nm in 0.005 nm
  v[190] = 70;              // maximum case temperature
  v[191] = ViewSum(v, 128, 190);
  v[192] = 0x02;  // 100GBASE-SR4 or 25GBASE-SR
  v[194] = 0x30;  // Tx and Rx loss of lock flags
  v[195] = 0x1A;  // Tx disable, Tx fault, Tx loss of signal
  ViewText(v, 196, 16, Serial("VQ2607", serial));
  ViewText(v, 212, 8, "260215");
  v[220] = 0x3C;  // temperature, voltage, average Rx power, Tx power monitors
  v[222] = 0x67;  // 25.75 GBd per lane
  v[223] = ViewSum(v, 192, 222);

  Area p3(MODULE_AREA, 0);  // bytes 128-255 of page 03h
  Limits(p3, 0, 0x4B00, 0xFB00, 0x4600, 0x0000);
  Limits(p3, 16, 36300, 29700, 34600, 31300);
  Limits(p3, 48, 21878, 1000, 17378, 1259);  // Rx power: +3.4, -10, +2.4, -9 dBm
  Limits(p3, 56, 7500, 1000, 6500, 1500);    // Tx bias: 15, 2, 13, 3 mA
  Limits(p3, 64, 21878, 1585, 17378, 1995);  // Tx power: +3.4, -8, +2.4, -7 dBm
  PutModuleArea(a, port, 0xA0, 0, MODULE_LOWER, v.Lower);
  PutModuleArea(a, port, 0xA0, 0, 0, v.Upper);
  PutModuleArea(a, port, 0xA0, 0, 3, p3);
}

// QSFP-DD 400GBASE-SR8 (CMIS 5.0): lower memory, pages 00h, 01h, 02h, 10h, 11h, 13h, the VDM
// pages 20h-2Fh and the CDB page 9Fh.
void InstallQsfpDd(SimAdapter& a, size_t port, uint32_t serial) {
  View v;
  v[0] = 0x18;  // QSFP-DD
  v[1] = 0x50;  // CMIS 5.0
  v[2] = 0x00;  // paged memory
  v[3] = 0x07;  // ModuleReady, interrupt deasserted
  ViewBe16(v, 14, uint16_t(0x2980 + (serial % 8) * 0x40));  // 41.5 degrees C and up
  ViewBe16(v, 16, 32800);                                     // 3.28 V
  v[26] = 0x40;  // LowPwrAllowRequestHW
  v[39] = 3, v[40] = 4;  // active firmware 3.4
  v[85] = 0x01;          // multimode fibre media
  v[128] = 0x18;
  ViewText(v, 129, 16, kVendor);
  for (int i = 0; i < 3; ++i) v[145 + i] = kOui[i];
  ViewText(v, 148, 16, "VPD-400G-SR8");
  ViewText(v, 164, 2, "A0");
  ViewText(v, 166, 16, Serial("VD2611", serial));
  ViewText(v, 182, 8, "260318");
  v[200] = 0xA0;  // power class 6
  v[201] = 48;    // 12 W
  v[203] = 0x0C;  // MPO 1x12
  v[212] = 0x00;  // 850 nm VCSEL
  v[222] = ViewSum(v, 128, 221);

  Area p1(MODULE_AREA, 0), p2(MODULE_AREA, 0), p10(MODULE_AREA, 0), p11(MODULE_AREA, 0), p13(MODULE_AREA, 0);
  p1[0] = 3, p1[1] = 2;            // inactive firmware 3.2
  p1[134 - 128] = 35;              // OM4 70 m in 2 m units
  p1[135 - 128] = 25;              // OM3 50 m
  Be16(p1, 138 - 128, 17000);      // 850 nm
  Be16(p1, 140 - 128, 2000);       // 10 nm
  p1[142 - 128] = 0x60;            // VDM pages, diagnostic pages 13h-14h
  p1[151 - 128] = 0x10;            // average Rx power
  p1[155 - 128] = 0x02;            // Tx output disable
  p1[157 - 128] = 0x07;            // Tx fault, LOS, CDR LOL flags
  p1[158 - 128] = 0x06;            // Rx LOS, CDR LOL flags
  p1[159 - 128] = 0x03;            // temperature and voltage monitors
  p1[160 - 128] = 0x07;            // Tx bias, Tx power, Rx power monitors; bias multiplier 1
  p1[161 - 128] = 0x01, p1[162 - 128] = 0x01;  // Tx and Rx CDR
  p1[163 - 128] = 0x40;            // one CDB instance
  p1[164 - 128] = 0x0F;            // 128-byte CDB transfers
  Limits(p2, 0, 0x4B00, 0xFB00, 0x4600, 0x0000);
  Limits(p2, 8, 36300, 29700, 34600, 31300);
  Limits(p2, 48, 31623, 501, 25119, 794);     // Tx power: +5, -13, +4, -11 dBm
  Limits(p2, 56, 7500, 1000, 6500, 1500);     // Tx bias: 15, 2, 13, 3 mA
  Limits(p2, 64, 31623, 398, 25119, 631);     // Rx power: +5, -14, +4, -12 dBm
  for (int lane = 0; lane < 8; ++lane) {
    Be16(p11, 154 - 128 + 2 * lane, uint16_t(6310 + 120 * lane));   // Tx power
    Be16(p11, 170 - 128 + 2 * lane, uint16_t(3500 + 25 * lane));    // Tx bias
    Be16(p11, 186 - 128 + 2 * lane, uint16_t(5012 + 150 * lane));   // Rx power
  }
  p13[0] = 0x3B;  // media output and input, host input loopbacks; per lane on both sides
  PutModuleArea(a, port, 0xA0, 0, MODULE_LOWER, v.Lower);
  PutModuleArea(a, port, 0xA0, 0, 0x00, v.Upper);
  PutModuleArea(a, port, 0xA0, 0, 0x01, p1);
  PutModuleArea(a, port, 0xA0, 0, 0x02, p2);
  PutModuleArea(a, port, 0xA0, 0, 0x10, p10);
  PutModuleArea(a, port, 0xA0, 0, 0x11, p11);
  PutModuleArea(a, port, 0xA0, 0, 0x13, p13);
  for (int page = 0x20; page <= 0x2F; ++page) {
    Area vdm(MODULE_AREA, 0);
    if (page == 0x20) {
      vdm[0] = 0x00, vdm[1] = 5;  // lane 1: eSNR media input
      vdm[2] = 0x00, vdm[3] = 7;  // lane 1: PAM4 LTP media input
    } else if (page == 0x24) {
      Be16(vdm, 0, 0x1580);  // 21.5 dB
      Be16(vdm, 2, 0x1240);  // 18.25 dB
    }
    PutModuleArea(a, port, 0xA0, 0, page, vdm);
  }
  PutModuleArea(a, port, 0xA0, 0, 0x9F, Area(MODULE_AREA, 0));
}

// The firmware's statistics record of a module (little-endian), from its identity and monitors.
Area DiagRecord(uint8_t identifier, uint8_t format, uint8_t connector, uint8_t hostLanes, uint8_t mediaLanes,
                uint16_t temperature, uint16_t voltage) {
  Area r(MODULE_DIAG_RECORD, 0);
  r[0] = identifier, r[1] = format, r[2] = connector, r[3] = hostLanes, r[4] = mediaLanes;
  r[7] = 0x0F;                                                    // every measurement valid
  Put32(r, 8, 4u << 10 | 1u << 9 | 1u << 8 | 1u << 5 | 1u << 2);  // powered on, ready, detected
  Put16(r, 12, temperature);
  Put16(r, 14, voltage);
  Put16(r, 16, 0x4B00);
  Put16(r, 18, 0x4600);
  Put32(r, 20, 1u << 30);  // received power below the low warning threshold
  r[27] = 0x02;            // lane 1 Rx power low warning
  for (int lane = 0; lane < mediaLanes && lane < 8; ++lane) {
    Put16(r, 44 + 2 * lane, uint16_t(5012 + 150 * lane));
    Put16(r, 60 + 2 * lane, uint16_t(3500 + 25 * lane));
    Put16(r, 76 + 2 * lane, uint16_t(6310 + 120 * lane));
    r[92 + 2 * lane] = 0x62, r[93 + 2 * lane] = 0x40;  // about 2.8e-13
    Put16(r, 108 + 2 * lane, 0x1580);
    Put16(r, 124 + 2 * lane, 0x1240);
  }
  if (format == 1) {  // CMIS: FEC symbol error weights of the media side decoder
    r[140] = 1;
    for (int bin = 0; bin < 19; ++bin) {
      uint64_t count = bin == 0 ? 0 : (bin < 6 ? 100000u >> (2 * bin) : 0);
      for (int b = 0; b < 6; ++b) r[144 + 4 + 6 * bin + b] = uint8_t(count >> (8 * (5 - b)));
      Put64(r, 384 + 8 * bin, count * 12);
    }
  }
  return r;
}

}  // namespace

std::string ModuleAreaKey(size_t port, uint8_t address, uint8_t bank, int page) {
  char key[64];
  if (page == MODULE_LOWER)
    snprintf(key, sizeof key, "module.%zu.%02x.lower", port, address);
  else if (bank != 0)
    snprintf(key, sizeof key, "module.%zu.%02x.b%u.p%02x", port, address, bank, unsigned(page));
  else
    snprintf(key, sizeof key, "module.%zu.%02x.p%02x", port, address, unsigned(page));
  return key;
}

std::vector<uint8_t>* ModuleArea(SimAdapter& a, size_t port, uint8_t address, uint8_t bank, int page) {
  auto it = a.Bytes.find(ModuleAreaKey(port, address, bank, page));
  return it == a.Bytes.end() || it->second.size() != MODULE_AREA ? nullptr : &it->second;
}

void PutModuleArea(SimAdapter& a, size_t port, uint8_t address, uint8_t bank, int page, std::vector<uint8_t> bytes) {
  bytes.resize(MODULE_AREA, 0);
  a.Bytes[ModuleAreaKey(port, address, bank, page)] = std::move(bytes);
}

void RemoveModule(SimAdapter& a, size_t port) {
  const std::string prefix = "module." + std::to_string(port) + ".";
  for (auto it = a.Bytes.begin(); it != a.Bytes.end();)
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? a.Bytes.erase(it) : std::next(it);
  a.Ports().Set(port, PORT_MODULE_STATUS, MODULE_STATUS_EMPTY);
  a.Ports().Set(port, PORT_CDB_PENDING, 0);
}

void InstallModule(SimAdapter& a, size_t port, SimModuleType type, uint32_t serial) {
  RemoveModule(a, port);
  a.Ports().Set(port, PORT_MODULE_STATUS, 0);
  std::string diag = "module." + std::to_string(port) + ".diag";
  switch (type) {
    case SimModuleType::Sfp10gSr:
      InstallSfp(a, port, serial);
      a.Bytes[diag] = DiagRecord(0x03, 0, 0x07, 1, 1, 0x2480, 33000);
      break;
    case SimModuleType::Qsfp28Sr4:
      InstallQsfp28(a, port, serial);
      a.Bytes[diag] = DiagRecord(0x11, 0, 0x0C, 4, 4, 0x2640, 32900);
      break;
    case SimModuleType::QsfpDd400gSr8:
      InstallQsfpDd(a, port, serial);
      a.Bytes[diag] = DiagRecord(0x18, 1, 0x0C, 8, 8, 0x2980, 32800);
      break;
  }
}

// ---- Dumps ----

namespace {

bool HexDigit(char c, uint8_t& v) {
  if (c >= '0' && c <= '9') v = uint8_t(c - '0');
  else if (c >= 'a' && c <= 'f') v = uint8_t(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F') v = uint8_t(c - 'A' + 10);
  else return false;
  return true;
}

constexpr size_t kMaxImage = MODULE_AREA * 257;   // the lower memory and every upper page
constexpr size_t kMaxText = 1024 * 1024;

// A linear image: for the SFP family 0xA0 bytes 0-255 then 0xA2 bytes 0-255, otherwise the
// lower memory and then upper page n at 128 + 128 n.
void AreasOfImage(const std::vector<uint8_t>& image, ModuleAreas& areas) {
  auto area = [&](size_t from) {
    Area bytes(MODULE_AREA, 0);
    for (size_t i = 0; i < MODULE_AREA && from + i < image.size(); ++i) bytes[i] = image[from + i];
    return bytes;
  };
  if (image.empty()) return;
  if (image[0] == 0x03 || image[0] == 0x04) {
    const ModuleAreaId ids[] = {{0xA0, 0, MODULE_LOWER}, {0xA0, 0, 0}, {0xA2, 0, MODULE_LOWER}, {0xA2, 0, 0}};
    for (size_t i = 0; i < 4 && i * MODULE_AREA < image.size(); ++i) areas[ids[i]] = area(i * MODULE_AREA);
    return;
  }
  areas[{0xA0, 0, MODULE_LOWER}] = area(0);
  for (size_t page = 0; MODULE_AREA * (page + 1) < image.size() && page < 256; ++page)
    areas[{0xA0, 0, int(page)}] = area(MODULE_AREA * (page + 1));
}

// "Name: value" header lines of a paged dump; false when the line is not one.
bool Header(const std::string& line, size_t p, ModuleAreaId& at, std::string& error) {
  static const char* const kNames[] = {"I2C address:", "Bank:", "Page:"};
  for (size_t k = 0; k < 3; ++k) {
    const size_t n = strlen(kNames[k]);
    if (line.compare(p, n, kNames[k]) != 0) continue;
    char* stop = nullptr;
    errno = 0;
    unsigned long v = strtoul(line.c_str() + p + n, &stop, 0);
    if (errno != 0 || stop == line.c_str() + p + n || strspn(stop, " \t\r") != strlen(stop) || v > 0xFF) {
      error = std::string("bad value after '") + kNames[k] + "'";
      return true;
    }
    if (k == 0) at.Address = uint8_t(v < 0x80 ? v << 1 : v);  // 7-bit or 8-bit form
    else if (k == 1) at.Bank = uint8_t(v);
    else at.Page = int(v);
    return true;
  }
  return false;
}

// The hex text: "Offset"/"------" title lines, blank lines, rows "0x%04x:" with up to 16
// two-digit bytes. Rows before any page header are a linear image; after one, they hold bytes
// 0x00-0xff of that page (below 0x80 the lower memory).
bool ParseHexText(const std::string& text, ModuleAreas& areas, std::string& error) {
  std::vector<uint8_t> image;
  ModuleAreaId page{0xA0, 0, 0};
  bool paged = false;
  size_t lineNo = 0, rows = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    size_t p = line.find_first_not_of(" \t\r");
    if (p == std::string::npos || line.compare(p, 6, "Offset") == 0 || line.compare(p, 6, "------") == 0) continue;
    if (Header(line, p, page, error)) {
      if (!error.empty()) {
        error = where + error;
        return false;
      }
      paged = true;
      continue;
    }
    char* stop = nullptr;
    unsigned long offset = 0;
    if (line.compare(p, 2, "0x") != 0 || !isxdigit(static_cast<unsigned char>(line[p + 2])) ||
        (offset = strtoul(line.c_str() + p + 2, &stop, 16), *stop != ':')) {
      error = where + "not a dump row";
      return false;
    }
    size_t q = size_t(stop - line.c_str()) + 1;
    for (size_t count = 0;; ++count) {
      q = line.find_first_not_of(" \t\r", q);
      if (q == std::string::npos) break;
      uint8_t hi, lo;
      if (count == 16 || q + 1 >= line.size() || !HexDigit(line[q], hi) || !HexDigit(line[q + 1], lo) ||
          (q + 2 < line.size() && !isspace(static_cast<unsigned char>(line[q + 2])))) {
        error = where + "bad byte";
        return false;
      }
      const size_t limit = paged ? 2 * MODULE_AREA : kMaxImage;
      if (offset >= limit || count >= limit - offset) {
        error = where + "offset beyond the memory it names";
        return false;
      }
      const uint8_t byte = uint8_t(hi << 4 | lo);
      const size_t n = offset + count;
      if (paged) {
        const ModuleAreaId id = n < MODULE_AREA ? ModuleAreaId{page.Address, 0, MODULE_LOWER} : page;
        Area& area = areas[id];
        area.resize(MODULE_AREA, 0);
        area[n % MODULE_AREA] = byte;
      } else {
        if (image.size() <= n) image.resize(n + 1, 0);
        image[n] = byte;
      }
      q += 2;
    }
    ++rows;
  }
  if (rows == 0) {
    error = "no dump rows";
    return false;
  }
  AreasOfImage(image, areas);
  return true;
}

}  // namespace

bool ParseModuleDump(const std::vector<uint8_t>& file, ModuleAreas& areas, std::string& error) {
  areas.clear();
  error.clear();
  bool text = !file.empty();
  for (uint8_t c : file) text = text && (c == '\n' || c == '\r' || c == '\t' || (c >= 0x20 && c < 0x7F));
  if (text) {
    if (file.size() > kMaxText) {
      error = "a hex dump holds at most " + std::to_string(kMaxText) + " bytes";
      return false;
    }
    if (!ParseHexText(std::string(file.begin(), file.end()), areas, error)) return false;
  } else {
    if (file.size() < MODULE_AREA || file.size() > kMaxImage) {
      error = "a module image holds 128 to " + std::to_string(kMaxImage) + " bytes";
      return false;
    }
    AreasOfImage(file, areas);
  }
  // A module's memory comes in whole 128-byte areas; none, or a cut-off one, is a damaged dump.
  if (areas.empty()) {
    error = "the dump holds no module memory";
    return false;
  }
  for (const auto& [id, bytes] : areas)
    if (bytes.size() != MODULE_AREA) {
      areas.clear();
      error = "the dump holds a part of a 128-byte area; a module dump has whole areas";
      return false;
    }
  return true;
}

std::string ModuleDumpText(const ModuleAreas& areas) {
  std::string text;
  char cell[64];
  auto rows = [&](const Area& bytes, size_t base) {
    for (size_t n = 0; n < MODULE_AREA && bytes.size() == MODULE_AREA; ++n) {
      if (n % 16 == 0) {
        snprintf(cell, sizeof cell, "0x%04zx:\t\t", base + n);
        text += cell;
      }
      snprintf(cell, sizeof cell, "%02x%s", bytes[n], n % 16 == 15 ? "\n" : " ");
      text += cell;
    }
  };
  for (const auto& [id, bytes] : areas) {
    const auto lower = areas.find({id.Address, 0, MODULE_LOWER});
    bool uppers = false;
    for (const auto& [other, unused] : areas) uppers = uppers || (other.Address == id.Address && other.Page != MODULE_LOWER);
    if (id.Page == MODULE_LOWER && uppers) continue;  // shown with each upper page
    snprintf(cell, sizeof cell, "I2C address: 0x%02x\nBank: %u\nPage: 0x%02x\n", id.Address, id.Bank,
             unsigned(id.Page == MODULE_LOWER ? 0 : id.Page));
    text += cell;
    if (lower != areas.end()) rows(lower->second, 0);
    if (id.Page != MODULE_LOWER) rows(bytes, MODULE_AREA);
  }
  return text;
}

bool LoadModuleDump(SimAdapter& a, size_t port, const std::vector<uint8_t>& file, std::string& error) {
  ModuleAreas areas;
  if (!ParseModuleDump(file, areas, error)) return false;
  if (port >= a.PortCount()) {
    error = "no port " + std::to_string(port);
    return false;
  }
  if (areas.find({0xA0, 0, MODULE_LOWER}) == areas.end()) {
    error = "the dump has no lower memory at 0xA0";
    return false;
  }
  RemoveModule(a, port);
  a.Ports().Set(port, PORT_MODULE_STATUS, 0);
  for (const auto& [id, bytes] : areas) PutModuleArea(a, port, id.Address, id.Bank, id.Page, bytes);
  return true;
}

}  // namespace sim
