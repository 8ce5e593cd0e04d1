// Status names, the one status table, and the translation of failed firmware responses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "output/statuses.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

TEST(TamselStatusName, NamesEveryRangeEnd) {
  // The first and last code of each consecutive run catch a name shifted by one.
  struct Case { uint32_t status; const char* name; } cases[] = {
      {0, "SUCCESS"},
      {1, "FAILED"},
      {0x18, "INVALID_PARAMETER"},
      {0x19, "FILE_OPEN_FAILED"},
      {0x504, "ACCESS_DENIED"},
      {0x0B003000, "NIC_INVALID_CHECKSUM"},
      {0x0B003001, "NIC_MALLOC_FAILURE"},
      {0x0B003011, "NIC_UNSUPPORTED_FILE_TYPE"},
      {0x0B003030, "NIC_OPT_NOT_ENABLED"},
      {0x0B00303B, "NIC_FW_UPDATE_RESOURCE_LOCKED"},
      {0x0B003050, "NIC_NVM_ITEMS_EXCEED_LIMIT"},
      {0x0B003052, "NIC_NVM_ITEM_NOT_FOUND"},
      {0x0B00305C, "NIC_NVM_HEADER_NOT_FOUND"},
      {0x0B003070, "NIC_VPD_INVALID_TAG"},
      {0x0B003076, "NIC_VPD_INVALID_END_TAG"},
      {0x0B003120, "NIC_PKG_INVALID_FILE"},
      {0x0B003132, "NIC_PKG_INVALID_DATA_OFFSET"},
      {0x0B003135, "NIC_PKG_CFG_NOT_FOUND"},
      {7, "Unknown: 7"},
      {0x0B0030FF, "Unknown: 184561919"},
      {0x0B003133, "Unknown: 184561971"},
      {0x0F00FFFF, "Unknown: 251723775"},
  };
  for (const auto& c : cases) EXPECT_EQ(TamselStatusName(c.status), c.name) << std::hex << c.status;
}

// The kind of a status name: the table's kind its name starts with. Values repeat only across kinds.
const char* KindOf(const std::string& name) {
  for (const char* kind : VELMAR_STATUS_KINDS)
    if (name.rfind(kind, 0) == 0) return kind;
  return nullptr;
}

// The kinds come with the table's groups: each names statuses, and none is the start of another,
// so a name belongs to one kind.
TEST(StatusTable, KindsAreDistinctAndUsed) {
  for (const char* kind : VELMAR_STATUS_KINDS) {
    SCOPED_TRACE(kind);
    for (const char* other : VELMAR_STATUS_KINDS)
      if (other != kind) {
        EXPECT_NE(std::string(other).rfind(kind, 0), 0u) << other;
      }
    bool used = false;
    for (const auto& row : VELMAR_STATUSES) used = used || (!row.Alias && std::string(row.Name).rfind(kind, 0) == 0);
    EXPECT_TRUE(used) << "a kind without statuses";
  }
}

TEST(StatusTable, EveryStatusHasOneFirstName) {
  for (const auto& row : VELMAR_STATUSES) {
    SCOPED_TRACE(row.Name);
    if (!row.Alias) {
      // A second plain row of the same value in its kind would never be found by name.
      const char* kind = KindOf(row.Name);
      ASSERT_NE(kind, nullptr) << "a status name of no known kind";
      EXPECT_STREQ(VelmarStatusName(row.Value, kind), row.Name) << "declare the later name as an alias";
    } else {
      EXPECT_NE(VelmarStatusName(row.Value), nullptr) << "an alias of no status";
    }
    // Every library status, by whatever name the code returns it, prints as a name.
    if (std::string(row.Name).rfind("TAMSEL_STATUS_", 0) == 0) {
      EXPECT_EQ(TamselStatusName(row.Value).rfind("Unknown", 0), std::string::npos);
    }
  }
  EXPECT_EQ(TamselStatusName(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED), "NIC_NVM_WRITE_FAILED");
  EXPECT_EQ(TamselStatusName(TAMSEL_STATUS_LIST_EMPTY), "FAILED");
  EXPECT_STREQ(VelmarStatusName(7), "QRIX_PTVB_EXEC_FAILED");
}

// A status constant defined beside the table would have no name: every one lives in the table.
TEST(StatusTable, NoStatusIsDefinedOutsideTheTable) {
  const std::filesystem::path root = VELMAR_SOURCE_DIR;
  ASSERT_TRUE(std::filesystem::exists(root / "output" / "statuses.h")) << root;
  const std::regex constant(R"(constexpr\s+uint32_t\s+(\w+)\s*=)");
  size_t scanned = 0;
  for (const char* folder : {"cli", "commands", "output", "syntax", "tamsel_lib"}) {
    for (const auto& file : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto ext = file.path().extension();
      if (!file.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      if (file.path().filename() == "statuses.h") continue;
      ++scanned;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator m(source.begin(), source.end(), constant), end; m != end; ++m) {
        const std::string name = (*m)[1];
        const bool status = name.find("STATUS") != std::string::npos || name.rfind("QRIX_PTVB_", 0) == 0;
        // Bases that statuses are made from, and firmware status registers, are not statuses.
        const bool exempt = name.ends_with("_BASE") || name.rfind("NIC_FW_STATUS_", 0) == 0;
        EXPECT_FALSE(status && !exempt) << name << " in " << file.path();
      }
    }
  }
  EXPECT_GT(scanned, 0u);
}

TEST(QrixTranslateError, GeneralAndCommandSpecificErrors) {
  struct Case { uint32_t type, errorCode, cmdErr, status; } cases[] = {
      {0x0017, 2, 25, 0x0F000002},       // 21..26 is a gap in 0x0017's known set
      {0x0017, 2, 27, 0x0F0F001B},
      {0x0017, 2, 20, 0x0F0F0014},
      {0x0017, 2, 35, 0x0F000002},
      {0x0016, 0x8001, 0, 0x0F000001},   // not a general error: "failed"
      {0x0016, 0, 0, 0x0F000001},
      {0x0016, 20, 0, 0x0F000014},
      {0x0016, 21, 0, 0x0F000001},
      {0x0016, 0x8000, 0, 0x0F008000},
      {0x0016, 0xFFFE, 0, 0x0F00FFFE},
      {0x0016, 0xFFFF, 1, 0x0F00FFFF},   // 0x0016 knows no command-specific errors
      {0x0209, 4, 0, 0x0F0F0000},        // 0 is a known cmd_err for 0x0209 only
      {0x000F, 3, 13, 0x0F000003},
      {0x000F, 3, 15, 0x0F0F000F},
      {0x0063, 2, 3, 0x0F000002},
      {0x0063, 2, 4, 0x0F0F0004},
      {0xFFF7, 2, 5, 0x0F0F0005},
      {0xFFF3, 2, 6, 0x0F0F0006},
      {0xFFF3, 2, 7, 0x0F000002},
      {0xFFFA, 2, 1, 0x0F0F0001},
      {0xFFFA, 2, 2, 0x0F000002},
      {0x0129, 9, 130, 0x0F0F0082},
      {0x0129, 9, 100, 0x0F000009},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QrixTranslateError(c.type, c.errorCode, c.cmdErr), c.status)
        << std::hex << c.type << " " << c.errorCode << " " << c.cmdErr;
}

}  // namespace
