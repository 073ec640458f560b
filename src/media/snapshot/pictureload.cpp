#include "media/snapshot/pictureload.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include <tiffio.h>

#include "media/decode/pixel.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// ---------------- TIFF ----------------

struct MemoryTiff {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<MemoryTiff*>(h);
  if (n < 0) return -1;
  const size_t left = m->pos < m->size ? m->size - m->pos : 0;
  const size_t take = std::min(left, size_t(n));
  if (take) std::memcpy(buf, m->data + m->pos, take);
  m->pos += take;
  return tmsize_t(take);
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemoryTiff*>(h);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = int64_t(m->pos);
  else if (whence == SEEK_END) base = int64_t(m->size);
  else if (whence != SEEK_SET) return toff_t(-1);
  // Offsets arrive unsigned; a relative step back is a negative number.
  const int64_t step = int64_t(off);
  if ((step > 0 && base > INT64_MAX - step) || base + step < 0) return toff_t(-1);
  m->pos = size_t(base + step);
  return toff_t(m->pos);
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return toff_t(static_cast<MemoryTiff*>(h)->size); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Pictures come from anywhere; libtiff's complaints about them are not the
// operator's business, and its single allocations are held to the limit.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
TIFFOpenOptions* ReaderOptions() {
  TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(o, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(o, TiffQuiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(o, tmsize_t(kMaxPictureBytes));
  return o;
}

bool HasAlphaSample(TIFF* tif) {
  uint16_t count = 0;
  uint16_t* types = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &types) || !types) return false;
  for (uint16_t i = 0; i < count; ++i)
    if (types[i] == EXTRASAMPLE_ASSOCALPHA || types[i] == EXTRASAMPLE_UNASSALPHA) return true;
  return false;
}

QImage ReadTiff(TIFF* tif) {
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) return QImage();
  if (w < 1 || h < 1) return QImage();
  // 64-bit sizes: a 65536 x 65536 header must not wrap into a small raster.
  const uint64_t pixels = uint64_t(w) * h;
  if (pixels * 4 > kMaxPictureBytes || w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) return QImage();
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) return QImage();
  std::vector<uint32_t> raster;
  try {
    raster.resize(size_t(pixels));
  } catch (const std::bad_alloc&) {
    return QImage();
  }
  // Stop at the first damaged strip or tile: a picture that cannot be read
  // whole is not shown at all.
  if (!TIFFReadRGBAImage(tif, w, h, raster.data(), 1)) return QImage();
  uint8_t* bytes = reinterpret_cast<uint8_t*>(raster.data());
  // Each raster word is red, green, blue, alpha in memory order. libtiff has
  // already applied a real alpha sample; otherwise alpha is 255 and the
  // premultiplication takes each colour down by at most one step.
  const bool alpha = HasAlphaSample(tif);
  if (!alpha) {
    PremultiplyRgba(bytes, int(w), int(h));  // now blue, green, red, alpha
  } else {
    for (uint64_t i = 0; i < pixels; ++i) std::swap(bytes[4 * i], bytes[4 * i + 2]);
  }
  QImage img(int(w), int(h), QImage::Format_RGB32);
  if (img.isNull()) return QImage();
  for (uint32_t row = 0; row < h; ++row) {
    // The raster holds the bottom row first.
    const uint8_t* src = bytes + size_t(h - 1 - row) * w * 4;
    QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(int(row)));
    for (uint32_t x = 0; x < w; ++x) dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
  }
  return img;
}

// ---------------- BMP and JPEG ----------------

// Whether a JPEG stream ends: an end-of-image marker follows its last
// start-of-scan marker. Inside the coded data a 0xFF byte is always followed
// by 0x00 or a restart marker, so neither marker can appear there by chance.
bool JpegComplete(const QByteArray& data) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
  const size_t n = size_t(data.size());
  size_t sos = n;
  for (size_t i = n; i >= 2; --i) {
    if (p[i - 2] == 0xFF && p[i - 1] == 0xDA) {
      sos = i - 2;
      break;
    }
  }
  if (sos == n) return false;
  for (size_t i = sos + 2; i + 1 < n; ++i)
    if (p[i] == 0xFF && p[i + 1] == 0xD9) return true;
  return false;
}

// Whether an uncompressed BMP holds all the pixel rows its header promises
// (the reader would show a cut-off file with its missing rows blank). Run-
// length coded pictures have no size to check before decoding.
bool BmpComplete(const QByteArray& data) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
  const size_t n = size_t(data.size());
  if (n < 14 + 16) return false;
  const uint32_t offBits = GetLE32(p + 10);
  const uint32_t infoSize = GetLE32(p + 14);
  int64_t w = 0, h = 0;
  uint32_t bits = 0, compression = 0;
  if (infoSize == 12) {  // the old core header: 16-bit sizes, no compression
    w = GetLE16(p + 18);
    h = GetLE16(p + 20);
    bits = GetLE16(p + 24);
  } else {
    if (n < 14 + 20) return false;
    w = int32_t(GetLE32(p + 18));
    h = int32_t(GetLE32(p + 22));
    bits = GetLE16(p + 28);
    compression = GetLE32(p + 30);
  }
  if (compression == 1 || compression == 2) return true;  // run-length coded
  if (w <= 0 || h == 0 || bits == 0) return false;
  const uint64_t stride = (uint64_t(w) * bits + 31) / 32 * 4;
  const uint64_t rows = uint64_t(h < 0 ? -h : h);
  return uint64_t(offBits) + stride * rows <= n;
}

}  // namespace

PictureKind PictureKindOf(const std::string& path) {
  std::string lower = path;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (lower.find(".tif") != std::string::npos) return PictureKind::kTiff;
  if (lower.find(".bmp") != std::string::npos || lower.find(".jpg") != std::string::npos) return PictureKind::kImage;
  return PictureKind::kNone;
}

QImage LoadPictureFile(const std::string& path) {
  if (path.empty()) return QImage();
  std::error_code ec;
  // Not a folder, a pipe or a device: those would fail or block the reader.
  if (!std::filesystem::is_regular_file(path, ec)) return QImage();
  switch (PictureKindOf(path)) {
    case PictureKind::kTiff: return LoadTiffFile(path);
    case PictureKind::kImage: return LoadBmpOrJpegFile(path);
    case PictureKind::kNone: break;
  }
  return QImage();
}

QImage LoadTiffFile(const std::string& path) {
  TIFFOpenOptions* options = ReaderOptions();
  // "m": no memory mapping, so a file cut short while it is read gives a
  // read error instead of a fault.
  TIFF* tif = TIFFOpenExt(path.c_str(), "rm", options);
  TIFFOpenOptionsFree(options);
  if (!tif) return QImage();
  QImage img = ReadTiff(tif);
  TIFFClose(tif);
  return img;
}

QImage LoadTiffBytes(const uint8_t* data, size_t size) {
  if (!data || size == 0) return QImage();
  MemoryTiff m{data, size};
  TIFFOpenOptions* options = ReaderOptions();
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap,
                                options);
  TIFFOpenOptionsFree(options);
  if (!tif) return QImage();
  QImage img = ReadTiff(tif);
  TIFFClose(tif);
  return img;
}

QImage LoadBmpOrJpegFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  if (uint64_t(file.size()) > kMaxPictureBytes) return QImage();
  const QByteArray data = file.readAll();
  file.close();
  if (data.isEmpty()) return QImage();
  // The reader's allocation limit refuses pictures too large to hold.
  QImageReader::setAllocationLimit(int(kMaxPictureBytes >> 20));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "bmp" && format != "jpeg") return QImage();
  const QSize size = reader.size();
  if (!size.isValid() || size.width() < 1 || size.height() < 1) return QImage();
  if (uint64_t(size.width()) * uint64_t(size.height()) * 4 > kMaxPictureBytes) return QImage();
  if (format == "jpeg" && !JpegComplete(data)) return QImage();
  if (format == "bmp" && !BmpComplete(data)) return QImage();
  QImage img = reader.read();
  if (img.isNull()) return QImage();
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace vidarc
