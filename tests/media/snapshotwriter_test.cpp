// Snapshot files checked with independent tools: ImageMagick reads every
// format back, tiffinfo and tiffdump read the TIFF fields, and the BMP is
// compared byte by byte with a header written out by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "media/decode/pixel.h"
#include "media/snapshot/snapshotwriter.h"
#include "picturetools.h"

namespace vidarc {
namespace {

using test::KnownPicture;
using test::MaxStep;
using test::Psnr;
using test::RunTool;
using test::ToolRgb;

SnapshotPicture RgbPicture(const QImage& img, const std::string& caption = std::string()) {
  SnapshotPicture p;
  p.form = SnapshotPicture::Form::kRgb;
  p.width = img.width();
  p.height = img.height();
  p.rgb = img;
  p.caption = caption;
  return p;
}

// The rows above the caption (which starts at row 569).
constexpr int kRowsAboveCaption = 565;

struct FormatCase {
  int format;
  const char* extension;
  const char* magick;  // what identify calls the type
  double minPsnr;      // rows above the caption against ImageMagick's crop and resize
};
// Measured: BMP and TIFF 42.9 dB, JPEG 31.7 dB (the resampling filters
// differ, and the grid lines are the hardest part); the same picture cropped
// by the other margin scores about 17 dB.
const FormatCase kFormats[] = {
    {kSnapshotJpeg, ".jpg", "JPEG", 29.0},
    {kSnapshotBmp, ".bmp", "BMP3", 38.0},
    {kSnapshotTiff, ".tif", "TIFF", 38.0},
};

class SnapshotFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SnapshotFormats, StandardToolsReadTheSavedPicture) {
  const FormatCase& fc = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage source = KnownPicture(704, 576);
  ASSERT_TRUE(test::WritePpm(source, dir.filePath("source.ppm")));

  CSnapshotWriter writer;
  const SnapshotOutcome out =
      writer.ConvertAndSave(RgbPicture(source, "2009-05-13  08:00:00"), fc.format, dir.path().toStdString(), "gate_03");
  ASSERT_TRUE(out.saved) << out.reason;
  EXPECT_EQ(out.fileName, std::string("gate_03") + fc.extension);
  EXPECT_EQ(out.path, dir.filePath(QString::fromStdString(out.fileName)).toStdString());
  EXPECT_TRUE(out.reason.empty());

  QByteArray info;
  ASSERT_EQ(RunTool("identify", {"-format", "%m %w %h", QString::fromStdString(out.path)}, &info), 0);
  EXPECT_EQ(info.trimmed().toStdString(), std::string(fc.magick) + " 800 600");

  // Cropped by 12 pixels on the left and top of a 704 x 576 picture, then
  // stretched to 800 x 600.
  const QImage reference =
      ToolRgb(dir.filePath("source.ppm"), {"-crop", "682x556+12+12", "+repage", "-resize", "800x600!"});
  const QImage saved = ToolRgb(QString::fromStdString(out.path));
  ASSERT_FALSE(reference.isNull());
  ASSERT_EQ(saved.size(), QSize(800, 600));
  const double psnr = Psnr(saved, reference, 0, kRowsAboveCaption);
  EXPECT_GE(psnr, fc.minPsnr);
  // A picture shifted by the other crop (6 pixels) or flipped does not pass.
  const QImage shifted = ToolRgb(dir.filePath("source.ppm"), {"-crop", "692x566+6+6", "+repage", "-resize", "800x600!"});
  const QImage flipped = reference.mirrored(false, true);
  EXPECT_LT(Psnr(saved, shifted, 0, kRowsAboveCaption), psnr - 3);
  EXPECT_LT(Psnr(saved, flipped, 0, kRowsAboveCaption), 20);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, SnapshotFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.magick); });

TEST(SnapshotWriter, TiffIsBigEndianPackBitsOneRowAStrip) {
  QTemporaryDir dir;
  CSnapshotWriter writer;
  const SnapshotOutcome out =
      writer.ConvertAndSave(RgbPicture(KnownPicture(352, 288)), kSnapshotTiff, dir.path().toStdString(), "cif_01");
  ASSERT_TRUE(out.saved) << out.reason;
  const QString path = QString::fromStdString(out.path);

  QByteArray info, dump;
  ASSERT_EQ(RunTool("tiffinfo", {path}, &info), 0);
  const std::string text = info.toStdString();
  for (const char* field : {"Image Width: 800 Image Length: 600", "Bits/Sample: 8", "Compression Scheme: PackBits",
                            "Photometric Interpretation: RGB color", "Samples/Pixel: 3", "Rows/Strip: 1",
                            "Planar Configuration: single image plane", "Orientation: row 0 top, col 0 lhs"})
    EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
  ASSERT_EQ(RunTool("tiffdump", {path}, &dump), 0);
  EXPECT_NE(dump.indexOf("Magic: 0x4d4d <big-endian>"), -1) << dump.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(4), QByteArray("MM\0*", 4));
}

TEST(SnapshotWriter, BmpHeaderAndRowsAreWrittenByHand) {
  QTemporaryDir dir;
  CSnapshotWriter writer;
  const SnapshotPicture picture = RgbPicture(KnownPicture(704, 576));
  const SnapshotOutcome out = writer.ConvertAndSave(picture, kSnapshotBmp, dir.path().toStdString(), "door_16");
  ASSERT_TRUE(out.saved) << out.reason;
  QFile f(QString::fromStdString(out.path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray file = f.readAll();
  ASSERT_EQ(file.size(), 1440054);
  const uint8_t header[54] = {
      'B', 'M', 0x36, 0xF9, 0x15, 0x00,  // file size 1,440,054
      0, 0, 0, 0,                        // reserved
      54, 0, 0, 0,                       // pixels start
      40, 0, 0, 0,                       // info header size
      0x20, 0x03, 0, 0,                  // width 800
      0x58, 0x02, 0, 0,                  // height 600, bottom row first
      1, 0,                              // planes
      24, 0,                             // bits per pixel
      0, 0, 0, 0,                        // no compression
      0x00, 0xF9, 0x15, 0x00,            // image size 1,440,000
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(std::memcmp(file.constData(), header, 54), 0);
  // Blue, green, red, the bottom row first.
  std::string reason;
  const QImage canvas = writer.RenderPicture(picture, SnapshotStyle(), &reason);
  ASSERT_FALSE(canvas.isNull()) << reason;
  for (QPoint at : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(400, 300), QPoint(799, 599)}) {
    const QRgb px = canvas.pixel(at);
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData()) + 54 + (599 - at.y()) * 2400 + at.x() * 3;
    EXPECT_EQ(p[0], qBlue(px)) << at.x() << "," << at.y();
    EXPECT_EQ(p[1], qGreen(px));
    EXPECT_EQ(p[2], qRed(px));
  }
}

TEST(SnapshotWriter, CyanCaptionAtTheBottom) {
  QTemporaryDir dir;
  QImage black(704, 576, QImage::Format_RGB32);
  black.fill(Qt::black);
  CSnapshotWriter writer;
  const std::string caption = "2009-05-13  08:00:00";
  const SnapshotOutcome out =
      writer.ConvertAndSave(RgbPicture(black, caption), kSnapshotBmp, dir.path().toStdString(), "night_01");
  ASSERT_TRUE(out.saved) << out.reason;
  const QImage saved = ToolRgb(QString::fromStdString(out.path));
  ASSERT_EQ(saved.size(), QSize(800, 600));
  int top = 600, bottom = -1, left = 800, right = -1, cyan = 0, other = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const QRgb p = saved.pixel(x, y);
      if (p == qRgb(0, 0, 0)) continue;
      // Anti-aliased edges blend cyan into black: hardly any red, green
      // about as strong as blue.
      if (qRed(p) <= 30 && std::abs(qGreen(p) - qBlue(p)) <= 30) {
        ++cyan;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      } else {
        ++other;
      }
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(cyan, 500);
  int full = 0;  // the strokes themselves
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) full += saved.pixel(x, y) == qRgb(0, 255, 255) ? 1 : 0;
  EXPECT_GT(full, 150);
  // The text's top is row 569; digits stand on a baseline about 15 rows lower.
  EXPECT_GE(top, 569);
  EXPECT_LE(top, 575);
  EXPECT_LE(bottom, 590);
  // Starts at (800 - 20 x 21 / 2) / 2 = 295 and runs right from there.
  EXPECT_GE(left, 295);
  EXPECT_LE(left, 300);
  EXPECT_GT(right, 450);
  EXPECT_LT(right, 600);
}

TEST(SnapshotWriter, YuvPlanesInEitherOrderMatchTheirRgbPicture) {
  const int w = 352, h = 288;
  std::vector<uint8_t> y(w * h), u(w * h / 4), v(w * h / 4);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) y[r * w + c] = uint8_t(16 + (r * 3 + c) % 220);
  for (int r = 0; r < h / 2; ++r)
    for (int c = 0; c < w / 2; ++c) {
      u[r * w / 2 + c] = uint8_t(40 + c);  // left to right
      v[r * w / 2 + c] = uint8_t(60 + r);  // top to bottom
    }
  QImage rgb(w, h, QImage::Format_RGB32);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint8_t bgr[3];
      YuvPixelToBgr(y[r * w + c], u[(r / 2) * (w / 2) + c / 2], v[(r / 2) * (w / 2) + c / 2], bgr);
      rgb.setPixel(c, r, qRgb(bgr[2], bgr[1], bgr[0]));
    }
  CSnapshotWriter writer;
  std::string reason;
  const QImage expected = writer.RenderPicture(RgbPicture(rgb), SnapshotStyle(), &reason);
  ASSERT_FALSE(expected.isNull()) << reason;
  for (ChromaOrder order : {ChromaOrder::kUFirst, ChromaOrder::kVFirst}) {
    SnapshotPicture p;
    p.form = SnapshotPicture::Form::kYuv420;
    p.width = w, p.height = h, p.chroma = order;
    const auto& first = order == ChromaOrder::kUFirst ? u : v;
    const auto& second = order == ChromaOrder::kUFirst ? v : u;
    p.planes = y;
    p.planes.insert(p.planes.end(), first.begin(), first.end());
    p.planes.insert(p.planes.end(), second.begin(), second.end());
    const QImage got = writer.RenderPicture(p, SnapshotStyle(), &reason);
    ASSERT_FALSE(got.isNull()) << reason;
    EXPECT_EQ(MaxStep(got, expected), 0) << int(order);
    // The same planes read in the other order are another picture.
    p.chroma = order == ChromaOrder::kUFirst ? ChromaOrder::kVFirst : ChromaOrder::kUFirst;
    EXPECT_GT(MaxStep(writer.RenderPicture(p, SnapshotStyle(), &reason), expected), 20);
  }
}

TEST(SnapshotWriter, PicturesFromFrameBuffers) {
  const int w = 64, h = 48;
  // Bottom-up blue, green, red: the first bytes are the bottom row.
  std::vector<uint8_t> fb(720 * 576 * 3, 0);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &fb[(row * w + x) * 3];
      p[0] = uint8_t(x), p[1] = uint8_t(row), p[2] = 200;
    }
  SnapshotPicture rgb = SnapshotPictureFromFrameBuffer(fb.data(), fb.size(), w, h, true, ChromaOrder::kUFirst, "cap");
  ASSERT_EQ(rgb.form, SnapshotPicture::Form::kRgb);
  EXPECT_EQ(rgb.caption, "cap");
  EXPECT_EQ(rgb.rgb.pixel(5, 0), qRgb(200, h - 1, 5));  // the top row is the buffer's last
  EXPECT_EQ(rgb.rgb.pixel(7, h - 1), qRgb(200, 0, 7));

  for (int i = 0; i < w * h * 3 / 2; ++i) fb[i] = uint8_t(i * 7);
  SnapshotPicture yuv = SnapshotPictureFromFrameBuffer(fb.data(), fb.size(), w, h, false, ChromaOrder::kVFirst, "");
  ASSERT_EQ(yuv.form, SnapshotPicture::Form::kYuv420);
  EXPECT_EQ(yuv.chroma, ChromaOrder::kVFirst);
  EXPECT_EQ(yuv.planes, std::vector<uint8_t>(fb.begin(), fb.begin() + w * h * 3 / 2));

  struct Bad {
    const char* what;
    size_t size;
    int w, h;
    bool rgb;
  } bad[] = {
      {"rgb larger than the buffer", size_t(w) * h * 3 - 1, w, h, true},
      {"yuv larger than the buffer", size_t(w) * h * 3 / 2 - 1, w, h, false},
      {"odd yuv width", fb.size(), 63, 48, false},
      {"no size", fb.size(), 0, 48, true},
      {"huge", fb.size(), 100000, 100000, true},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(SnapshotPictureFromFrameBuffer(fb.data(), b.size, b.w, b.h, b.rgb, ChromaOrder::kUFirst, "").form,
              SnapshotPicture::Form::kNone)
        << b.what;
}

// Every way a save can fail leaves no file and says why.
TEST(SnapshotWriter, FailedSavesLeaveNoFileAndSayWhy) {
  const SnapshotPicture picture = RgbPicture(KnownPicture(352, 288), "2009-05-13  08:00:00");
  for (const FormatCase& fc : kFormats) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string target = folder + "/cam_01" + fc.extension;
    CSnapshotWriter writer;
    SCOPED_TRACE(fc.magick);

    // The disk is full: every write fails (the file stands for /dev/full).
    ASSERT_EQ(::symlink("/dev/full", target.c_str()), 0);
    SnapshotOutcome out = writer.ConvertAndSave(picture, fc.format, folder, "cam_01");
    EXPECT_FALSE(out.saved);
    EXPECT_NE(out.reason.find("space"), std::string::npos) << out.reason;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target))) << "partial file left";

    // A folder stands where the file should go: it is neither written nor removed.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target)));
    out = writer.ConvertAndSave(picture, fc.format, folder, "cam_01");
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(target));
    ASSERT_TRUE(QDir(QString::fromStdString(target)).removeRecursively());

    // A path over 259 characters.
    const std::string longName(259 - folder.size(), 'l');
    out = writer.ConvertAndSave(picture, fc.format, folder, longName);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.reason, "File name too long");

    // A picture that is not whole.
    SnapshotPicture broken;
    broken.form = SnapshotPicture::Form::kYuv420;
    broken.width = 352, broken.height = 288;
    broken.planes.assign(100, 0);
    out = writer.ConvertAndSave(broken, fc.format, folder, "cam_02");
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.reason.empty());

    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
  }
}

// The Saved folder is read-only: the process runs as an ordinary user
// (root writes anywhere), so the check runs the saver in a helper program
// under the "nobody" account when the tests run as root.
TEST(SnapshotWriter, ReadOnlyFolderIsReportedWithNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tool = dir.filePath("snapshot_write_tool");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VIDARC_SNAPSHOT_TOOL), tool));
  const QString saved = dir.filePath("Saved");
  ASSERT_TRUE(QDir().mkpath(saved));
  const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                    QFile::ReadOther | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(dir.path(), open));
  ASSERT_TRUE(QFile::setPermissions(tool, open));
  ASSERT_TRUE(QFile::setPermissions(saved, open & ~QFile::WriteOwner));
  for (const FormatCase& fc : kFormats) {
    QString program = tool;
    QStringList args = {saved, QString::number(fc.format)};
    if (::geteuid() == 0) {
      args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", tool} + args;
      program = "setpriv";
    }
    QByteArray out, err;
    EXPECT_EQ(RunTool(program, args, &out, &err), 1) << out.toStdString() << err.toStdString();
    EXPECT_EQ(out.trimmed().toStdString(), "not saved: cam_01" + std::string(fc.extension) + ": Permission denied");
    EXPECT_TRUE(QDir(saved).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
  }
}

}  // namespace
}  // namespace vidarc
