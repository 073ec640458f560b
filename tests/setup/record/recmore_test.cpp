#include "setup/record/recmore.h"

#include <gtest/gtest.h>

#include "configfixtures.h"
#include "recordtestutil.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::FixtureRecord;

TEST(RecMore, TypedNumbers) {
  const std::pair<const char*, int> cases[] = {
      {"", 1},     {"0", 1},      {"1", 1},     {"999", 999},        {"1000", 1},
      {"66000", 1}, {"-5", 1},    {"12x", 1},   {"007", 7},          {"123456789012345678901234567890", 1},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(MoreNumberOf(text), want) << '"' << text << '"';

  for (const auto& [text, want] : cases) {
    ConfigRecord r = FixtureRecord("record-3-8");
    RecMoreModel m(test::Context(r, 0, 16));
    m.Open(r);
    EXPECT_EQ(m.EditText(0), "10");
    m.EditChanged(0, text);
    m.EditFocusLost(r, 0);
    EXPECT_EQ(r.Get(FieldId::kMoreNumber, 0), uint32_t(want)) << '"' << text << '"';
    EXPECT_EQ(m.EditText(0), std::to_string(want));
  }
}

TEST(RecMore, NumbersAreStoredInAnExplicitStep) {
  ConfigRecord r = FixtureRecord("record-3-8");
  RecMoreModel m(test::Context(r, 0, 16));
  m.Open(r);
  const std::vector<uint8_t> before = r.Store();
  // A number typed before a camera button goes to the camera shown before it.
  m.EditChanged(2, "321");
  m.SelectCamera(r, 1);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{5264, 0x01}, {5265, 0x41}}));
  EXPECT_EQ(m.EditText(3), "1024");
  // Typed and still in its edit at OK: the frame's commit stores it; the
  // untouched numbers (a 0 and 1024, outside 1-999) stay as they came.
  m.EditChanged(1, "42");
  m.Commit(r);
  EXPECT_EQ(r.Get(FieldId::kMoreNumber, 5), 42u);
  EXPECT_EQ(r.Get(FieldId::kMoreNumber, 3), 0u);
  EXPECT_EQ(r.Get(FieldId::kMoreNumber, 7), 1024u);
  EXPECT_TRUE(m.Commit(r).written.empty());
  // Leaving an edit without typing stores nothing.
  EXPECT_TRUE(m.EditFocusLost(r, 3).written.empty());
}

TEST(RecMore, CameraChoicesRefuseRepeats) {
  ConfigRecord r = FixtureRecord("record-3-8");  // camera 0's rows: 2 0 0 5
  RecMoreModel m(test::Context(r, 0, 16));
  m.Open(r);
  const std::vector<uint8_t> before = r.Store();
  EXPECT_TRUE(m.ListChosen(r, 1, 5).written.empty());  // 5 is row 3's
  EXPECT_TRUE(m.ListChosen(r, 0, 2).written.empty());  // 2 again: no change
  EXPECT_EQ(r.Store(), before);
  m.ListChosen(r, 0, 0);  // none, after which 2 is free
  m.ListChosen(r, 1, 0);  // none may stand twice
  m.ListChosen(r, 1, 2);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{5132, 0}, {5133, 2}}));
  EXPECT_EQ(m.Label(r, 0).text, Res(5340));
  EXPECT_EQ(m.Label(r, 1).text, Fmt("%s 2", 5009));
  // Two-way choices.
  m.ListChosen(r, 7, 1);
  EXPECT_EQ(r.Get(FieldId::kMoreTwoWay, 3), 1u);
  EXPECT_EQ(m.Label(r, 7).text, Res(5767));
  EXPECT_EQ(m.Label(r, 5).text, Res(5760));
  EXPECT_TRUE(m.ListChosen(r, 7, 2).written.empty());
}

TEST(RecMore, FourChannelsAndStoredValuesOutsideTheLists) {
  std::vector<uint8_t> b = test::FixtureBytes("record-3-8");
  b[5132 + 4 * 2] = 40;  // camera 2, row 0
  b[5196 + 4 * 2 + 1] = 3;
  ConfigRecord r = test::Loaded(b);
  RecMoreModel m(test::Context(r, 0, 4));
  m.Open(r);
  const ListOffer cameras = m.Offer(r, 0);
  EXPECT_EQ(cameras.entries.size(), 5u);
  EXPECT_EQ(cameras.entries.back(), Fmt("%s 4", 5009));
  EXPECT_EQ(cameras.current, 2);  // camera 0's row 0 holds 2
  EXPECT_EQ(cameras.width, 150);
  EXPECT_EQ(m.Offer(r, 4).entries.size(), 2u);
  EXPECT_TRUE(m.ListChosen(r, 0, 5).written.empty());  // past the four cameras
  EXPECT_TRUE(m.SelectCamera(r, 4).written.empty());
  EXPECT_EQ(m.Camera(), 0);
  m.SelectCamera(r, 2);
  EXPECT_TRUE(m.Label(r, 0).placeholder);
  EXPECT_TRUE(m.Label(r, 5).placeholder);
  EXPECT_EQ(m.Offer(r, 0).current, -1);
  EXPECT_EQ(r.Store(), b);
  // Below 3.2 the block does not exist: nothing is written.
  b[1] = 1;
  ConfigRecord old = test::Loaded(b);
  RecMoreModel o(test::Context(old, 0, 16));
  o.Open(old);
  o.EditChanged(0, "5");
  EXPECT_TRUE(o.Commit(old).written.empty());
  EXPECT_TRUE(o.ListChosen(old, 2, 3).written.empty());
  EXPECT_EQ(old.Store(), b);
}

}  // namespace
}  // namespace vidarc
