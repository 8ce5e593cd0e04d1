// Status names and the translation of failed firmware responses.
#include <gtest/gtest.h>

#include "tamsel_lib/hal/nic/qrix_channel.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"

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
      {0x0B003012, "Unknown: 184561682"},
      {0x0B003133, "Unknown: 184561971"},
      {0x0F00FFFF, "Unknown: 251723775"},
  };
  for (const auto& c : cases) EXPECT_EQ(TamselStatusName(c.status), c.name) << std::hex << c.status;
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
