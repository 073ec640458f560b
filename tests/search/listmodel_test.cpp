/*
 * Tests the panel list model. Column 0 opens a new row, and any other column fills the last row.
 * Cells past the column count are dropped, and cells never set read as empty.
 */
#include "search/listmodel.h"

#include <gtest/gtest.h>

namespace vidarc {
namespace {

TEST(PanelList, RowsCellByCell) {
  PanelListModel list;
  const int widths[] = {100, 80, 200};
  list.SetListColumns(widths);
  EXPECT_EQ(list.columnCount(), 3);
  EXPECT_EQ(list.ColumnWidth(2), 200);
  EXPECT_EQ(list.ColumnWidth(3), 0);
  list.AddListRow(2, "lost");
  EXPECT_EQ(list.rowCount(), 0) << "another column on an empty list changes nothing";
  list.AddListRow(0, "a");
  list.AddListRow(1, "b");
  list.AddListRow(0, "c");
  list.AddListRow(2, "d");
  // Column 3 is past the three columns, so this text is dropped and the row count stays at 2.
  list.AddListRow(3, "beyond the columns");
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.Cell(0, 0), "a");
  EXPECT_EQ(list.Cell(0, 1), "b");
  EXPECT_EQ(list.Cell(0, 2), "");
  EXPECT_EQ(list.Cell(1, 0), "c");
  EXPECT_EQ(list.Cell(1, 2), "d");
  EXPECT_EQ(list.data(list.index(1, 2)).toString(), "d");
}

TEST(PanelList, TextsCutAndColumnsLimited) {
  PanelListModel list;
  const int widths[] = {1, 2, 3, 4, 5, 6, 7};
  list.SetListColumns(widths);
  // Seven widths give six columns, so at most six are kept.
  EXPECT_EQ(list.columnCount(), 6);
  list.AddListRow(0, QString(300, 'x'));
  EXPECT_EQ(list.Cell(0, 0).size(), 127);
  // Setting the columns again also drops every row.
  list.SetListColumns(widths);
  EXPECT_EQ(list.rowCount(), 0);
}

}  // namespace
}  // namespace vidarc
