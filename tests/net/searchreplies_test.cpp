// The connection's side of the remote search window, fed through a socket
// pair: replies collected whole and handed to the window's sink, whole
// records in the connection's copies, refusals, the download answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pump.h"
#include "searchfeed.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

namespace {

// The month buffer is 376 bytes, 4 for the year plus 12 rows of 31, so offset 4 + 31 * 3 + 6 is
// the flagged day. The fragments split it at 200 and 300, only the third carries the last flag,
// and each of the three is counted by Run while the sink gets one reply.
TEST_F(SearchReplies, AMonthReplyInThreeFragmentsArrivesWholeAtTheThird) {
  Bytes month(376);
  PutBE32(month.data(), 2025);
  month[4 + 31 * 3 + 6] = 1;  // April 7th
  Bytes s;
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin(), month.begin() + 200), false));
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin() + 200, month.begin() + 300), false));
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin() + 300, month.end()), true));
  EXPECT_EQ(3, Run(s));
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_EQ(PLAY_INFO_MONTH_ACK, sink.replies[0]->header.Command());
  EXPECT_EQ(month, sink.replies[0]->payload);
  EXPECT_EQ(month, net->Search().MonthCopy());
}

// The 50-byte day reply reaches the sink untouched, but the connection's copy keeps only 48 bytes,
// dropping the 2 trailing bytes that do not fill a record.
TEST_F(SearchReplies, OnlyWholeDayRecordsAreKeptInTheConnectionsCopy) {
  Bytes day(50, 0x11);
  Bytes s;
  Add(s, Message(PLAY_INFO_DAY_ACK, day, true));
  Run(s);
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_EQ(50u, sink.replies[0]->payload.size()) << "the window cuts the records itself";
  EXPECT_EQ(48u, net->Search().DayCopy().size());
}

TEST_F(SearchReplies, AnEmptyReplyStillReachesTheWindowAndEmptiesTheCopy) {
  // A non-empty copy is set first, so the empty reply has something to clear.
  net->Search().SetDayCopy(Bytes(24, 1));
  Bytes s;
  Add(s, Message(EVENT_INFO_ACK, {}, true));
  Run(s);
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_TRUE(sink.replies[0]->payload.empty());
  EXPECT_TRUE(net->Search().DayCopy().empty());
}

// 41 fragments of 60000 bytes overrun the reply buffer before the last one comes. The 41 + 1 + 1 =
// 43 messages are still all read, the overrun reply reaches the sink empty, and the
// STATUS_INFO_ACK after it arrives intact.
TEST_F(SearchReplies, AReplyOverrunningItsBufferIsDrainedAndDeliveredEmpty) {
  Bytes s;
  const Bytes piece(60000, 0x22);
  for (int i = 0; i < 41; ++i) Add(s, Message(LOG_INFO_ACK, piece, false));  // 2,460,000 bytes
  Add(s, Message(LOG_INFO_ACK, Bytes(10, 0x33), true));
  Add(s, Message(STATUS_INFO_ACK, Bytes(8, 0x44), true));
  EXPECT_EQ(43, Run(s)) << "the stream stays aligned";
  ASSERT_EQ(2u, sink.replies.size());
  EXPECT_TRUE(sink.replies[0]->payload.empty());
  EXPECT_EQ(Bytes(8, 0x44), sink.replies[1]->payload);
}

TEST_F(SearchReplies, WithoutTheWindowRepliesAreReadAndDropped) {
  // The sink is unset before Run, so both messages are consumed and counted with no window to
  // receive them.
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, nullptr);
  Bytes s;
  Add(s, Message(PLAY_INFO_DAY_ACK, Bytes(24, 5), true));
  Add(s, Message(PLAY_INFO_MONTH_NACK, Reason(1), true));
  EXPECT_EQ(2, Run(s));
  EXPECT_TRUE(sink.replies.empty());
}

// Each case gives the expected status (-1 for none), whether the refusal reaches the window sink,
// and whether a close is posted instead. Reason 83 on the month refusals posts no status, and the
// LOG, STATUS and SYSTEM refusals never reach the window but close it.
TEST_F(SearchReplies, RefusalsReachTheWindowWithTheirReasonAndStatus) {
  struct Case {
    uint16_t command;
    int reason;
    int status;  // -1: none
    bool toWindow;
    bool closes;
  };
  const Case cases[] = {
      {PLAY_INFO_MONTH_NACK, 1, int(MakeStatus(kStatusRequestRefused, 0)), true, false},
      {PLAY_INFO_MONTH_NACK, 83, -1, true, false},  // an empty calendar instead
      {TRANS_INFO_MONTH_NACK, 83, -1, true, false},
      {PLAY_INFO_DAY_NACK, 53, int(MakeStatus(kStatusRequestRefused, 4)), true, false},
      {EVENT_INFO_NACK, 98, int(MakeStatus(kStatusRequestRefused, 6)), true, false},
      // A reason without a text: its number is shown, busy still ends.
      {EVENT_INFO_NACK, 4242, int(MakeStatus(kStatusRefusedReason, 4242)), true, false},
      {LOG_INFO_NACK, 86, int(MakeStatus(kStatusRequestRefused, 3)), false, true},
      {STATUS_INFO_NACK, 5, int(MakeStatus(kStatusRefusedReason, 5)), false, true},
      {SYSTEM_INFO_NACK, 1, int(MakeStatus(kStatusRequestRefused, 0)), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CommandName(c.command) << " " << c.reason);
    // Each case needs a fresh socket pair and connection, because Run shuts the writing side and
    // the stream has ended.
    TearDown();
    SetUp2();
    Bytes s;
    Add(s, Message(c.command, Reason(c.reason), true));
    Run(s);
    // Status reports come through the status window's port, so the loop waits up to 5000 ms for
    // one; when none is expected the condition already holds.
    ASSERT_TRUE(testutil::Pump([&] { return c.status < 0 || !status.statuses.empty(); }, 5000));
    if (c.status < 0)
      EXPECT_TRUE(status.statuses.empty());
    else
      EXPECT_EQ(std::vector<int>{c.status}, status.statuses);
    EXPECT_EQ(c.toWindow ? 1u : 0u, sink.replies.size());
    if (c.toWindow) {
      EXPECT_EQ(c.command, sink.replies[0]->header.Command());
      EXPECT_EQ(Reason(c.reason), sink.replies[0]->payload);
    }
    EXPECT_EQ(c.closes ? 1 : 0, sink.closes);
  }
}

// An 8-byte refusal (reason and one more word) leaves the space report at 0/0. A 12-byte one
// carries need 700 at offset 4 and free 300 at offset 8, and both are kept.
TEST_F(SearchReplies, ShortageOfSpaceKeepsBothSizesOnlyFromATwelveByteRefusal) {
  Bytes twelve = Reason(87, 8);
  PutBE32(twelve.data() + 4, 700);
  PutBE32(twelve.data() + 8, 300);
  Bytes s;
  Add(s, Message(TRANS_ON_NACK, Reason(87, 4), true));  // 8 bytes: no sizes
  Run(s);
  SpaceReport r = net->Transfer().TakeSpaceReport();
  EXPECT_EQ(0, r.need);
  EXPECT_EQ(0, r.free);
  ASSERT_EQ(1u, sink.replies.size());
  // The second half needs a fresh connection, since the first Run ended the stream.
  TearDown();
  SetUp();
  s.clear();
  Add(s, Message(TRANS_ON_NACK, twelve, true));
  Run(s);
  ASSERT_TRUE(testutil::Pump([&] { return !status.statuses.empty(); }, 5000));
  EXPECT_EQ(int(MakeStatus(kStatusRequestRefused, 5)), status.statuses[0]);
  r = net->Transfer().TakeSpaceReport();
  EXPECT_EQ(700, r.need);
  EXPECT_EQ(300, r.free);
}

// Of the 6-byte answer only the first 4 bytes (4321) are passed on, while a 3-byte answer is too
// short for a size and arrives empty.
TEST_F(SearchReplies, TheDownloadSizeNeedsFourBytes) {
  Bytes s;
  Bytes size(6, 0);
  PutBE32(size.data(), 4321);
  Add(s, Message(TRANS_ON_ACK, size, true));
  Add(s, Message(TRANS_ON_ACK, Bytes(3, 9), true));
  Run(s);
  ASSERT_EQ(2u, sink.replies.size());
  EXPECT_EQ(Bytes(size.begin(), size.begin() + 4), sink.replies[0]->payload);
  EXPECT_TRUE(sink.replies[1]->payload.empty()) << "no size";
}

}  // namespace

// The pause is count / 8 capped at 200, for example 399 -> 49, 1600 -> 200 and 1608 -> 201 -> 200.
// For 2^35 + 800 the quotient is 2^32 + 100, which a 32-bit narrowing before the cap would turn
// into 100.
TEST(TransferPause, IsTheQueueCountOverEightUpToItsLimit) {
  struct Case {
    size_t count;
    int ms;
  } const cases[] = {
      {0, 0},     {2, 0},     {7, 0},     {8, 1},
      {399, 49},  {400, 50},  {1600, 200}, {1608, 200},
      {size_t(1) << 34, 200},                      // past the int range: still the limit
      {(size_t(1) << 35) + 800, 200},              // would wrap to 100 if narrowed first
      {SIZE_MAX, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ms, CTransfer::TransferPauseMs(c.count)) << c.count;
}
