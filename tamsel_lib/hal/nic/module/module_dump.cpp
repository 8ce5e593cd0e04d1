#include "tamsel_lib/hal/nic/module/module_dump.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// An upper limit, not a required size: a shorter image in whole half pages is accepted too.
constexpr size_t kSffImage = 2 * MODULE_PAGE_VIEW;  // 0xA0 then 0xA2

uint32_t Fail(std::string& error, uint32_t status, std::string text) {
  error = std::move(text);
  return status;
}

// Returns a view into the caller's text, empty when all of it is whitespace. It also removes the
// carriage return left when CRLF text is split at the newline. The casts matter because isspace is
// undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" hex or decimal, the whole text, at most max.
bool ParseNumber(std::string_view s, uint32_t max, uint32_t& value) {
  // A bare "0x" is too short to count as hex and is then refused, since x is not a digit.
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  if (hex) s.remove_prefix(2);
  // Eight digits keep v within 64 bits in either base, so the range test after the loop sees the
  // true value. Leading zeros count towards the eight.
  if (s.empty() || s.size() > 8) return false;
  uint64_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    // Hex letters need the prefix: "1F" is refused, "0x1F" is 31.
    if (d < 0 || (!hex && d > 9)) return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
  }
  if (v > max) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// Whitespace-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Trailing whitespace ends in an empty run, which must not become a word. The words are views
    // into the line and live only as long as its text.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

struct DataLine {
  // Counted from the start of the page in a dump with headers, from the start of the whole image
  // in one without.
  uint32_t Offset = 0;
  std::vector<uint8_t> Bytes;
};

// "0x0010:  aa bb ..." with 1 to 16 bytes.
bool ParseDataLine(std::string_view line, DataLine& out) {
  std::vector<std::string_view> words = Words(line);
  // The colon must be attached to the offset; "0x10 :" is refused. The result is meaningful only
  // on true, as the offset may be stored before a later word fails.
  if (words.empty() || words[0].size() < 2 || words[0].back() != ':') return false;
  std::string_view offset = words[0].substr(0, words[0].size() - 1);
  if (!StartsWithNoCase(offset, "0x") || !ParseNumber(offset, 0xFFFFFF, out.Offset)) return false;
  // The offset is a word too, so 17 words are 16 bytes.
  if (words.size() < 2 || words.size() > 17) return false;
  out.Bytes.clear();
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i].size() != 2) return false;
    int hi = HexDigit(words[i][0]);
    int lo = HexDigit(words[i][1]);
    if (hi < 0 || lo < 0) return false;
    out.Bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// "Page: 0x11", "Bank 0", "I2C address: 0x50".
enum class Header : uint8_t { None, Address, Bank, Page };

// The kind is returned even when the value is bad, with valid false, so the caller can report the
// line as a faulty header instead of trying it as data. On None, valid and value are left alone.
// Numbers without a prefix are decimal: "Page: 11" is page 0Bh, "Page: 0x11" is page 11h.
Header ParseHeader(std::string_view line, uint32_t& value, bool& valid) {
  Header kind = Header::None;
  size_t skip = 0;
  if (StartsWithNoCase(line, "i2c address")) {
    kind = Header::Address;
    skip = 11;
  } else if (StartsWithNoCase(line, "bank")) {
    kind = Header::Bank;
    skip = 4;
  } else if (StartsWithNoCase(line, "page")) {
    kind = Header::Page;
    skip = 4;
  } else {
    return Header::None;
  }
  std::string_view rest = Trim(line.substr(skip));
  if (!rest.empty() && rest.front() == ':') rest = Trim(rest.substr(1));
  valid = ParseNumber(rest, 0xFF, value);
  return kind;
}

bool TitleLine(std::string_view line) {
  if (StartsWithNoCase(line, "offset")) {
    std::vector<std::string_view> words = Words(line);
    // Prefix and length together make a case-insensitive match of the whole word.
    return words.size() == 2 && StartsWithNoCase(words[1], "values") && words[1].size() == 6;
  }
  // Also true for an empty line, since all_of holds on an empty range.
  return std::all_of(line.begin(), line.end(), [](char c) { return c == '-' || c == ' ' || c == '\t'; });
}

bool Printable(std::span<const uint8_t> bytes) {
  // One byte such as 0x00 or 0x80 is enough to make the content binary.
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) {
    return (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t';
  });
}

// Needs a full half page from at onwards and does not check it; ReadBinary ensures that by
// refusing sizes that are not a multiple of 128.
ModuleHalfPage Half(std::span<const uint8_t> bytes, size_t at) {
  ModuleHalfPage half{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), MODULE_HALF_PAGE, half.begin());
  return half;
}

uint32_t ReadBinary(std::span<const uint8_t> bytes, ModulePageMap& pages, std::string& error) {
  if (bytes.empty()) return Fail(error, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "The module dump is empty.");
  if (bytes.size() % MODULE_HALF_PAGE != 0) {
    return Fail(error, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE,
                niciFormat("The module dump has %zu bytes, not a whole number of 128-byte pages.", bytes.size()));
  }
  // The identifier in byte 0 decides both the size limit and how the half pages are mapped.
  bool sfp = ModuleKindOf(bytes[0]) == ModuleKind::Sff8472;
  size_t limit = sfp ? kSffImage : MODULE_DUMP_MAX_BINARY;
  if (bytes.size() > limit) {
    return Fail(error, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE,
                niciFormat("The module dump has %zu bytes, more than the %zu a module of this kind has.",
                           bytes.size(), limit));
  }
  for (size_t at = 0; at < bytes.size(); at += MODULE_HALF_PAGE) {
    size_t n = at / MODULE_HALF_PAGE;
    ModulePageId id;
    if (sfp) {
      // Half pages 0 to 3 become A0 lower, A0 upper, A2 lower and A2 upper, with both uppers taken
      // as page 0.
      id = (n % 2 == 0) ? ModuleLower(n < 2 ? MODULE_I2C_A0 : MODULE_I2C_A2)
                        : ModuleUpper(0, n < 2 ? MODULE_I2C_A0 : MODULE_I2C_A2);
    } else {
      // After lower memory the upper pages follow in order, so half page 3, at byte 384, is page
      // 02h.
      id = n == 0 ? ModuleLower() : ModuleUpper(static_cast<uint8_t>(n - 1));
    }
    pages.Put(id, Half(bytes, at));
  }
  return 0;
}

uint32_t ReadHex(std::string_view text, ModulePageMap& pages, std::string& error) {
  if (text.size() > MODULE_DUMP_MAX_TEXT) {
    return Fail(error, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE,
                niciFormat("The module dump is larger than %zu bytes.", MODULE_DUMP_MAX_TEXT));
  }
  // Headers anywhere make the whole dump per page (lines before the first header are the 0xA0
  // page 00h view); without any, the offsets run on as in a binary image.
  bool headed = false;
  // This pass only asks whether a header exists; a bad value is ignored here and reported with its
  // line number by the main loop.
  for (size_t pos = 0; pos < text.size() && !headed;) {
    size_t end = std::min(text.find('\n', pos), text.size());
    uint32_t ignored = 0;
    bool valid = false;
    headed = ParseHeader(Trim(text.substr(pos, end - pos)), ignored, valid) != Header::None;
    pos = end + 1;
  }
  std::vector<uint8_t> flat;
  // The current target of data lines. Header lines change it and it stays in force until the next
  // header.
  ModulePageId lower = ModuleLower();
  ModulePageId upper = ModuleUpper(0);
  bool anyData = false;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // Blank and title lines count too, so the numbers in messages match the text.
    ++lineNo;
    if (line.empty() || TitleLine(line)) continue;
    uint32_t value = 0;
    bool valid = false;
    Header header = ParseHeader(line, value, valid);
    if (header != Header::None) {
      if (!valid) {
        return Fail(error, TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE,
                    niciFormat("Line %zu of the module dump has a value out of range.", lineNo));
      }
      if (header == Header::Address) {
        uint8_t address = 0;
        // The 7-bit and 8-bit forms of an address are both accepted: 0x50 shifted left by one is
        // 0xA0.
        if (value == 0x50 || value == 0xA0) address = MODULE_I2C_A0;
        if (value == 0x51 || value == 0xA2) address = MODULE_I2C_A2;
        if (address == 0) {
          return Fail(error, TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE,
                      niciFormat("Line %zu of the module dump names I2C address 0x%02x; 0x50 or 0x51 is expected.",
                                 lineNo, value));
        }
        // Applies to both halves. Page and bank keep the values of the last headers.
        lower.Address = upper.Address = address;
      } else if (header == Header::Bank) {
        upper.Bank = static_cast<uint8_t>(value);
      } else {
        upper.Page = static_cast<uint16_t>(value);
      }
      continue;
    }
    DataLine data;
    if (!ParseDataLine(line, data)) {
      return Fail(error, TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE,
                  niciFormat("Line %zu of the module dump is not an offset followed by hex bytes.", lineNo));
    }
    anyData = true;
    if (headed) {
      // The offset is tested first so that the subtraction cannot wrap. At offset 0xF8 eight bytes
      // fit and nine are refused.
      if (data.Offset >= MODULE_PAGE_VIEW || data.Bytes.size() > MODULE_PAGE_VIEW - data.Offset) {
        return Fail(error, TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE,
                    niciFormat("Line %zu of the module dump runs past the end of its page.", lineNo));
      }
      for (size_t i = 0; i < data.Bytes.size(); ++i) {
        size_t at = data.Offset + i;
        // Chosen per byte because a line may cross the middle: 16 bytes at 0x78 put eight in lower
        // memory and eight in the upper page. A repeated offset overwrites the earlier byte.
        if (at < MODULE_HALF_PAGE) {
          pages.At(lower)[at] = data.Bytes[i];
        } else {
          pages.At(upper)[at - MODULE_HALF_PAGE] = data.Bytes[i];
        }
      }
      continue;
    }
    // Without headers the lines must run on without gaps, as the dump prints them.
    if (data.Offset != flat.size()) {
      return Fail(error, TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE,
                  niciFormat("Line %zu of the module dump has offset 0x%04x; 0x%04zx was expected.", lineNo,
                             data.Offset, flat.size()));
    }
    // Checked before the insert, so flat never exceeds the limit and the subtraction cannot wrap.
    if (data.Bytes.size() > MODULE_DUMP_MAX_BINARY - flat.size()) {
      return Fail(error, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE,
                  niciFormat("The module dump holds more than %zu bytes.", MODULE_DUMP_MAX_BINARY));
    }
    flat.insert(flat.end(), data.Bytes.begin(), data.Bytes.end());
  }
  if (!anyData) return Fail(error, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "The module dump holds no bytes.");
  // The joined bytes still have to pass the size and module kind checks of a binary image.
  if (!headed) return ReadBinary(flat, pages, error);
  // A dump holding only upper pages, or only address 0x51, is refused here.
  if (pages.Find(ModuleLower()) == nullptr) {
    return Fail(error, TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "The module dump has no lower memory of 0x50.");
  }
  return 0;
}

// A refused dump leaves no pages behind, whatever the reader had placed before the fault.
uint32_t Finish(uint32_t status, ModulePageMap& pages, std::string& error) {
  if (status != 0) {
    pages = ModulePageMap();
  } else {
    // Drops text the caller's string may hold from an earlier failure.
    error.clear();
  }
  return status;
}

}  // namespace

uint32_t ModuleReadBinaryImage(std::span<const uint8_t> bytes, ModulePageMap& pages, std::string& error) {
  pages = ModulePageMap();
  // The reader runs first, as an argument; Finish takes the map and error by reference and so sees
  // what it left there.
  return Finish(ReadBinary(bytes, pages, error), pages, error);
}

uint32_t ModuleReadHexDump(std::string_view text, ModulePageMap& pages, std::string& error) {
  pages = ModulePageMap();
  return Finish(ReadHex(text, pages, error), pages, error);
}

uint32_t ModuleReadDump(std::span<const uint8_t> bytes, ModulePageMap& pages, std::string& error) {
  // Empty input would pass as printable, so it is sent to the binary reader, which reports it as
  // an empty dump.
  if (!bytes.empty() && Printable(bytes)) {
    return ModuleReadHexDump(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), pages,
                             error);
  }
  return ModuleReadBinaryImage(bytes, pages, error);
}
