#pragma once
// What the update procedure reads of a package file: the bytes, the item records, properties
// and the whole-package verification. Every offset and length is checked against the bytes.
#include <cstdint>
#include <string>
#include <vector>

// Property types the update procedure looks at.
constexpr uint8_t PKG_PROP_SUPPORTED_DEVICE_IDS = 2;
constexpr uint8_t PKG_PROP_MIN_CHIP_REV = 3;
constexpr uint8_t PKG_PROP_MAX_CHIP_REV = 4;
constexpr uint8_t PKG_PROP_VERSION = 9;
constexpr uint8_t PKG_PROP_SUBSYS_VENDOR_ID = 10;
constexpr uint8_t PKG_PROP_SUBSYS_ID = 11;
constexpr uint8_t PKG_PROP_REQUIRES_INSTALLED = 20;
constexpr uint8_t PKG_PROP_REQUIRE_ONBOARD_CFG = 21;
constexpr uint8_t PKG_PROP_LIVEPATCH = 23;

struct PackageRecord {
  uint32_t Index = 0;
  uint8_t Directive = 0;
  uint16_t Type = 0, Ordinal = 0, Extension = 0, Attribute = 0;
  uint32_t Location = 0, Length = 0, DataLength = 0, CheckSum = 0;
};

// The package bytes of a file (a PLDM wrapper stripped), with its header checked.
uint32_t readPackage(const std::string& file, std::vector<uint8_t>* bytes);
uint32_t pkgReadRecords(const std::vector<uint8_t>& pkg, std::vector<PackageRecord>* records);
// The first property of the type; false when absent.
bool pkgProperty(const std::vector<uint8_t>& pkg, uint8_t type, std::vector<uint8_t>* value);
bool pkgFindRecord(const std::vector<uint8_t>& pkg, uint16_t type, uint16_t ordinal, uint16_t extension,
                   PackageRecord* record);
// The record's data; false when it does not lie within the package.
bool pkgRecordData(const std::vector<uint8_t>& pkg, const PackageRecord& record, std::vector<uint8_t>* data);
// The whole-package check; *item is the failing record (-1 when not a record's failure).
uint32_t pkgVerify(const std::vector<uint8_t>& pkg, int32_t* item);
