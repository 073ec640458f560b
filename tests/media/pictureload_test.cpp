// Loading saved pictures: fixtures made by ImageMagick and tiffcp read within
// one step of ImageMagick's own reading; crafted, truncated, mislabelled and
// huge files load nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include <sys/stat.h>

#include "media/snapshot/pictureload.h"
#include "picturetools.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using test::MaxStep;
using test::RunTool;
using test::ToolRgb;

bool WriteBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A little-endian grey TIFF written field by field: the header, the
// directory, the strip offsets and byte counts, then `stored` bytes of
// pixels, whose byte counts say w x h. Two strips when `twoStrips`.
QByteArray HandTiff(uint32_t w, uint32_t h, uint32_t stored, bool twoStrips = false) {
  // Each field becomes one 12-byte TIFF directory entry: two bytes of tag, two of type, four of
  // count, then a four-byte value field, which holds the value itself when it fits.
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  // With two strips the first one takes the rounded-up half of the rows; for h = 16 each strip
  // holds 8 rows.
  const uint32_t strips = twoStrips ? 2 : 1;
  const uint32_t rowsPerStrip = twoStrips ? (h + 1) / 2 : h;
  // The only directory sits right after the 8-byte header and holds 9 entries, so tablesAt is 8 +
  // 2 + 108 + 4 = 122.
  const uint32_t ifdAt = 8, entryCount = 9;
  const uint32_t tablesAt = ifdAt + 2 + entryCount * 12 + 4;  // offsets, then byte counts
  // Four bytes of offset and four of count are kept per strip even when one strip leaves them
  // unused, so the pixels start at byte 130 with one strip and at byte 138 with two.
  const uint32_t dataAt = tablesAt + 8 * strips;
  const uint32_t stripBytes = w * rowsPerStrip;
  // One strip: the offset and the count stand in the entries themselves.
  const Entry entries[] = {
      {256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
      {273, 4, strips, strips == 1 ? dataAt : tablesAt}, {277, 3, 1, 1}, {278, 4, 1, rowsPerStrip},
      {279, 4, strips, strips == 1 ? w * h : tablesAt + 4 * strips},
  };
  // The buffer is zero-filled, so every field not written below reads as zero, including the upper
  // half of each SHORT value field.
  QByteArray out(int(dataAt + stored), '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  // "II" marks little-endian byte order and 42 is the TIFF magic number; the word after it points
  // at the directory.
  p[0] = 'I', p[1] = 'I';
  PutLE16(p + 2, 42);
  PutLE32(p + 4, ifdAt);
  PutLE16(p + ifdAt, uint16_t(entryCount));
  for (uint32_t i = 0; i < entryCount; ++i) {
    uint8_t* e = p + ifdAt + 2 + 12 * i;
    PutLE16(e, entries[i].tag);
    PutLE16(e + 2, entries[i].type);
    PutLE32(e + 4, entries[i].count);
    // Type 3 is SHORT, so only the low two bytes of the value field are written; type 4 is LONG
    // and fills all four.
    if (entries[i].type == 3) PutLE16(e + 8, uint16_t(entries[i].value));
    else PutLE32(e + 8, entries[i].value);
  }
  // A next-directory offset of zero ends the directory chain, so the reader sees exactly one
  // picture.
  PutLE32(p + ifdAt + 2 + 12 * entryCount, 0);
  // For 16 x 16 the offsets are 138 and 266 and both byte counts are 128; the second count is
  // whatever w * h leaves after the first strip.
  if (strips == 2) {
    PutLE32(p + tablesAt, dataAt);
    PutLE32(p + tablesAt + 4, dataAt + stripBytes);
    PutLE32(p + tablesAt + 8, stripBytes);
    PutLE32(p + tablesAt + 12, w * h - stripBytes);
  }
  // The pixel bytes go up by 5 each and wrap at 256, which gives a pattern that a reader shifted
  // by a row or a byte cannot match.
  for (uint32_t i = 0; i < stored; ++i) p[dataAt + i] = uint8_t(i * 5);
  return out;
}

// A 24-bit BMP header claiming w x h over a few pixel bytes.
QByteArray HandBmp(int32_t w, int32_t h) {
  // The 54 header bytes are the 14-byte file header plus the 40-byte info header; 64 pixel bytes
  // follow, far fewer than any large claimed size needs.
  QByteArray out(54 + 64, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  // 0x4D42 written little-endian puts "BM" at the start of the file.
  PutLE16(p, 0x4D42);
  PutLE32(p + 2, uint32_t(out.size()));
  // This field is where the pixels start, right after both headers.
  PutLE32(p + 10, 54);
  PutLE32(p + 14, 40);
  // Width and height are stored exactly as given, so zero and very large sizes reach the loader
  // unchanged.
  PutLE32(p + 18, uint32_t(w));
  PutLE32(p + 22, uint32_t(h));
  PutLE16(p + 26, 1);
  // One plane at 24 bits per pixel, with the compression field left at zero.
  PutLE16(p + 28, 24);
  return out;
}

// Each test gets a fresh temporary directory, and SetUp writes the 97 x 61 source picture that
// every fixture is converted from.
class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // An odd size, so that row padding and strides are exercised.
    ASSERT_TRUE(test::WritePpm(test::KnownPicture(97, 61), Path("source.ppm")));
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  void Make(const QStringList& convertArgs) { ASSERT_EQ(RunTool("convert", convertArgs), 0) << convertArgs.join(' ').toStdString(); }
  void Tiffcp(const QStringList& args) { ASSERT_EQ(RunTool("tiffcp", args), 0) << args.join(' ').toStdString(); }
  // A load that fails yields a null QImage, which is the only failure signal the tests check.
  QImage Load(const QString& name) const { return LoadPictureFile(Path(name).toStdString()); }
  QTemporaryDir dir;
};

// The cases show that matching is done on substrings of the whole lower-cased path, not on the
// final extension. "a.bmp.bak" counts as an image, and a directory named "snaps.tif" makes any
// file inside it a TIFF.
TEST(PictureKind, ByTheLowerCasedPath) {
  struct Case {
    const char* path;
    PictureKind kind;
  } cases[] = {
      {"a.tif", PictureKind::kTiff},       {"A.TIF", PictureKind::kTiff},
      {"a.tiff", PictureKind::kTiff},      {"x.tif.jpg", PictureKind::kTiff},  // ".tif" anywhere wins
      {"a.jpg", PictureKind::kImage},      {"a.JPG", PictureKind::kImage},
      {"a.bmp", PictureKind::kImage},      {"a.bmp.bak", PictureKind::kImage},
      {"a.jpeg", PictureKind::kNone},      {"a.png", PictureKind::kNone},
      {"", PictureKind::kNone},            {"/snaps.tif/a.png", PictureKind::kTiff},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureKindOf(c.path), c.kind) << c.path;
}

TEST_F(PictureFiles, FixturesLoadWithinOneStepOfImageMagick) {
  // The BMP3: prefix makes ImageMagick write the older BMP format; the -B and -L options of tiffcp
  // make big- and little-endian copies, and one copy is tiled in 32 x 32 tiles with LZW
  // compression.
  Make({Path("source.ppm"), "BMP3:" + Path("rgb.bmp")});
  Make({Path("source.ppm"), "-colorspace", "Gray", "-type", "Grayscale", "BMP3:" + Path("grey.bmp")});
  Make({Path("source.ppm"), "-quality", "92", Path("rgb.jpg")});
  Make({Path("source.ppm"), "-colorspace", "Gray", "-quality", "92", Path("grey.jpg")});
  Make({Path("source.ppm"), "-depth", "8", "-compress", "None", Path("plain.tif")});
  Tiffcp({"-B", "-c", "packbits", Path("plain.tif"), Path("mm.tif")});
  Tiffcp({"-L", "-c", "packbits", Path("plain.tif"), Path("ii.tif")});
  Tiffcp({"-B", "-c", "lzw", "-t", "-w", "32", "-l", "32", Path("plain.tif"), Path("tiled.tif")});
  Make({Path("source.ppm"), "-colorspace", "Gray", "-depth", "8", "-compress", "None", Path("grey0.tif")});
  Tiffcp({"-B", "-c", "packbits", Path("grey0.tif"), Path("grey.tif")});
  Make({Path("source.ppm"), "-alpha", "opaque", "-depth", "8", "-compress", "None", Path("rgba0.tif")});
  Tiffcp({"-L", "-c", "packbits", Path("rgba0.tif"), Path("rgba.tif")});

  const char* files[] = {"rgb.bmp", "grey.bmp", "rgb.jpg", "grey.jpg", "mm.tif",
                         "ii.tif",  "tiled.tif", "grey.tif", "rgba.tif"};
  for (const char* name : files) {
    const QImage got = Load(name);
    const QImage expected = ToolRgb(Path(name));
    ASSERT_EQ(got.size(), QSize(97, 61)) << name;
    ASSERT_EQ(expected.size(), QSize(97, 61)) << name;
    // A step is the largest per-channel difference; the two checks after it require more than 40
    // against either mirrored reference, which catches BMP rows read in the wrong order.
    EXPECT_LE(MaxStep(got, expected), 1) << name;
    // Not a flipped or mirrored reading either.
    EXPECT_GT(MaxStep(got, expected.mirrored(false, true)), 40) << name;
    EXPECT_GT(MaxStep(got, expected.mirrored(true, false)), 40) << name;
  }
  // The tiff files lose one step to the premultiplication with alpha 255.
  EXPECT_EQ(MaxStep(Load("mm.tif"), ToolRgb(Path("mm.tif"))), 1);
}

TEST_F(PictureFiles, HalfTransparentTiffIsShownOverBlack) {
  Make({Path("source.ppm"), "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel", "-depth", "8",
        "-compress", "None", Path("half0.tif")});
  Tiffcp({"-B", "-c", "packbits", Path("half0.tif"), Path("half.tif")});
  const QImage got = Load("half.tif");
  // ImageMagick flattens its own reading over black, which is the result the loader must match at
  // half alpha.
  const QImage expected = ToolRgb(Path("half.tif"), {"-background", "black", "-alpha", "remove"});
  ASSERT_FALSE(got.isNull());
  EXPECT_LE(MaxStep(got, expected), 1);
}

TEST_F(PictureFiles, HandWrittenTiffLoadsWholeOrNotAtAll) {
  ASSERT_TRUE(WriteBytes(Path("whole.tif"), HandTiff(16, 16, 256)));
  const QImage whole = Load("whole.tif");
  ASSERT_EQ(whole.size(), QSize(16, 16));
  // Byte i of the pixels is grey level i x 5, one step lower after the
  // premultiplication.
  EXPECT_EQ(whole.pixel(3, 0), qRgb(14, 14, 14));
  EXPECT_EQ(whole.pixel(1, 2), qRgb(164, 164, 164));
  ASSERT_TRUE(WriteBytes(Path("two.tif"), HandTiff(16, 16, 256, true)));
  // Splitting the same bytes into two strips must give the same pixels.
  EXPECT_EQ(Load("two.tif"), whole);

  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"strip cut short", HandTiff(16, 16, 100)},
      {"second strip cut short (the first reads)", HandTiff(16, 16, 200, true)},
      {"65536 x 65536 (wraps to 0 in 32 bits)", HandTiff(65536, 65536, 64)},
      {"65537 x 65535 (wraps to a small raster in 32 bits)", HandTiff(65537, 65535, 64)},
      {"width 0", HandTiff(0, 5, 64)},
      {"height 0", HandTiff(5, 0, 64)},
      {"just over 256 MB of pixels", HandTiff(8192, 8193, 64)},
      {"header only", HandTiff(16, 16, 0).left(8)},
  };
  // Each crafted case is rejected both from the file and from the bytes in memory, so neither path
  // can hide a failure in the other.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(Path("crafted.tif"), c.bytes));
    EXPECT_TRUE(Load("crafted.tif").isNull()) << c.what;
    EXPECT_TRUE(LoadTiffBytes(reinterpret_cast<const uint8_t*>(c.bytes.constData()), size_t(c.bytes.size())).isNull())
        << c.what;
  }
  const QByteArray good = HandTiff(16, 16, 256);
  EXPECT_EQ(LoadTiffBytes(reinterpret_cast<const uint8_t*>(good.constData()), size_t(good.size())), whole);
}

TEST_F(PictureFiles, BrokenAndMislabelledFilesLoadNothing) {
  Make({Path("source.ppm"), "-quality", "92", Path("good.jpg")});
  Make({Path("source.ppm"), "BMP3:" + Path("good.bmp")});
  Make({Path("source.ppm"), "-depth", "8", "-compress", "None", Path("good.tif")});
  Make({Path("source.ppm"), "png:" + Path("png.bmp")});
  const QByteArray jpg = ReadBytes(Path("good.jpg")), bmp = ReadBytes(Path("good.bmp")),
                   tif = ReadBytes(Path("good.tif"));
  ASSERT_FALSE(Load("good.jpg").isNull());
  ASSERT_FALSE(Load("good.bmp").isNull());
  ASSERT_FALSE(Load("good.tif").isNull());

  // A JPEG frame header claiming 65535 x 65535.
  QByteArray hugeJpg = jpg;
  // FF C0 is the baseline start-of-frame marker. Height and width follow it at offsets 5 and 7,
  // after the two length bytes and the one precision byte.
  const int sof = hugeJpg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  PutBE16(reinterpret_cast<uint8_t*>(hugeJpg.data()) + sof + 5, 65535);
  PutBE16(reinterpret_cast<uint8_t*>(hugeJpg.data()) + sof + 7, 65535);

  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"half.jpg", jpg.left(jpg.size() / 2)},
      {"cut.jpg", jpg.left(jpg.size() - 2)},  // only the end marker missing
      {"half.bmp", bmp.left(bmp.size() / 2)},
      {"half.tif", tif.left(tif.size() / 2)},
      {"tiff.jpg", tif},
      {"jpeg.tif", jpg},
      {"jpeg.jpeg", jpg},  // not a name this viewer takes
      {"huge.jpg", hugeJpg},
      {"huge.bmp", HandBmp(65536, 65536)},
      {"empty.bmp", HandBmp(0, 5)},
      {"empty.jpg", QByteArray()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(Path(c.name), c.bytes));
    EXPECT_TRUE(Load(c.name).isNull()) << c.name;
  }
  // ImageMagick's png: prefix writes PNG bytes under a .bmp name.
  EXPECT_TRUE(Load("png.bmp").isNull());  // a PNG is no BMP
  // Neither a folder nor a pipe is read (a pipe would block the reader).
  ASSERT_TRUE(QDir().mkpath(Path("folder.jpg")));
  EXPECT_TRUE(Load("folder.jpg").isNull());
  // mkfifo creates a named pipe; opening it for reading with no writer would wait indefinitely.
  ASSERT_EQ(::mkfifo(Path("pipe.tif").toLocal8Bit().constData(), 0600), 0);
  EXPECT_TRUE(Load("pipe.tif").isNull());
  EXPECT_TRUE(Load("missing.jpg").isNull());
  EXPECT_TRUE(LoadPictureFile("").isNull());
}

}  // namespace
}  // namespace vidarc
