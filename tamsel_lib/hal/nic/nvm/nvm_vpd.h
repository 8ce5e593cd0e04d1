#pragma once
// Vital product data: the VPD item image (u32 image version followed by PCI VPD resources), its
// check, its text display, the in-memory field table, image building and the VPD text file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_status.h"

class FieldPrinter;

constexpr uint32_t NIC_MAX_VPD_TAG = 20;
constexpr uint32_t NIC_VPD_MAX_DATA = 240;
constexpr uint32_t NIC_VPD_MAX_NAME = 80;
constexpr uint32_t NIC_VPD_IMAGE_VERSION = 1;
// The read-write (VPD-W) resource an update carries over unchanged, header included.
constexpr uint32_t NIC_VPD_MAX_WRITE_AREA = 1024;
// Longest line of a VPD text file, without its line end.
constexpr size_t NIC_VPD_MAX_TEXT_LINE = 239;

// Resource bytes of the images we build.
constexpr uint8_t VPD_TAG_ID_STRING = 0x82;
constexpr uint8_t VPD_TAG_VPD_R = 0x90;
constexpr uint8_t VPD_TAG_END = 0x78;
// Resource names (large: bits 0-6; small: bits 3-6).
constexpr uint8_t VPD_NAME_ID_STRING = 0x02;
constexpr uint8_t VPD_NAME_END = 0x0F;
constexpr uint8_t VPD_NAME_VPD_R = 0x10;
constexpr uint8_t VPD_NAME_VPD_W = 0x11;
// Image layout: version u32, then the identifier string resource.
constexpr size_t VPD_IMG_VERSION = 0;
constexpr size_t VPD_IMG_ID_TAG = 4;
constexpr size_t VPD_IMG_NAME_LENGTH = 5;
constexpr size_t VPD_IMG_NAME = 7;

struct VpdField {
  char Keyword[3];
  uint8_t DataLength;
  uint8_t Data[NIC_VPD_MAX_DATA];
};

struct VpdTable {
  char ProductName[NIC_VPD_MAX_NAME + 1];
  uint16_t ProductNameLength;
  uint32_t FieldCount;
  VpdField Fields[NIC_MAX_VPD_TAG];
  uint16_t WriteAreaLength;  // 0: the image has no VPD-W resource
  uint8_t WriteArea[NIC_VPD_MAX_WRITE_AREA];
};

// ---- The resources decoded once; the check, the table reader and both views read this ----

// One field of a VPD-R or VPD-W resource.
struct VpdFieldRecord {
  char Keyword[3];
  size_t Offset;   // of the keyword, from the start of the resources
  size_t Length;   // declared data length
  bool Overruns;   // the data runs past its resource (the field list ends here; Data is empty)
  std::vector<uint8_t> Data;
};

struct VpdResourceRecord {
  uint8_t Tag;
  uint8_t Name;       // large: bits 0-6; small: bits 3-6
  size_t Offset;      // of the tag byte
  size_t Available;   // bytes from the tag byte to the end of the buffer
  bool Header;        // the header fits the buffer
  bool Whole;         // header and data fit the buffer
  size_t Length;      // declared data length
  std::vector<uint8_t> Data;           // the data within the buffer
  std::vector<VpdFieldRecord> Fields;  // VPD-R/VPD-W: up to and including the closing RV/RW
  bool Closed;        // the closing field was found
  bool ZeroField;     // the field list ended at a keyword and length of 0
};

// Resources in buffer order; the walk stops after END or at a resource that does not fit.
struct VpdRecord {
  std::vector<VpdResourceRecord> Resources;
};

void niciVpdDecode(const uint8_t* data, size_t length, VpdRecord* record);

// The resources at a detail level (0-2) through a field printer: the text view, and at level 0
// the JSON view (where a four-byte thermal record is shown decoded).
void niciVpdPrint(const VpdRecord& record, uint32_t detail, FieldPrinter& printer);

// Check of the resources (the bytes after the image version).
uint32_t vpdVerify(const uint8_t* data, size_t length);

// True for PN, EC, MN, SN, YA, FN, CC, FC, YB, TR, RV and V*.
bool niciVpdKeywordAccepted(const char* keyword);
bool niciVpdKeywordIsBinary(const char* keyword);  // YB, TR

// Product name length + 6 + sum(data length + 3) + 6.
uint32_t niciCalculateVitalProductDataInfoTotalLength(const VpdTable& table);
// The image size a write uses: the item's room when large enough, else the required size.
uint32_t niciVpdImageTableSize(const VpdTable& table, uint32_t itemDataLength);

// Builds an image of tableSize + 4 bytes (VPD-W, when the table has one, after VPD-R). Errors go
// to *message.
uint32_t createVpdImage(const VpdTable& table, uint32_t tableSize, uint32_t version, std::vector<uint8_t>* image,
                        std::string* message);

// Reads the table from a whole VPD item (with its version). checkKeywords refuses unknown
// keywords (the display path); the serial-number path reads without it. Notes and errors are
// appended to *messages.
uint32_t niciVpdParseImage(const uint8_t* image, size_t length, bool checkKeywords, VpdTable* table,
                           std::string* messages);

// Replaces or appends one field ("PRODUCT_NAME" replaces the product name). Binary keywords take
// hexadecimal bytes separated by blanks or commas. A field needs at least one data byte
// (TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM): an empty one makes an image the check refuses.
uint32_t niciVpdTableSetField(VpdTable* table, const char* keyword, const char* value);

// Parses a VPD text file. On success table holds the product name and fields in file order.
// Errors: the message to print in *message (naming the line or field at fault) and a status.
uint32_t niciVpdParseTextFile(const std::string& text, VpdTable* table, bool* hasProductName, std::string* message);

// Text display of the resources at a detail level, appended to *out.
void niciVpdDisplay(const uint8_t* data, size_t length, uint32_t detail, std::string* out);
// The 16-bytes-a-line hex dump used by the VPD display.
void niciVpdHexDump(const uint8_t* data, size_t length, std::string* out);
