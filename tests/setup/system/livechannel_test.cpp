// The live channel permission page.
#include "setup/system/livechannel.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

using test::FixtureRecord;
using test::MakeSession;

// A tick turns one row's On or Off into a group write. The answer's rows mask names every camera
// the write touched, while the byte diff shows only the cameras whose stored value actually
// changed.
TEST(LiveChannelPage, GroupRuleOverTheUsersCameras) {
  ConfigRecord r = FixtureRecord("system-3-9");
  const std::vector<uint8_t> before = r.Store();
  LiveChannelState s(r.Version(), 2, MakeSession(0), test::ContextOf(r));
  s.ticks.SetTick(2, true);
  s.ticks.SetTick(5, true);
  // On on the ticked row 2 sets cameras 2 and 5; On on the unticked row 3
  // camera 3 alone.
  EXPECT_EQ(LiveChannelSetOnOff(r, s, 2, true).rows, RowMask((1 << 2) | (1 << 5)));
  EXPECT_EQ(LiveChannelSetOnOff(r, s, 3, true).rows, RowMask(1 << 3));
  // Each user owns 16 camera bytes from 9176, so user 2's block starts at 9176 + 32 = 9208. Only
  // cameras 3 and 5 differ from the snapshot: writing a value a byte already holds leaves no trace
  // in the diff.
  EXPECT_EQ(test::ChangedBytes(before, r.Store()),
            (std::map<size_t, uint8_t>{{9208 + 3, 1}, {9208 + 5, 1}}));  // camera 2 was on already
  // Camera 5 was never chosen directly; it turned on through the group write on ticked row 2.
  EXPECT_EQ(LiveChannelLooks(r, s, 5), (OnOffLooks{1, 0}));
}

TEST(LiveChannelPage, FourChannelsLeaveTheOtherCameras) {
  ConfigRecord r = FixtureRecord("system-3-9");
  const std::vector<uint8_t> before = r.Store();
  // The four-channel context stops the page at cameras 0 to 3, even though every user still owns
  // 16 bytes.
  LiveChannelState s(r.Version(), 0, MakeSession(0, 4), test::ContextOf(r, 4));
  // Check-all ticks only the rows that exist, so the mask is 0xF and not 0xFFFF.
  LiveChannelAllCheck(s);
  EXPECT_EQ(s.ticks.Mask(), RowMask(0xF));
  LiveChannelSetOnOff(r, s, 0, false);
  const auto changed = test::ChangedBytes(before, r.Store());
  EXPECT_EQ(changed.size(), 4u);
  // User 0's block starts at 9176, so the four changed bytes are exactly cameras 0 to 3. Cameras 4
  // to 15 keep whatever they held.
  for (const auto& [at, value] : changed) EXPECT_TRUE(at >= 9176 && at < 9180) << at;
  // Row 4 is past the last channel, so On there writes nothing and reports nothing.
  EXPECT_TRUE(LiveChannelSetOnOff(r, s, 4, true).Empty());
}

// LiveChannelMay judges the logged-in account against the user being edited. When it refuses,
// check-all ticks nothing and On writes nothing.
TEST(LiveChannelPage, TheAccountPagesRuleDecides) {
  ConfigRecord r = FixtureRecord("system-3-9");
  const std::vector<uint8_t> before = r.Store();
  struct Case {
    int login, user;
    bool may;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, 1, true}, Case{1, 0, false}, Case{1, 1, false}, Case{1, 2, true},
                       Case{2, 3, false}, Case{2, 2, false}, Case{30, 3, false}}) {
    LiveChannelState s(r.Version(), c.user, MakeSession(c.login), test::ContextOf(r));
    EXPECT_EQ(LiveChannelMay(s), c.may) << c.login << " " << c.user;
    LiveChannelAllCheck(s);
    EXPECT_EQ(s.ticks.Mask() != 0, c.may) << c.login << " " << c.user;
    // Writing to a copy keeps r at the fixture's bytes for every case, which the check after the
    // loop proves.
    ConfigRecord copy = r;
    EXPECT_EQ(LiveChannelSetOnOff(copy, s, 1, true).Empty(), !c.may) << c.login << " " << c.user;
  }
  EXPECT_EQ(r.Store(), before);
}

// A stored 2 is neither on nor off. It shows with the Off look and is left in place until the user
// writes over it.
TEST(LiveChannelPage, AByteOfTwoShowsOffAndStays) {
  ConfigRecord r = FixtureRecord("system-3-9");
  LiveChannelState s(r.Version(), 7, MakeSession(0), test::ContextOf(r));
  EXPECT_EQ(LiveChannelLooks(r, s, 0), (OnOffLooks{0, 1}));
  // User 7's first camera byte is index 16 * 7, the same 16-per-user stride as the byte offsets
  // above.
  EXPECT_EQ(r.Get(FieldId::kLiveChannel, 16 * 7), 2u);
  LiveChannelSetOnOff(r, s, 0, false);
  // Choosing Off replaces the odd 2 with a plain 0.
  EXPECT_EQ(r.Get(FieldId::kLiveChannel, 16 * 7), 0u);
  // Before 3.7 the page has no bytes.
  ConfigRecord old = FixtureRecord("version-3-4");
  LiveChannelState o(old.Version(), 2, MakeSession(0), test::ContextOf(old));
  // Even a request to turn a camera on gives an empty answer, and no byte is written.
  EXPECT_TRUE(LiveChannelSetOnOff(old, o, 0, true).Empty());
}

}  // namespace
}  // namespace vidarc
