/*
 * Tests CMessageRouter, which routes a message by its number, optionally narrowed to one wParam,
 * to a single handler. The fixture builds handlers that log their row name and arguments into
 * `seen`, so each test can check which row a message reached, if any. The cases cover three
 * things: a keyed row beating a number-only row, duplicate and empty registrations being refused
 * and counted, and rows added from inside a running handler.
 */
#include "app/messagerouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidarc {
namespace {

struct Routed {
  std::string row;
  WPARAM w;
  LPARAM l;
};

class MessageRouterTest : public ::testing::Test {
 protected:
  CMessageRouter::Handler Row(const char* name) {
    // Each call appends one entry, so seen.size() counts handler runs. The name pointer must
    // outlive the handler, which string literals do.
    return [this, name](WPARAM w, LPARAM l) { seen.push_back({name, w, l}); };
  }
  std::vector<Routed> seen;
  CMessageRouter router;
};

TEST_F(MessageRouterTest, EachMessageReachesItsRow) {
  ASSERT_TRUE(router.Add(WM_SLIDER_MOVE, 421, Row("volume")));
  ASSERT_TRUE(router.Add(WM_SLIDER_MOVE, 420, Row("position")));
  ASSERT_TRUE(router.Add(WM_STATUS_BOX, Row("status")));
  ASSERT_TRUE(router.Add(WM_LIVE_VIEW, 3, Row("layout")));
  ASSERT_TRUE(router.Add(WM_LIVE_VIEW, Row("live")));

  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    const char* row;  // null: no row takes it
  };
  // For WM_LIVE_VIEW, the keyed row for wParam 3 wins ("layout"), and any other wParam, such as 0
  // or 7, falls to the number-only row ("live").
  const Case cases[] = {
      {WM_SLIDER_MOVE, 421, 12345, "volume"},
      {WM_SLIDER_MOVE, 420, 7, "position"},
      {WM_SLIDER_MOVE, 422, 0, nullptr},       // another slider: nobody's
      {WM_SLIDER_RELEASE, 421, 0, nullptr},    // the same id, another number
      {WM_STATUS_BOX, 99, 0x00050002, "status"},
      {WM_LIVE_VIEW, 3, 0, "layout"},          // its own wParam first
      {WM_LIVE_VIEW, 0, 16, "live"},           // then the number alone
      {WM_LIVE_VIEW, 7, 0, "live"},
      {WM_DB_INFO_ACK, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    seen.clear();
    SCOPED_TRACE(testing::Message() << c.msg << "/" << c.w);
    // Handles and Dispatch must agree: a message no row takes returns false from both and runs no
    // handler.
    EXPECT_EQ(c.row != nullptr, router.Handles(c.msg, c.w));
    EXPECT_EQ(c.row != nullptr, router.Dispatch(c.msg, c.w, c.l));
    if (!c.row) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(c.row, seen[0].row);
    EXPECT_EQ(c.w, seen[0].w);
    EXPECT_EQ(c.l, seen[0].l);
  }
}

TEST_F(MessageRouterTest, AKeyHasOneRow) {
  EXPECT_TRUE(router.Add(WM_TIMER, 21027, Row("first")));
  EXPECT_FALSE(router.Add(WM_TIMER, 21027, Row("second")));
  EXPECT_TRUE(router.Add(WM_TIMER, Row("any")));
  EXPECT_FALSE(router.Add(WM_TIMER, Row("any again")));
  EXPECT_FALSE(router.Add(WM_COMMAND, CMessageRouter::Handler()));  // an empty row is no row
  EXPECT_FALSE(router.Handles(WM_COMMAND, 0));
  // The three refusals are the second WM_TIMER/21027 row, the second number-only WM_TIMER row, and
  // the empty handler.
  EXPECT_EQ(router.Refused(), 3);

  router.Dispatch(WM_TIMER, 21027, 0);
  router.Dispatch(WM_TIMER, 5, 0);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ("first", seen[0].row);
  EXPECT_EQ("any", seen[1].row);
}

TEST_F(MessageRouterTest, AHandlerMayAddRowsWhileItRuns) {
  int runs = 0;
  router.Add(WM_CLOSE, [&](WPARAM, LPARAM) {
    ++runs;
    // The 64 rows are added while the WM_CLOSE handler runs, so dispatch must survive the table
    // growing under it, and the rows serve later messages.
    for (WPARAM w = 0; w < 64; ++w) router.Add(WM_COMMAND, w, Row("late"));
  });
  EXPECT_TRUE(router.Dispatch(WM_CLOSE, 0, 0));
  EXPECT_EQ(1, runs);
  EXPECT_TRUE(router.Dispatch(WM_COMMAND, 63, 0));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("late", seen[0].row);
}

}  // namespace
}  // namespace vidarc
