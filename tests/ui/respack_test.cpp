/*
 * Tests the resource pack: round trips of texts and PNG pictures through Serialize and LoadBytes,
 * refusal of damaged input, and the global helpers backed by the pack that LoadResourcePack loads.
 * Header and Entry build the binary layout by hand: the magic "VRES", a big-endian 32-bit version
 * and entry count, then for each entry a kind byte, a big-endian id and length, and the data.
 * Because they write the count and the length as given, a case can claim more than actually
 * follows. The missing-pack test finishes by loading the built pack again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QBuffer>

#include "ui/respack.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

// Returns 12 bytes: the magic, version 1 and count, whatever number of entries actually follows.
QByteArray Header(uint32_t count) {
  QByteArray b("VRES");
  uint8_t w[4];
  PutBE32(w, 1);
  b.append(reinterpret_cast<char*>(w), 4);
  PutBE32(w, count);
  b.append(reinterpret_cast<char*>(w), 4);
  return b;
}

// Appends 9 header bytes plus data; len is written as passed, not taken from data.size().
void Entry(QByteArray& b, uint8_t kind, uint32_t id, uint32_t len, const QByteArray& data) {
  uint8_t w[4];
  b.append(char(kind));
  PutBE32(w, id);
  b.append(reinterpret_cast<char*>(w), 4);
  PutBE32(w, len);
  b.append(reinterpret_cast<char*>(w), 4);
  b.append(data);
}

}  // namespace

TEST(ResPack, RoundTripsTextsAndPictures) {
  CResPack out;
  out.AddText(5541, QStringLiteral("OK"));
  // The umlaut, sharp s and newline check that non-ASCII text and line breaks survive the round
  // trip.
  out.AddText(7, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e\nzwei"));
  QImage img(6, 3, QImage::Format_RGB32);
  img.fill(qRgb(10, 20, 30));
  // A single magenta pixel in the last corner checks that pixel values come back intact; masking
  // with 0xFFFFFF drops the alpha byte.
  img.setPixel(5, 2, qRgb(255, 0, 255));
  QByteArray png;
  {
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
  }
  out.AddBitmapPng(2009, png);

  CResPack in;
  ASSERT_TRUE(in.LoadBytes(out.Serialize()));
  EXPECT_EQ(in.Text(5541), QStringLiteral("OK"));
  EXPECT_EQ(in.Text(7), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e\nzwei"));
  QImage back = in.Image(2009);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), QSize(6, 3));
  EXPECT_EQ(back.pixel(5, 2) & 0xFFFFFF, 0xFF00FFu);
  // Texts and pictures have separate id spaces; absent ids are empty.
  EXPECT_TRUE(in.Text(2009).isEmpty());
  EXPECT_TRUE(in.Image(5541).isNull());
}

TEST(ResPack, RefusesMalformedPacksWithoutOverreading) {
  struct Case {
    const char* name;
    QByteArray data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", QByteArray()});
  cases.push_back({"bad magic", QByteArray("VREX\0\0\0\1\0\0\0\0", 12)});
  {
    QByteArray b = Header(1);
    // The entry claims 1000 bytes when only 5 follow.
    Entry(b, 1, 5, 1000, QByteArray("short"));  // length beyond the end
    cases.push_back({"length past end", b});
  }
  {
    QByteArray b = Header(2);
    Entry(b, 1, 5, 2, QByteArray("ok"));  // second entry missing
    cases.push_back({"count too large", b});
  }
  {
    QByteArray b = Header(1);
    b.append(char(1));
    // An entry header needs 9 bytes, and only 3 are present here.
    b.append("\0\0", 2);  // id cut short
    cases.push_back({"truncated entry header", b});
  }
  {
    QByteArray b("VRES\0\0\0\2\0\0\0\0", 12);  // unknown version
    cases.push_back({"version", b});
  }
  for (const Case& c : cases) {
    CResPack p;
    // Each case must fail and leave the pack unloaded, with no texts.
    EXPECT_FALSE(p.LoadBytes(c.data)) << c.name;
    EXPECT_FALSE(p.IsLoaded()) << c.name;
    EXPECT_EQ(p.TextCount(), 0u) << c.name;
  }
}

TEST(ResPack, SkipsUnknownKinds) {
  QByteArray b = Header(2);
  // The loader must skip kind 9 by its length so reading resumes at the kind-1 entry.
  Entry(b, 9, 1, 3, QByteArray("xyz"));
  Entry(b, 1, 2, 2, QByteArray("hi"));
  CResPack p;
  ASSERT_TRUE(p.LoadBytes(b));
  EXPECT_EQ(p.Text(2), QStringLiteral("hi"));
}

TEST(ResPack, MissingPackGivesEmptyTextsAndNullPictures) {
  QTemporaryDir dir;
  EXPECT_FALSE(LoadResourcePack(QDir(dir.path()).filePath("none.pack")));
  EXPECT_TRUE(ResText(5541).isEmpty());
  // With nothing loaded, AppendResText still gives the leading space in front of an empty text, as
  // " Cancel" shows for 5542.
  EXPECT_EQ(AppendResText(5541), QStringLiteral(" "));
  EXPECT_TRUE(ResBitmap(2009).isNull());
  EXPECT_TRUE(ResImage(2009).isNull());
  // The built pack beside the program serves the real texts again.
  EXPECT_TRUE(LoadResourcePack());
}

TEST(ResPack, BuiltPackHoldsTheSharedPicturesAtTheirSizes) {
  ASSERT_TRUE(LoadResourcePack());
  EXPECT_EQ(ResText(5541), QStringLiteral("OK"));
  EXPECT_EQ(AppendResText(5542), QStringLiteral(" Cancel"));
  EXPECT_TRUE(ResText(4).isEmpty());
  struct Size {
    uint32_t id;
    int w, h;
  };
  // 2013's 356x86 is also the prompt dialog's size in the gallery test.
  for (Size s : {Size{2009, 400, 27}, Size{2013, 356, 86}, Size{2004, 106, 15}, Size{1693, 15, 15},
                 Size{1692, 15, 15}, Size{1694, 15, 15}, Size{1504, 928, 67}, Size{1520, 280, 36},
                 Size{1582, 12, 8}}) {
    QPixmap pm = ResBitmap(s.id);
    ASSERT_FALSE(pm.isNull()) << s.id;
    EXPECT_EQ(pm.size(), QSize(s.w, s.h)) << s.id;
  }
  // The thumb's key colour sits in its corner; nothing else uses magenta.
  EXPECT_EQ(ResImage(1582).pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
  // The thumb's corner is magenta while 2013's corner is not, so the prompt's background keeps its
  // corner.
  EXPECT_NE(ResImage(2013).pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
}

// Ids that several windows show carry a text that fits every one of them;
// a window that means something else has an id of its own.
TEST(ResPack, SharedIdsReadAsEveryUserMeansThem) {
  ASSERT_TRUE(LoadResourcePack());
  struct Case {
    uint32_t id;
    const char* text;
    const char* users;
  } const cases[] = {
      {5422, "Date", "the date captions of the period pages"},
      {5121, "Setup", "the account page's right row 1, the operation log's setup changes"},
      {6195, "By Date", "the daylight-saving page's second form"},
      {5498, "By Week", "the daylight-saving page's first form"},
      {6196, "Preset", "the PTZ keypad"},
      {6197, "Set", "the PTZ keypad"},
  };
  // The expected text goes on the left so that a failure names the id and its users.
  for (const Case& c : cases) EXPECT_EQ(QString::fromLatin1(c.text), ResText(c.id)) << c.id << ": " << c.users;
}
