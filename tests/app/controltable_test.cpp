/*
 * Checks a table that maps button ids to commands, each row carrying a follow-up value. Each test
 * fills a fresh table through Add, then drives Handles and Dispatch and reads which commands ran
 * from the names they push into seen. Add refuses a second row for an id and an empty command, and
 * counts both refusals. An id without a row runs nothing and leaves the caller's follow-up as it
 * was.
 */
#include "app/controltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidarc {
namespace {

using After = CControlTable::After;

class ControlTableTest : public ::testing::Test {
 protected:
  // The returned command pushes its name into seen, so a test can tell which row a dispatch ran
  // and how often.
  CControlTable::Command Row(const char* name) {
    return [this, name] { seen.push_back(name); };
  }
  std::vector<std::string> seen;
  CControlTable table;
};

TEST_F(ControlTableTest, EachButtonReachesItsRowWithItsFollowUp) {
  ASSERT_TRUE(table.Add(362, Row("remote setup"), After::kShownPanes));
  ASSERT_TRUE(table.Add(345, Row("stop")));
  ASSERT_TRUE(table.Add(1073, Row("relay"), After::kShownPanes));

  struct Case {
    int id;
    const char* row;  // null: no row takes it
    After after;      // the follow-up the row gives (unchanged when none)
  };
  const Case cases[] = {
      {362, "remote setup", After::kShownPanes},
      {345, "stop", After::kNothing},
      {1073, "relay", After::kShownPanes},
      {300, nullptr, After::kShownPanes},  // a channel button: the live view's
      {346, nullptr, After::kShownPanes},  // the stop's neighbour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    seen.clear();
    // This starts at kShownPanes so a dispatch with no row visibly leaves it alone; the stop row,
    // added without a follow-up, overwrites it with kNothing.
    After after = After::kShownPanes;
    EXPECT_EQ(c.row != nullptr, table.Handles(c.id));
    EXPECT_EQ(c.row != nullptr, table.Dispatch(c.id, &after));
    EXPECT_EQ(int(c.after), int(after));
    if (!c.row) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(c.row, seen[0]);
  }
}

TEST_F(ControlTableTest, AButtonHasOneRow) {
  EXPECT_TRUE(table.Add(344, Row("record")));
  EXPECT_FALSE(table.Add(344, Row("second record"), After::kShownPanes));
  EXPECT_FALSE(table.Add(375, CControlTable::Command()));  // an empty row is no row
  EXPECT_FALSE(table.Handles(375));
  // The two refusals are the duplicate 344 and the empty command for 375.
  EXPECT_EQ(table.Refused(), 2);

  After after = After::kShownPanes;
  EXPECT_TRUE(table.Dispatch(344, &after));
  EXPECT_TRUE(table.Dispatch(344));  // the follow-up need not be asked for
  EXPECT_EQ(int(After::kNothing), int(after)) << "the first row stays, with its own follow-up";
  EXPECT_EQ((std::vector<std::string>{"record", "record"}), seen);
}

TEST_F(ControlTableTest, ACommandMayAddRowsWhileItRuns) {
  table.Add(1070, [this] {
    // This adds 64 ids, 2000 to 2063, while the 1070 command is still running; the last of them
    // must dispatch afterwards.
    for (int id = 2000; id < 2064; ++id) table.Add(id, Row("late"));
  });
  EXPECT_TRUE(table.Dispatch(1070));
  EXPECT_TRUE(table.Dispatch(2063));
  EXPECT_EQ((std::vector<std::string>{"late"}), seen);
}

}  // namespace
}  // namespace vidarc
