/*
 * Checks that the request builders produce the exact bytes a recorder is sent, and the playback
 * state each play plan records. A local helper frames each body behind an encoded header, so every
 * expected vector covers header and body together. A final test ties together the three numeric
 * codes used for an event kind: record code, play-state code and type mask.
 */
#include "net/requests.h"

#include <gtest/gtest.h>

#include <vector>

#include "timegm.h"
namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;

// The whole message as it goes on the wire: header, then body.
template <size_t N>
Bytes Message(NetCommand command, const std::array<uint8_t, N>& body) {
  // The header carries the body length N, taken from the array's compile-time size, so the header
  // and the body built from it cannot disagree.
  uint8_t header[kNetHeaderSize];
  EncodeHeader(MakeHeader(command, uint16_t(N)), header);
  Bytes out(header, header + kNetHeaderSize);
  // The body follows the kNetHeaderSize header bytes directly, with no padding, so the expected
  // vectors list header bytes first.
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(DayRequestBody, DownloadDayOf28February2009) {
  const Bytes want = {0x00, 0x00, 0x91, 0x80, 0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x00, 0x00, 0x07, 0xD9, 0x02, 0x1C, 0x00, 0x00};
  // Only the command differs between this test and the next; both bodies come from
  // MakeDayRequestBody.
  EXPECT_EQ(Message(TRANS_INFO_DAY_REQ, MakeDayRequestBody(2009, 1, 27)), want);
}

TEST(DayRequestBody, PlayDayOf31December2037) {
  const Bytes want = {0x00, 0x00, 0x83, 0x80, 0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x00, 0x00, 0x07, 0xF5, 0x0C, 0x1F, 0x00, 0x00};
  EXPECT_EQ(Message(PLAY_INFO_DAY_REQ, MakeDayRequestBody(2037, 11, 30)), want);
}

TEST(PlanTimeLinePlay, BodyStateAndTables) {
  const uint32_t t = uint32_t(Utc(2009, 3, 7, 10, 30, 15));
  const PlayRequestPlan p = PlanTimeLinePlay(0xF, t);
  const Bytes want = {0x00, 0x00, 0x19, 0x80, 0x00, 0x00, 0x00, 0x18, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x00, 0x00, 0x00, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), 0, 0, 0, 0};
  // The start time is expected most significant byte first, as the shifts of t in the table show.
  EXPECT_EQ(Message(p.command, EncodeSearchRangeBody(p.body)), want);
  EXPECT_EQ(p.state.active, 1);
  EXPECT_EQ(p.state.fromLog, 0);
  EXPECT_EQ(p.state.kind, kPlayFromTimeLine);
  EXPECT_EQ(p.state.startTime, t);
  EXPECT_EQ(p.state.channelMask, 0xFu);
  EXPECT_EQ(p.state.eventKind, 0);
  EXPECT_EQ(p.state.eventRow, 0);
  // A time-line play asks for the tables to be saved, as an event play does and a go-to play does
  // not.
  EXPECT_TRUE(p.saveTables);
}

TEST(PlanEventPlay, MotionEventGoesBackWithItsIdsByteForByte) {
  EventEntry e;
  e.channelMask = 0x12;
  e.kind = 2;
  e.ordinal = 3;
  e.eventId1 = {0xDE, 0xAD, 0x00, 0x01};
  e.eventId2 = {0x00, 0x00, 0xBE, 0xEF};
  e.start = 0x4A000000;
  e.end = 0x4A00012C;
  // The channel mask comes from the first argument, not from the entry: state.channelMask is 0x3
  // although the entry's mask is 0x12.
  const PlayRequestPlan p = PlanEventPlay(0x3, EventKind::kMotion, 3, e);
  const Bytes want = {0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x18, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x00, 0x00, 0x00, 0x03, 0x04, 0, 0, 0, 0xDE, 0xAD, 0x00, 0x01, 0x00, 0x00, 0xBE, 0xEF,
                      0x4A, 0x00, 0x00, 0x00, 0x4A, 0x00, 0x01, 0x2C};
  // The byte after the channel mask is 0x04, the same value EventTypeMask gives kMotion in the
  // ThreeSpellings test, and the entry's two ids follow unchanged.
  EXPECT_EQ(Message(p.command, EncodeSearchRangeBody(p.body)), want);
  EXPECT_EQ(p.state.kind, kPlayFromEvent);
  // kMotion is stored as play-state code 1, matching PlayStateEventKind in the ThreeSpellings
  // test.
  EXPECT_EQ(p.state.eventKind, 1);
  EXPECT_EQ(p.state.eventRow, 3);
  EXPECT_EQ(p.state.startTime, 0x4A000000u);
  EXPECT_EQ(p.state.channelMask, 0x3u);
  EXPECT_TRUE(p.saveTables);
}

TEST(PlanGoToPlay, EveryRecordTypeOpenEndNoTables) {
  const PlayRequestPlan p = PlanGoToPlay(0x80000001u, 0x01020304);
  const Bytes want = {0x00, 0x00, 0x19, 0x80, 0x00, 0x00, 0x00, 0x18, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x80, 0x00, 0x00, 0x01, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0};
  // The channel mask, with its top bit set, passes through unchanged, and the four bytes after the
  // start time stay zero.
  EXPECT_EQ(Message(p.command, EncodeSearchRangeBody(p.body)), want);
  EXPECT_EQ(p.state.kind, kPlayFromGoTo);
  EXPECT_FALSE(p.saveTables);
}

TEST(EventKind, ThreeSpellings) {
  struct Case { uint8_t record; EventKind kind; uint8_t playState; uint8_t typeMask; };
  for (Case c : {Case{1, EventKind::kAlarm, 0, 0x02}, Case{2, EventKind::kMotion, 1, 0x04},
                 Case{4, EventKind::kAudio, 2, 0x10}}) {
    // ASSERT stops the loop on the first record code that maps to the wrong kind, since the later
    // checks depend on that kind.
    ASSERT_EQ(EventKindFromRecord(c.record), c.kind);
    EXPECT_EQ(PlayStateEventKind(c.kind), c.playState);
    EXPECT_EQ(EventKindFromPlayState(c.playState), c.kind);
    EXPECT_EQ(EventTypeMask(c.kind), c.typeMask);
  }
  // Only 1, 2 and 4 are record codes; 0, 3, 8 and 255 give no kind, and the loop value is printed
  // when a check fails.
  for (uint8_t other : {0, 3, 8, 255}) EXPECT_FALSE(EventKindFromRecord(other).has_value()) << int(other);
  // A play-state code outside 0 to 2 still maps back to a kind, here kAlarm, rather than failing.
  EXPECT_EQ(EventKindFromPlayState(7), EventKind::kAlarm);
}

}  // namespace
}  // namespace vidarc
