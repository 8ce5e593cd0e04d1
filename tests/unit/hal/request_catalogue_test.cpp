// The request catalogue is assembled from one table per area; a type declared twice would be
// answered by whichever table comes first, so the whole catalogue is checked at once.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"

namespace {

TEST(RequestCatalogue, EveryTypeAndNameHasOneRow) {
  std::map<uint16_t, int> types;
  std::set<std::string> names;
  for (auto table : QrixRequestTables())
    for (const QrixRequestRow& row : table) {
      EXPECT_EQ(++types[row.Type], 1) << "type 0x" << std::hex << row.Type << " in two rows";
      if (row.Name) {
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name << " names two rows";
        EXPECT_EQ(std::string(row.Name).rfind("QRIX_", 0), 0u) << row.Name;
      }
      EXPECT_EQ(QrixFindRequest(row.Type), &row);
    }
  EXPECT_EQ(QrixFindRequest(0x1234), nullptr);
}

TEST(RequestCatalogue, RowsAreWellFormed) {
  for (auto table : QrixRequestTables())
    for (const QrixRequestRow& row : table) {
      SCOPED_TRACE(row.Name ? row.Name : std::to_string(row.Type));
      for (const QrixCmdErrRange& range : row.CmdErrs) {
        if (range.Last != 0) {
          EXPECT_LE(range.First, range.Last);
        }
      }
      // A request served only by its method needs one.
      if (row.MethodOnly) {
        EXPECT_NE(row.Method, nullptr);
      }
      if (row.Method) {
        EXPECT_NE(row.Method->ClassName, nullptr);
      }
    }
}

// What the channel reads from a row, with the defaults for a type the catalogue does not know.
TEST(RequestCatalogue, ChannelReadsTheRows) {
  EXPECT_STREQ(QrixRequestTypeName(QRIX_FUNC_QCFG), "QRIX_FUNC_QCFG");
  EXPECT_EQ(QrixRequestTypeName(0x1234), nullptr);
  EXPECT_EQ(QrixPtVbTimeoutSeconds(0x1234), QRIX_DEFAULT_TIMEOUT_SECONDS);
  EXPECT_FALSE(QrixIsKnownCmdErr(0x1234, 1));
  EXPECT_TRUE(QrixMailboxCarries(0x1234));
  EXPECT_FALSE(QrixMailboxCarries(QRIX_NVM_GET_VARIABLE));
  EXPECT_TRUE(QrixIsKnownCmdErr(QRIX_NVM_GET_VARIABLE, 4));
  EXPECT_FALSE(QrixIsKnownCmdErr(QRIX_NVM_GET_VARIABLE, 5));
  // A range may start at 0, so 0 is not "no range": an unused range is one that ends at 0.
  const QrixRequestRow fromZero{.Type = 1, .CmdErrs = {{0, 1}}};
  EXPECT_TRUE(QrixRowKnowsCmdErr(fromZero, 0));
  const QrixRequestRow none{.Type = 1};
  EXPECT_FALSE(QrixRowKnowsCmdErr(none, 0));
}

}  // namespace
