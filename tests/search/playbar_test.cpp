// The playback sub-toolbar's rules: sizes and places by mode, painting,
// snapping to the display area, and the bookmark file's slots and records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "search/playbar.h"
#include "util/text.h"

using namespace vidarc;

namespace {

// The bar's width and left offset depend on three facts; naming on a local recorder gives the same
// 248 and 286 whether or not a list plays.
TEST(PlayBar, SizeAndPlaceByMode) {
  struct Case {
    bool local, listPlay, naming;
    int width, left;
  };
  const Case cases[] = {{false, false, false, 55, 384}, {false, true, false, 202, 313}, {true, false, false, 248, 286},
                        {true, true, false, 390, 215},  {true, true, true, 248, 286},    {true, false, true, 248, 286}};
  for (const Case& c : cases) {
    const BarFacts f{c.local, c.listPlay, c.naming};
    EXPECT_EQ(BarWidth(f), c.width) << c.local << c.listPlay << c.naming;
    EXPECT_EQ(BarLeftOffset(f), c.left) << c.local << c.listPlay << c.naming;
  }
}

// Each row gives a control's expected place and visibility under one mode; the rect is compared
// only for shown controls.
TEST(PlayBar, ControlsByMode) {
  struct Case {
    int control;
    BarFacts f;
    BarRect rect;
    bool shown;
  };
  const BarFacts remote{false, false, false}, remoteList{false, true, false}, local{true, false, false},
      localList{true, true, false}, naming{true, true, true};
  // Remote mode shows Mark, and Previous and Next only with list play; local mode shows the slow
  // buttons and both bookmark buttons instead of Mark, and Previous and Next only with list play;
  // naming shows only the edit, with the bookmark button moved to the list button's x of 197.
  const Case cases[] = {
      {kBarMark, remote, {9, 10, 37, 36}, true},
      {kBarPrevious, remote, {61, 19, 62, 21}, false},
      {kBarNext, remoteList, {123, 19, 62, 21}, true},
      {kBarSlowBack, remote, {}, false},
      {kBarBookmark, remote, {}, false},
      {kBarMark, local, {}, false},
      {kBarSlowBack, local, {18, 19, 62, 21}, true},
      {kBarSlowForward, local, {80, 19, 62, 21}, true},
      {kBarBookmark, local, {156, 10, 37, 36}, true},
      {kBarBookmarkList, local, {197, 10, 37, 36}, true},
      {kBarPrevious, local, {248, 19, 62, 21}, false},
      {kBarPrevious, localList, {248, 19, 62, 21}, true},
      {kBarNext, localList, {310, 19, 62, 21}, true},
      {kBarNameEdit, local, {20, 16, 170, 18}, false},
      // Naming: the edit and the bookmark button at the list's place, the rest hidden.
      {kBarNameEdit, naming, {20, 16, 170, 18}, true},
      {kBarBookmark, naming, {197, 10, 37, 36}, true},
      {kBarBookmarkList, naming, {197, 10, 37, 36}, false},
      {kBarSlowBack, naming, {18, 19, 62, 21}, false},
      {kBarNext, naming, {310, 19, 62, 21}, false},
  };
  for (const Case& c : cases) {
    const BarControlPlace p = PlaceBarControl(c.control, c.f);
    EXPECT_EQ(p.shown, c.shown) << c.control << " local " << c.f.local << " list " << c.f.listPlay;
    if (c.shown) EXPECT_EQ(p.rect, c.rect) << c.control;
  }
}

TEST(PlayBar, Painting) {
  struct Case {
    BarFacts f;
    int middleTo, groove1, groove2, rightCap;
  };
  // In every row middleTo equals rightCap, and a groove of -1 means that groove is not drawn; only
  // local list play draws two grooves, at 12 and 242.
  const Case cases[] = {{{false, false, false}, 50, -1, -1, 50},
                        {{false, true, false}, 197, 55, -1, 197},
                        {{true, true, true}, 242, -1, -1, 242},
                        {{true, false, false}, 242, 12, -1, 242},
                        {{true, true, false}, 384, 12, 242, 384}};
  for (const Case& c : cases) {
    const BarPaint p = PaintBar(c.f);
    // The middle section starts at x 5 in every mode.
    EXPECT_EQ(p.middleFrom, 5);
    EXPECT_EQ(p.middleTo, c.middleTo);
    EXPECT_EQ(p.groove1, c.groove1);
    EXPECT_EQ(p.groove2, c.groove2);
    EXPECT_EQ(p.rightCap, c.rightCap);
  }
}

TEST(PlayBar, SnapsWithinTwentyPixels) {
  // Edges are at right 900 and bottom 650; the bar is 55 by 54, so snapping to the right edge sets
  // x to 900 - 55 = 845 and to the bottom sets y to 650 - 54 = 596.
  const BarRect area{100, 50, 800, 600};  // right 900, bottom 650
  struct Case {
    int x, y;
    BarPoint to;
  };
  // A distance under 20 pixels snaps and exactly 20 stays; a point outside the area's top-left is
  // moved onto the corner 100, 50.
  const Case cases[] = {
      {119, 300, {100, 300}},  // 19 px from the left edge: snaps
      {120, 300, {120, 300}},  // 20 px: stays
      {400, 69, {400, 50}},
      {400, 70, {400, 70}},
      {900 - 55 - 19, 300, {845, 300}},  // right edge
      {900 - 55 - 20, 300, {825, 300}},
      {400, 650 - 54 - 19, {400, 596}},  // bottom edge
      {400, 650 - 54 - 20, {400, 576}},
      {50, 10, {100, 50}},  // outside: onto the corner
  };
  for (const Case& c : cases) EXPECT_EQ(SnapBar(c.x, c.y, 55, 54, area), c.to) << c.x << "," << c.y;
}

// Remote Previous / Next read the display's event list at the press: only a
// set list with a play time asks the recorder, with the list's kind byte.
TEST(PlayBar, RemoteEventJumpsFollowTheDisplaysEventList) {
  auto list = [](bool on, uint8_t kind) {
    DisplayEventList l;
    l.on = on;
    l.kind = kind;
    return l;
  };
  struct Case {
    DisplayEventList events;
    int32_t time;
    RemoteEventJump want;
  };
  // A jump is planned only when the list is on and the play time is above zero; the kind byte 1, 2
  // or 4 is copied into the request, and a default RemoteEventJump means no request.
  const Case cases[] = {
      {list(false, 0), 1236384130, {}},                       // no event playback
      {list(false, 2), 1236384130, {}},                       // emptied since
      {list(true, 1), 1236384130, {true, 1236384130u, 1}},   // alarm
      {list(true, 2), 1236384130, {true, 1236384130u, 2}},   // motion
      {list(true, 4), 1236384130, {true, 1236384130u, 4}},   // audio
      {list(true, 2), 0, {}},                                 // no play time yet
      {list(true, 2), -5, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlanRemoteEventJump(c.events, c.time), c.want) << c.events.on << " " << int(c.events.kind) << " " << c.time;
}

// The bookmark file lives in a Log folder inside a temporary directory, which QTemporaryDir
// deletes with the fixture.
class Bookmarks : public testing::Test {
 protected:
  std::string Folder() { return TextToBytes(m_dir.path()) + "/Log"; }
  std::string File() { return Folder() + "/" + kBookmarkFileName; }
  // A file of `records` records, those in `used` in use, and `tail` more bytes.
  void Make(int records, const std::vector<int>& used, size_t tail = 0, uint8_t tailInUse = 1) {
    // mkdir fails harmlessly when the folder already exists, so Make can run several times in one
    // test.
    mkdir(Folder().c_str(), 0755);
    // An ofstream opened for writing truncates, so each Make call replaces the previous file.
    std::ofstream f(File(), std::ios::binary);
    for (int i = 0; i < records; ++i) {
      BookmarkRecord r;
      r.inUse = std::find(used.begin(), used.end(), i) != used.end();
      r.name = "mark " + std::to_string(i);
      const auto b = EncodeBookmark(r);
      f.write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    }
    // Tail bytes are spaces except the first, which acts as the in-use byte of the partial record.
    std::vector<char> t(tail, 0x20);
    if (tail) t[0] = char(tailInUse);
    f.write(t.data(), long(t.size()));
  }
  // Returns -1 when the file does not exist.
  long Size() {
    struct stat st {};
    return stat(File().c_str(), &st) == 0 ? long(st.st_size) : -1;
  }
  std::vector<int> All(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
  }
  QTemporaryDir m_dir;
};

// With no file, slot 0 is free without an error, and the first write creates the file with one
// 528-byte record.
TEST_F(Bookmarks, NoFileGivesSlotZeroAndTheFirstWriteMakesIt) {
  EXPECT_EQ(FindFreeBookmarkSlot(File()).slot, 0);
  EXPECT_FALSE(FindFreeBookmarkSlot(File()).error);
  BookmarkRecord r;
  r.inUse = true;
  r.time = 0x01020304;
  r.name = "Gate";
  r.path = "/data/Download/a.vid";
  ASSERT_TRUE(WriteBookmark(Folder(), 0, r));
  EXPECT_EQ(Size(), 528);
  std::ifstream f(File(), std::ios::binary);
  std::vector<uint8_t> b(528);
  f.read(reinterpret_cast<char*>(b.data()), 528);
  // Little-endian time; name at 8 and path at 268, NUL-terminated.
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[4], 0x04);
  EXPECT_EQ(b[7], 0x01);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[8])), "Gate");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[268])), "/data/Download/a.vid");
  const BookmarkRecord back = DecodeBookmark(b.data());
  EXPECT_EQ(back.time, r.time);
  EXPECT_EQ(back.name, r.name);
}

TEST_F(Bookmarks, Slots) {
  struct Case {
    const char* what;
    int records;
    std::vector<int> used;
    size_t tail;
    uint8_t tailInUse;
    int slot;
  };
  std::vector<int> but5 = All(64);
  but5.erase(but5.begin() + 5);
  // The free slot is the first record not in use, or the count of records when all are in use; 64
  // records all in use give -1.
  const Case cases[] = {
      {"three in use", 3, All(3), 0, 1, 3},
      {"64 with the sixth free", 64, but5, 0, 1, 5},
      {"64 in use", 64, All(64), 0, 1, -1},
      {"a free first record", 4, {1, 2, 3}, 0, 1, 0},
      {"a partial tail in use counts as a record", 3, All(3), 100, 1, 4},
      {"a partial tail not in use is free", 3, All(3), 100, 0, 3},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the file from scratch, so the cases do not affect each other.
    Make(c.records, c.used, c.tail, c.tailInUse);
    const SlotResult r = FindFreeBookmarkSlot(File());
    EXPECT_FALSE(r.error) << c.what;
    EXPECT_EQ(r.slot, c.slot) << c.what;
  }
}

TEST_F(Bookmarks, WritesOneRecordAndNeverShrinks) {
  Make(3, All(3));
  BookmarkRecord r;
  r.inUse = true;
  r.name = "new";
  ASSERT_TRUE(WriteBookmark(Folder(), 3, r));
  // Writing slot 3 after three records appends one: 4 * 528 = 2112 bytes.
  EXPECT_EQ(Size(), 2112);
  std::vector<int> but5 = All(64);
  but5.erase(but5.begin() + 5);
  Make(64, but5);
  ASSERT_TRUE(WriteBookmark(Folder(), 5, r));
  // Rewriting slot 5 inside 64 records keeps the size at 64 * 528 = 33792; every slot is then in
  // use, so the search gives -1 and writing slot -1 fails.
  EXPECT_EQ(Size(), 33792);
  EXPECT_EQ(FindFreeBookmarkSlot(File()).slot, -1);
  EXPECT_FALSE(WriteBookmark(Folder(), -1, r));
}

TEST_F(Bookmarks, UnreadableFileAndUnwritableFolderReport) {
  // A folder where the file should be: it exists but cannot be read.
  mkdir(Folder().c_str(), 0755);
  // A directory where the file should be makes the slot search report an error and the write
  // return false.
  mkdir(File().c_str(), 0755);
  const SlotResult r = FindFreeBookmarkSlot(File());
  EXPECT_TRUE(r.error);
  BookmarkRecord b;
  b.inUse = true;
  EXPECT_FALSE(WriteBookmark(Folder(), 0, b));
}

TEST(BookmarkRecordTest, PathsThatDoNotFitAreStoredEmpty) {
  BookmarkRecord r;
  // A 259-character path fits its 260-byte field with the NUL; 260 characters do not, so the path
  // is stored empty, while a too-long name is cut to 259 characters.
  r.path = std::string(259, 'p');
  EXPECT_EQ(DecodeBookmark(EncodeBookmark(r).data()).path, r.path);
  r.path = std::string(260, 'p');
  EXPECT_EQ(DecodeBookmark(EncodeBookmark(r).data()).path, "");
  r.name = std::string(400, 'n');
  EXPECT_EQ(DecodeBookmark(EncodeBookmark(r).data()).name.size(), 259u);
}

}  // namespace
