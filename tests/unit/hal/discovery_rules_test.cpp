// Discovery rules: identity from the instance id, serial numbers, adapter grouping and numbering,
// health from the firmware status register, function id decoding, identifier tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/device/nic_discovery_rules.h"
#include "sim/sim_ids.h"

TEST(DiscoveryInstanceId, ReadsFixedPositionsCaseInsensitively) {
  NicPciIdentity id{};
  ASSERT_TRUE(nicParseInstanceId("PCI\\VEN_abcd&DEV_ef01&SUBSYS_23456789&REV_0a\\4&1a2b3c4d&0&0008", &id));
  EXPECT_EQ(id.VendorId, 0xABCD);
  EXPECT_EQ(id.DeviceId, 0xEF01);
  EXPECT_EQ(id.SubsystemId, 0x2345);
  EXPECT_EQ(id.SubsystemVendorId, 0x6789);
  EXPECT_EQ(id.RevisionId, 0x0A);
}

TEST(DiscoveryInstanceId, ShortOrOddTextsNeverReadPastTheEnd) {
  NicPciIdentity id{};
  // Cut inside the device id: the missing digits count as 0, nothing beyond is read.
  ASSERT_TRUE(nicParseInstanceId("PCI\\VEN_E7C1&DEV_5A", &id));
  EXPECT_EQ(id.VendorId, 0xE7C1);
  EXPECT_EQ(id.DeviceId, 0x5A00);
  EXPECT_EQ(id.SubsystemId, 0);
  EXPECT_EQ(id.RevisionId, 0);
  // Non-hex characters count as 0.
  ASSERT_TRUE(nicParseInstanceId("PCI\\VEN_1G9Z&DEV_2810&SUBSYS_00000000&REV_00\\x", &id));
  EXPECT_EQ(id.VendorId, 0x1090);
  EXPECT_FALSE(nicParseInstanceId("no backslash here", &id));
  EXPECT_FALSE(nicParseInstanceId(nullptr, &id));
}

TEST(DiscoverySerial, BuiltFromOptionBytesInTheirOrder) {
  const uint8_t value[8] = {0x22, 0x11, 0x00, 0x00, 0x66, 0x55, 0x44, 0x33};
  char serial[NIC_SERIAL_TEXT_MAX], mac[NIC_MAC_TEXT_MAX];
  uint8_t bytes[6];
  nicFormatSerialNumber(value, serial, mac, bytes);
  EXPECT_STREQ(serial, "11-22-33-ff-fe-44-55-66");
  EXPECT_STREQ(mac, "11:22:33:44:55:66");
  nicFormatSerialNumber(nullptr, serial, mac, bytes);
  EXPECT_STREQ(serial, NIC_SERIAL_NONE);
  EXPECT_STREQ(mac, "00:00:00:00:00:00");
}

TEST(DiscoveryGrouping, NewAdapterRules) {
  const NicGroupingKey first{"aa-bb-cc-ff-fe-00-00-01", 0, 0x3b, 0x2810};
  struct Case {
    const char* what;
    NicGroupingKey next;
    bool startsNew;
  } cases[] = {
      {"same serial, bus and id", {"aa-bb-cc-ff-fe-00-00-01", 0, 0x3b, 0x2810}, false},
      {"other serial", {"aa-bb-cc-ff-fe-00-00-02", 0, 0x3b, 0x2810}, true},
      {"other bus, same serial", {"aa-bb-cc-ff-fe-00-00-01", 0, 0x3c, 0x2810}, true},
      {"other segment", {"aa-bb-cc-ff-fe-00-00-01", 1, 0x3b, 0x2810}, true},
      {"other device id", {"aa-bb-cc-ff-fe-00-00-01", 0, 0x3b, 0x2811}, true},
  };
  EXPECT_TRUE(nicStartsNewAdapter(nullptr, first));
  for (const auto& c : cases) EXPECT_EQ(nicStartsNewAdapter(&first, c.next), c.startsNew) << c.what;
}

TEST(DiscoveryGrouping, AdapterNumberFollowsBusChanges) {
  EXPECT_EQ(nicNextAdapterNumber(0, false, 0, 0, 0, 0x3b), 1u);
  EXPECT_EQ(nicNextAdapterNumber(1, true, 0, 0x3b, 0, 0x3b), 1u);
  EXPECT_EQ(nicNextAdapterNumber(1, true, 0, 0x3b, 0, 0x5e), 2u);
  EXPECT_EQ(nicNextAdapterNumber(2, true, 0, 0x5e, 1, 0x5e), 3u);
}

TEST(DiscoveryHealth, FirmwareStatusByGeneration) {
  struct Case {
    uint32_t generation, readStatus, value;
    bool determined;
    uint32_t health;
  } cases[] = {
      {5, 0, 0x8000, true, TAMSEL_HEALTH_HEALTHY},
      {6, 0, 0x0020, false, TAMSEL_HEALTH_NOT_OPERATIONAL},
      {3, 0, 0x8000, true, TAMSEL_HEALTH_HEALTHY},
      {4, 7, 0x8000, false, TAMSEL_HEALTH_NOT_OPERATIONAL},  // the read failed
      {1, 0, 0x8000, false, TAMSEL_HEALTH_NOT_OPERATIONAL},  // no status register to confirm it
      {0, 0, 0x8000, false, TAMSEL_HEALTH_NOT_OPERATIONAL},
  };
  for (const auto& c : cases) {
    NicHealthResult r = nicHealthFromFirmwareStatus(c.generation, c.readStatus, c.value);
    EXPECT_EQ(r.Determined, c.determined) << c.generation;
    EXPECT_EQ(r.Health, c.health) << c.generation;
  }
  EXPECT_EQ(nicFirmwareStatusRegister(5).Offset, 0x520u);
  EXPECT_EQ(nicFirmwareStatusRegister(4).Offset, 0x3100008u);
  EXPECT_EQ(nicInheritedHealth({true, TAMSEL_HEALTH_HEALTHY}), TAMSEL_HEALTH_HEALTHY);
  EXPECT_EQ(nicInheritedHealth({true, TAMSEL_HEALTH_DEGRADED}), TAMSEL_HEALTH_DEGRADED);
  EXPECT_EQ(nicInheritedHealth({false, TAMSEL_HEALTH_NOT_OPERATIONAL}), TAMSEL_HEALTH_NOT_OPERATIONAL);
}

TEST(DiscoveryFunctionId, DecodesPfAndVfIds) {
  // PF0 owns VF ids 128..135 (8 registered), PF1 starts at 136 with 4 registered.
  const uint16_t count[2] = {8, 4};
  const uint16_t first[2] = {128, 136};
  struct Case {
    uint32_t source;
    uint32_t status, dest, pf;
    bool vf;
  } cases[] = {
      {1, 0, 0, 0, false},    // PF ids are one above the PF number
      {3, 0, 2, 0, false},
      {130, 0, 2, 0, true},
      {137, 0, 1, 1, true},
      {140, 0x18, 0, 0, false},  // beyond PF1's registered VFs
      {0, 0x18, 0, 0, false},    // would underflow
  };
  for (const auto& c : cases) {
    NicFunctionIdResult r{};
    EXPECT_EQ(nicDecodeFunctionId(c.source, count, first, 2, &r), c.status) << c.source;
    if (c.status) continue;
    EXPECT_EQ(r.DestinationId, c.dest) << c.source;
    EXPECT_EQ(r.PfNumber, c.pf) << c.source;
    EXPECT_EQ(r.IsVf, c.vf) << c.source;
  }
  // A PF without registered VFs maps the ids of its range directly.
  const uint16_t none[2] = {0, 4};
  NicFunctionIdResult r{};
  ASSERT_EQ(nicDecodeFunctionId(130, none, first, 2, &r), 0u);
  EXPECT_EQ(r.DestinationId, 2u);
  EXPECT_EQ(r.PfNumber, 0u);
  EXPECT_TRUE(r.IsVf);
}

TEST(DiscoveryTables, ConsistentRows) {
  EXPECT_EQ(gNicSupportedDeviceIdCount, 68u);
  std::set<uint16_t> ids(gNicSupportedDeviceIds, gNicSupportedDeviceIds + gNicSupportedDeviceIdCount);
  EXPECT_EQ(ids.size(), gNicSupportedDeviceIdCount) << "duplicate device id";
  // Every supported id has a board row with a family the command line can classify, and a
  // generation with a firmware status register.
  for (uint16_t id : ids) {
    const NicBoardRow* row = nicFindBoard(id);
    ASSERT_NE(row, nullptr) << std::hex << id;
    EXPECT_TRUE(row->FamilyCode == 4 || row->FamilyCode == 5 || row->FamilyCode == 6 || row->FamilyCode == 8 ||
                row->FamilyCode == 10)
        << std::hex << id;
    EXPECT_GE(nicChipGeneration(id), 3u) << std::hex << id;
  }
  // Model names are the product strings of the device list: with "(B0)" appended they fill its
  // 15-character column at most.
  for (const NicBoardRow* row = gNicBoardTable; row->DeviceId != NIC_BOARD_TABLE_END; ++row)
    EXPECT_LE(std::strlen(row->ModelName) + std::strlen("(B0)"), 15u) << row->ModelName;
  EXPECT_FALSE(nicIsSupportedDeviceId(NIC_BOARD_TABLE_END));
  EXPECT_EQ(nicChipGeneration(0xFFFF), 0u);
}

TEST(DiscoveryTables, BoardLookupPrefersTheExactSubsystemRow) {
  NicBoardInfo generic = nicLookupBoard(0x5A08, 0x0810);
  NicBoardInfo exact = nicLookupBoard(0x5A08, 0x0811);
  EXPECT_STREQ(generic.FamilyName, "ARDEN");
  EXPECT_STREQ(exact.FamilyName, "ARDEN");
  EXPECT_STRNE(generic.ModelName, exact.ModelName);
  EXPECT_STREQ(nicLookupBoard(0x1234, 0).FamilyName, "KRVN NIC");
}

// The simulated boards must be recognised as the boards they are.
TEST(DiscoveryTables, MirrorTheSimulatedBoards) {
  EXPECT_EQ(TAMSEL_KRVN_VENDOR_ID, sim::MAKER_NIC_VENDOR_ID);
  for (const auto& b : sim::SIM_BOARDS) {
    EXPECT_TRUE(nicIsSupportedDeviceId(b.DeviceId)) << std::hex << b.DeviceId;
    EXPECT_EQ(nicChipGeneration(b.DeviceId), b.Generation) << std::hex << b.DeviceId;
    NicBoardInfo info = nicLookupBoard(b.DeviceId, b.SubsystemId);
    EXPECT_EQ(info.FamilyCode, b.FamilyCode) << std::hex << b.DeviceId;
    EXPECT_STREQ(info.ModelName, b.Product);
  }
}
