// The snapshot rules as tables: channels saved, captions, names, paths,
// crops and the caption's place.
#include <gtest/gtest.h>

#include <string>

#include "media/snapshot/snapshotrules.h"

namespace vidarc {
namespace {

// A channel is saved only if its pane is on the page and its bit is set in both the available and
// the picture masks. A picture mask of 0x000D drops channel 1, and an available mask of 0xFFFB
// drops channel 2, giving 0x000B.
TEST(SnapshotRules, ChannelsOnThePageWithVideo) {
  int identity[16], swapped[16];
  for (int i = 0; i < 16; ++i) identity[i] = swapped[i] = i;
  // Pane 0 now shows channel 9 and pane 9 shows channel 0, so the 2 x 2 page saves channels 9, 1,
  // 2 and 3, which is mask 0x020E.
  swapped[0] = 9, swapped[9] = 0;  // channel 9 dragged into the first pane
  struct Case {
    const char* what;
    uint16_t page;
    // order maps each pane position to the channel shown there; both tables here have 16 entries,
    // one for each bit of the page mask.
    const int* order;
    uint16_t available, picture, expected;
  } cases[] = {
      {"2 x 2 page, all with video", 0x000F, identity, 0xFFFF, 0xFFFF, 0x000F},
      {"a shown channel without video is not saved", 0x000F, identity, 0xFFFF, 0x000D, 0x000D},
      {"an unavailable channel is not saved", 0x000F, identity, 0xFFFB, 0xFFFF, 0x000B},
      {"the pane order decides the channel", 0x000F, swapped, 0xFFFF, 0xFFFF, 0x020E},
      {"second page of four", 0x00F0, identity, 0xFFFF, 0xFFFF, 0x00F0},
      {"channels off the page are never saved", 0x0001, identity, 0xFFFF, 0xFFFF, 0x0001},
      {"nothing qualifies", 0x000F, identity, 0xFFFF, 0x0000, 0x0000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SnapshotChannels(c.page, c.order, c.available, c.picture), c.expected) << c.what;
}

// Formats 0, 1 and 2 put the year, the month and the day first, with two spaces before the time.
// Any other format gives an empty caption, and a time before the epoch is shown as the epoch
// itself.
TEST(SnapshotRules, CaptionByDateFormat) {
  const int64_t may13 = 1242201600;  // 13 May 2009, 08:00:00
  // The fourth case checks the clock fields: 15 hours, 59 minutes and 7 seconds after 08:00:00 is
  // 23:59:07 on the same day.
  struct Case {
    int64_t time;
    int format;
    const char* expected;
  } cases[] = {
      {may13, 0, "2009-05-13  08:00:00"},
      {may13, 1, "05-13-2009  08:00:00"},
      {may13, 2, "13-05-2009  08:00:00"},
      {may13 + 3600 * 15 + 59 * 60 + 7, 0, "2009-05-13  23:59:07"},
      {may13, 3, ""},
      {may13, -1, ""},
      {-5, 0, "1970-01-01  00:00:00"},
      {1738367947, 2, "31-01-2025  23:59:07"},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotCaption(c.time, c.format), c.expected) << c.time << " " << c.format;
}

// Without a name, the base is the time as fourteen digits, then the channel counted from 1 in four
// digits. With a name, the channel takes two digits after an underscore. A channel outside 0 to
// 15, a name with a slash, a name of "..", or a tab gives no name.
TEST(SnapshotRules, FileNames) {
  DateTimeFields jan31;  // 31 January 2025, 23:59:07 (month and day counted from 0)
  // Month 0 and day 30 are written as 01 and 31.
  jan31.year = 2025, jan31.month = 0, jan31.day = 30, jan31.hour = 23, jan31.minute = 59, jan31.second = 7;
  const std::string hundred(100, 'n');
  struct Case {
    std::string name;
    int channel;
    std::optional<std::string> expected;
  } cases[] = {
      {"", 2, "20250131235907_0003"},
      {"", 0, "20250131235907_0001"},
      {"", 15, "20250131235907_0016"},
      {"gate", 0, "gate_01"},
      {"gate", 15, "gate_16"},
      {"front door", 9, "front door_10"},
      {hundred + "xyz", 1, hundred + "_02"},  // cut to 100 characters
      {"", 16, std::nullopt},
      {"gate", -1, std::nullopt},
      {"../gate", 0, std::nullopt},
      {"a/b", 0, std::nullopt},
      {"..", 0, std::nullopt},
      {"tab\there", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotBaseName(c.name, c.channel, jan31), c.expected) << c.name;
}

// Any format other than JPEG and BMP falls back to .tif, including 9 and -1. The folder and base
// are joined with one slash whether or not the folder ends in one.
TEST(SnapshotRules, ExtensionsAndPathLength) {
  EXPECT_STREQ(SnapshotExtension(kSnapshotJpeg), ".jpg");
  EXPECT_STREQ(SnapshotExtension(kSnapshotBmp), ".bmp");
  EXPECT_STREQ(SnapshotExtension(kSnapshotTiff), ".tif");
  EXPECT_STREQ(SnapshotExtension(9), ".tif");
  EXPECT_STREQ(SnapshotExtension(-1), ".tif");

  EXPECT_EQ(SnapshotPath("/home/op/Vidarc/Saved", "gate_01", kSnapshotJpeg), "/home/op/Vidarc/Saved/gate_01.jpg");
  EXPECT_EQ(SnapshotPath("/home/op/Vidarc/Saved/", "gate_01", kSnapshotBmp), "/home/op/Vidarc/Saved/gate_01.bmp");
  // "/x/" + base + ".tif": 259 characters pass, 260 do not.
  const std::string folder = "/x";
  // With folder /x the fixed part is 3 + 4 = 7 characters, so a 252-letter base makes 259
  // characters and a 253-letter base makes 260.
  EXPECT_TRUE(SnapshotPath(folder, std::string(259 - 3 - 4, 'a'), kSnapshotTiff));
  EXPECT_FALSE(SnapshotPath(folder, std::string(260 - 3 - 4, 'a'), kSnapshotTiff));
  // Characters, not bytes: 252 two-byte letters still fit.
  std::string wide;
  // Each letter here is two bytes but one character, so 252 of them give a 259-character path of
  // 511 bytes.
  for (int i = 0; i < 252; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(SnapshotPath(folder, wide, kSnapshotTiff));
  EXPECT_FALSE(SnapshotPath(folder, wide + "\xC3\xA9", kSnapshotTiff));
}

// Pictures wider than 700 lose 12 pixels at the left and top; those 700 or narrower lose 6. A 704
// x 576 picture becomes a 682 x 556 crop from (12, 12). A remainder below 1 x 1, as for 11 x 11 or
// 12 x 10, gives an empty crop, and so does a zero or negative size.
TEST(SnapshotRules, CropCutsTheMargins) {
  struct Case {
    int w, h;
    SnapshotCrop expected;
  } cases[] = {
      {704, 576, {12, 12, 682, 556}}, {720, 576, {12, 12, 698, 556}}, {701, 480, {12, 12, 679, 460}},
      {700, 480, {6, 6, 689, 470}},   {352, 288, {6, 6, 341, 278}},   {352, 240, {6, 6, 341, 230}},
      {12, 11, {6, 6, 1, 1}},         {11, 11, {}},                   {12, 10, {}},
      {0, 0, {}},                     {-4, 100, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotCropFor(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// The caption starts at x = (800 - chars x 21 / 2) / 2, at row 569 at the bottom or row 3 at the
// top. With no text, it starts at 400.
TEST(SnapshotRules, CaptionPlace) {
  struct Case {
    int chars;
    bool top;
    CaptionOrigin expected;
  } cases[] = {
      {20, false, {295, 569}},  // (800 - 20 x 21 / 2) / 2, 600 - 21 - 10
      {20, true, {295, 3}},
      {21, false, {290, 569}},  // 21 x -21 / 2 truncates to -220
      {0, false, {400, 569}},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotCaptionOrigin(c.chars, c.top), c.expected) << c.chars;
}

}  // namespace
}  // namespace vidarc
