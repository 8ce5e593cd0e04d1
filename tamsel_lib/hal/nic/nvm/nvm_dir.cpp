#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"

#include <strings.h>

#include <cstdio>

#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

const NvmDirTypeRow kDirTypes[] = {
    {0, "unused", "Deleted directory entry, available for reuse"},
    {1, "pkgLog", "Package Installation Log"},
    {2, "update", "Secure Update Staging Area"},
    {3, "vornPatch", "Vorn Patch Firmware"},
    {4, "vornBoot", "Vorn Boot Firmware"},
    {5, "VPD", "Vital Product Data"},
    {6, "MBA", "Multiple Boot Agent Expansion ROM"},
    {7, "AVS", "Adaptive Voltage Scaling Firmware"},
    {8, "PCIEucode", "PCIe Microcode"},
    {9, "portMacro", "Port Macro Firmware"},
    {10, "oruFW", "ORU Firmware"},
    {11, "oruPatch", "ORU Patch Firmware"},
    {12, "zellFW", "Zell Firmware"},
    {13, "zellPatch", "Zell Patch Firmware"},
    {14, "tarqFW", "Tarq Firmware"},
    {15, "tarqPatch", "Tarq Patch Firmware"},
    {16, "wispFW", "Wisp Firmware"},
    {17, "wispPatch", "Wisp Patch Firmware"},
    {18, "vornQRIX", "Vorn QRIX Firmware"},
    {19, "CCM", "Comprehensive Configuration Management"},
    {20, "PCIcfg", "PCIe Configuration Data"},
    {21, "PHYucode", "Pelvar PHY Microcode"},
    {22, "iSCSIboot", "iSCSI Boot Software Initiator"},
    {26, "iSCSIcfg", "iSCSI Boot Configuration Data"},
    {27, "extPHYfw", "External PHY Firmware"},
    {28, "modPartNums", "Optical Modules Part Number List"},
    {40, "sharedCfg", "Shared Configuration Data"},
    {41, "portCfg", "Port Configuration Data"},
    {42, "funcCfg", "Function Configuration Data"},
    {43, "cfgTable", "Configuration Layout Table"},
    {44, "QOScfg", "QOS Configuration Data"},
    {45, "cfgJournal", "Configuration Update Journal"},
    {46, "systemCfg", "System Configuration Data"},
    {47, "factoryCfg", "Factory Configuration Data"},
    {48, "mgmtCfg", "Out-of-band Management Configuration Data"},
    {49, "mgmtData", "Out-of-band Management Data"},
    {50, "webData", "Out-of-band Management Web Data"},
    {51, "webMeta", "Out-of-band Management Web Metadata"},
    {52, "eventLog", "Out-of-band Management Event Log"},
    {53, "auditLog", "Out-of-band Management Audit Log"},
    {54, "SNAcfg", "SecureNIC Agent Configuration"},
    {55, "LLDPcfg", "LLDP and DCBX Configuration Data"},
    {57, "ASNdata", "ASN Configuration Data"},
    {58, "OOBM-Mgmt", "OOB-Management Application"},
    {59, "MCUPatch", "MCU Patch"},
    {60, "QoSProfiles", "QoS Profiles Data"},
    {61, "SBIImage", "SBI Image"},
    {62, "SRTImage", "SRT Image"},
    {63, "CRTImage", "CRT Image"},
    {64, "oobmSshCfg", "OOB-Management SSH Configuration"},
    {65, "oobmCfg", "OOB-Management Configuration"},
    {66, "CrashDmpFW", "Crash Dump Firmware"},
    {67, "CrashDmpData", "Crash Dump Data"},
    {68, "predefPfx", "Predefined Compression Prefixes"},
    {69, "HuffmanPfx", "Huffman Compression Prefixes"},
    {70, "CfgPatch", "Board Configuration Patch"},
    {71, "PfxFeature", "Prefix Feature Config"},
    {72, "PfxRecim", "Prefix Recognizer Instruction Memory"},
    {73, "PfxRecsat", "Prefix Recognizer Source Address Table"},
    {74, "PfxRecct", "Prefix Recognizer Coefficient Table"},
    {75, "ElfCoredump", "ElfCoredump"},
    {76, "HcapiRmCfg", "HcapiRmCfg"},
    {77, "SecurityCfg", "SecurityCfg"},
    {78, "SRTLivePatch", "Live Patch for SRT Image"},
    {79, "CRTLivePatch", "Live Patch for CRT Image"},
    {80, "CertChain", "Certificate Chain"},
    {81, "FRU", "FRU data in NVM"},
    {82, "OnboardCfg", "Onboard configuration"},
    {83, "VornLivePatch", "Live Patch for Vorn Image"},
    {84, "CertAlias", "Cached Alias Certificate"},
    {85, "CertCust", "Customer Certificates provisioned after mfg"},
    {86, "CfgCRCs", "Configuration file CRC record"},
    {87, "FactoryJrnl", "Factory Default Journal"},
    {88, "CRT2Image", "CRT2 Image"},
    {89, "manufacturing", "Manufacturing configuration"},
    {90, "AAIImage", "AAI Image"},
    {91, "SEBentries", "SEB entries"},
    {92, "SECCFGentry", "SECCFG entry"},
    {93, "Mailboxentry", "Mailbox entry"},
    {94, "MQ1bootcode", "MQ1 bootcode"},
    {95, "MQ1NCSIFW", "MQ1 NCSI FW"},
    {96, "MQ1CCM", "MQ1 CCM"},
    {97, "MQ1MBA", "MQ1 MBA PXE"},
    {98, "MQ1UEFI", "MQ1 UEFI"},
    {99, "MQ1MBAUEFI", "MQ1 MBA UEFI Combo"},
    {100, "MQ1VPD", "MQ1 VPD"},
    {101, "MQ1FRU", "MQ1 FRU"},
    {102, "TOCImage", "Secure SOC TOC Image"},
    {103, "NICGoldenImage", "NIC Golden Image in Secure SOC NVM"},
    {104, "NVMDfltCfg", "Secure SOC NVM Default config"},
    {105, "SRT2Image", "SRT2 Image"},
    {106, "loggingCfg", "Logging configuration & filters"},
    {107, "DornakPkg", "Dornak Package"},
    {108, "udccProg", "UDCC Program"},
    {109, "DebugEnableToken", "Debug Enable Token"},
    {110, "ptraceCaptureIngress", "Ptrace Capture Ingress"},
    {111, "ptraceCaptureEgress", "Ptrace Capture Egress"},
    {112, "antiRollback", nullptr},
};

const NvmDirTypeRow* FindTypeRow(uint32_t code) {
  for (const auto& row : kDirTypes)
    if (row.Code == code) return &row;
  return nullptr;
}

struct FlagText {
  uint16_t Bit;
  const char* Text;
};
const FlagText kExtensionFlags[] = {{NVM_EXT_INACTIVE, "Inactive "}, {NVM_EXT_UPDATE, "Update "}};
const FlagText kAttributeFlags[] = {{NVM_ATTR_NO_CHECKSUM, "No-Chksum "},
                                    {NVM_ATTR_PROP_STREAM, "Prop-Stream "},
                                    {NVM_ATTR_IPV4, "IPv4 "},
                                    {NVM_ATTR_IPV6, "IPv6 "},
                                    {NVM_ATTR_TRAILER, "Trailer "}};

template <size_t N>
std::string FlagsText(uint16_t value, const FlagText (&table)[N]) {
  std::string text;
  for (const auto& f : table)
    if (value & f.Bit) text += f.Text;
  return text;
}

}  // namespace

const char* niciNvmDirTypeName(uint32_t code) {
  const NvmDirTypeRow* row = FindTypeRow(code);
  return row ? row->Name : nullptr;
}

const char* niciNvmDirTypeDescription(uint32_t code) {
  const NvmDirTypeRow* row = FindTypeRow(code);
  return row ? row->Description : nullptr;
}

uint32_t niciNvmDirTypeFromName(const char* name, uint16_t* code) {
  if (name == nullptr) return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;
  for (uint16_t c = 1; c <= 111; ++c) {
    const char* n = niciNvmDirTypeName(c);
    if (n != nullptr && strcasecmp(n, name) == 0) {
      *code = c;
      return 0;
    }
  }
  return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;
}

std::string niciNvmDirTypeListName(uint32_t code) {
  const char* n = niciNvmDirTypeName(code);
  if (n != nullptr) return n;
  char text[32];
  snprintf(text, sizeof text, "Unknown[%u]", code);
  return text;
}

std::string niciNvmItemLabel(const NvmDirEntry& entry) {
  char text[64];
  const char* n = niciNvmDirTypeName(entry.Type);
  if (n != nullptr)
    snprintf(text, sizeof text, "%s:%u.%x", n, entry.Ordinal, entry.Extension);
  else
    snprintf(text, sizeof text, "%u:%u.%x", entry.Type, entry.Ordinal, entry.Extension);
  return text;
}

std::string niciNvmExtensionText(uint16_t extension) { return FlagsText(extension, kExtensionFlags); }
std::string niciNvmAttributeText(uint16_t attribute) { return FlagsText(attribute, kAttributeFlags); }

void niciNvmDecodeDirEntry(const uint8_t* b, NvmDirEntry* e) {
  ConstByteSpan entry(b, NVM_DIR_ENTRY_SIZE);
  e->Type = LeGet16(entry, NVM_DIR_ENTRY_TYPE);
  e->Ordinal = LeGet16(entry, NVM_DIR_ENTRY_ORDINAL);
  e->Extension = LeGet16(entry, NVM_DIR_ENTRY_EXTENSION);
  e->Attribute = LeGet16(entry, NVM_DIR_ENTRY_ATTRIBUTE);
  e->Offset = LeGet32(entry, NVM_DIR_ENTRY_OFFSET);
  e->ItemLength = LeGet32(entry, NVM_DIR_ENTRY_ITEM_LENGTH);
  e->DataLength = LeGet32(entry, NVM_DIR_ENTRY_DATA_LENGTH);
  e->CheckSum = LeGet32(entry, NVM_DIR_ENTRY_CHECKSUM);
}

void niciNvmEncodeDirEntry(const NvmDirEntry& e, uint8_t* b) {
  ByteSpan entry(b, NVM_DIR_ENTRY_SIZE);
  LePut16(entry, NVM_DIR_ENTRY_TYPE, e.Type);
  LePut16(entry, NVM_DIR_ENTRY_ORDINAL, e.Ordinal);
  LePut16(entry, NVM_DIR_ENTRY_EXTENSION, e.Extension);
  LePut16(entry, NVM_DIR_ENTRY_ATTRIBUTE, e.Attribute);
  LePut32(entry, NVM_DIR_ENTRY_OFFSET, e.Offset);
  LePut32(entry, NVM_DIR_ENTRY_ITEM_LENGTH, e.ItemLength);
  LePut32(entry, NVM_DIR_ENTRY_DATA_LENGTH, e.DataLength);
  LePut32(entry, NVM_DIR_ENTRY_CHECKSUM, e.CheckSum);
}

uint32_t niciNvmParseDirBlock(const uint8_t* block, size_t blockLength, uint32_t count, uint32_t entryLength,
                              uint32_t maxEntries, NvmDirEntry* entries) {
  if (count > maxEntries) return TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT;
  if (blockLength < NVM_DIR_ENTRY_SIZE || entryLength == 0 ||
      (count != 0 && (count - 1) > (blockLength - NVM_DIR_ENTRY_SIZE) / entryLength))
    return TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT;
  for (uint32_t i = 0; i < count; ++i)
    niciNvmDecodeDirEntry(block + static_cast<size_t>(i) * entryLength, &entries[i]);
  return 0;
}

uint32_t niciNvmCheckDirGeometryStrict(uint32_t count, uint32_t entryLength, std::string* message) {
  char text[128];
  if (count < 1) {
    *message = "Nvm get directory information failed. Number of Directories < 1";
    return 1;
  }
  if (entryLength < NVM_DIR_ENTRY_SIZE || NVM_DIR_BLOCK_SIZE / entryLength < count) {
    snprintf(text, sizeof text, "Nvm directory entrySize %u/count %u incompatible with %u byte buffer", entryLength,
             count, static_cast<unsigned>(NVM_DIR_BLOCK_SIZE));
    *message = text;
    return 1;
  }
  return 0;
}

bool niciNvmEntriesOverlap(const NvmDirEntry& a, const NvmDirEntry& b) {
  if (a.Type == 0 || a.ItemLength == 0 || b.Type == 0 || b.ItemLength == 0) return false;
  // Ranges that intersect at all overlap, including one item lying wholly inside the other.
  uint64_t aEnd = static_cast<uint64_t>(a.Offset) + a.ItemLength;
  uint64_t bEnd = static_cast<uint64_t>(b.Offset) + b.ItemLength;
  return a.Offset < bEnd && b.Offset < aEnd;
}

int niciNvmFindEntry(const NvmDirEntry* entries, uint32_t count, uint16_t type, uint16_t ordinal,
                     uint16_t extension) {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].Type == type && entries[i].Ordinal == ordinal && entries[i].Extension == extension)
      return static_cast<int>(i);
  return -1;
}
