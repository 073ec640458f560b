/*
 * Turns a snapshot picture into a file. The source, planar 4:2:0 or 24-bit RGB, becomes a QImage
 * that is cropped by SnapshotCropFor, scaled to the style's size and captioned. It is then written
 * as JPEG through libjpeg, as BMP by hand, or as TIFF through libtiff. ConvertAndSave drives this:
 * it fixes the file name and path first, renders, picks the writer by format, and fills a
 * SnapshotOutcome whose reason is the first error met. Each writer opens its own file and arms
 * PartialFile once the file is open, so a failed write removes what it created.
 */
#include "media/snapshot/snapshotwriter.h"

#include <QFontMetrics>
#include <QPainter>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <tiffio.h>

#include "media/decode/pixel.h"
#include "ui/skin.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// Pictures larger than this on a side are no channel picture.
constexpr int kMaxSourceSide = 4096;

// Gives the platform's text for an errno value through the generic category.
std::string ErrnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

// Removes a file that was created but not written completely, unless the
// write was committed. Armed only after the file was opened, so that a path
// that could not be opened (an existing folder, say) is never touched.
class PartialFile {
 public:
  explicit PartialFile(const std::string& path) : m_path(path) {}
  ~PartialFile() {
    // The unlink's result is not checked; removal is a best effort.
    if (!m_committed) ::unlink(m_path.c_str());
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  void Commit() { m_committed = true; }

 private:
  std::string m_path;
  bool m_committed = false;
};

// Writes all n bytes; 0, or the error number of the write that failed.
int WriteAll(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      // A write cut off by a signal is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes no bytes is reported as ENOSPC instead of looping for ever.
    if (done == 0) return ENOSPC;
    data += done;
    n -= size_t(done);
  }
  return 0;
}

int OpenForWriting(const std::string& path, std::string* reason) {
  // O_TRUNC empties a file of the same name. 0644 is subject to the process umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) *reason = ErrnoText(errno);
  return fd;
}

// One row of a Format_RGB32 picture as red, green, blue bytes.
void RowToRgb(const QImage& picture, int row, uint8_t* out) {
  // Format_RGB32 stores each pixel as one QRgb, so the row is read as an array of them. Callers
  // pass the canvas, which RenderPicture has converted to RGB32.
  const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
  for (int x = 0; x < picture.width(); ++x) {
    out[3 * x] = uint8_t(qRed(in[x]));
    out[3 * x + 1] = uint8_t(qGreen(in[x]));
    out[3 * x + 2] = uint8_t(qBlue(in[x]));
  }
}

// ---------------- JPEG ----------------

struct JpegError {
  // pub is the first member, so the jpeg_error_mgr pointer in cinfo->err can be cast back to the
  // whole JpegError.
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's own error exit ends the process; this one returns to the
// encoder, which gives the picture up.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
void JpegQuiet(j_common_ptr) {}

// Encodes top-down red, green, blue rows into an open file. Only C objects
// live in this frame, so the jump back from libjpeg skips no destructor.
bool EncodeJpeg(FILE* file, const uint8_t* rgb, int w, int h, char* message, size_t messageSize) {
  jpeg_compress_struct cinfo;
  JpegError err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  // libjpeg's warnings and trace messages are dropped instead of printed.
  err.pub.output_message = JpegQuiet;
  err.message[0] = 0;
  // setjmp returns non-zero when JpegErrorExit jumps back. The struct is then destroyed and
  // libjpeg's message copied out for the caller.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::snprintf(message, messageSize, "%s", err.message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const rows but only reads them. Row n starts at n x w x 3 bytes into rgb.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * w * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Finishing writes the last compressed data to the FILE. Whether that reached the disk is known
  // only at the caller's ferror and fclose.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---------------- TIFF ----------------

// The file under libtiff, on a descriptor of our own so that every write
// and the close are checked.
struct TiffFile {
  int fd = -1;
  // writeErrno keeps the errno of the first failed write, which comes ahead of libtiff's own
  // message when the reason is chosen.
  int writeErrno = 0;
  int closeErrno = 0;
  std::string message;  // libtiff's first error
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<TiffFile*>(h);
  const ssize_t got = ::read(f->fd, buf, size_t(n));
  return got < 0 ? -1 : tmsize_t(got);
}
tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<TiffFile*>(h);
  if (const int e = WriteAll(f->fd, static_cast<const uint8_t*>(buf), size_t(n))) {
    // Only the first write error is kept; libtiff may go on to fail later writes.
    if (!f->writeErrno) f->writeErrno = e;
    return -1;
  }
  return n;
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<TiffFile*>(h);
  const off_t at = ::lseek(f->fd, off_t(off), whence);
  return at < 0 ? toff_t(-1) : toff_t(at);
}
int TiffClose(thandle_t h) {
  auto* f = static_cast<TiffFile*>(h);
  // The descriptor is set to -1 after the close. This makes the explicit TiffClose after a failed
  // open and libtiff's own close call safe to run in either order.
  if (f->fd < 0) return 0;
  const int r = ::close(f->fd);
  if (r != 0) f->closeErrno = errno;
  f->fd = -1;
  return r;
}
toff_t TiffSize(thandle_t h) {
  auto* f = static_cast<TiffFile*>(h);
  struct stat st {};
  return ::fstat(f->fd, &st) == 0 ? toff_t(st.st_size) : toff_t(0);
}
// Returning 0 declines memory mapping, so libtiff uses the read and write callbacks.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
int TiffErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* f = static_cast<TiffFile*>(user);
  // Only the first error is kept, since later ones tend to follow from it.
  if (f->message.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    f->message = module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;  // handled: nothing goes to the process's standard error
}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// ---------------- source picture ----------------

QImage YuvToImage(const SnapshotPicture& p) {
  const int w = p.width, h = p.height;
  // Each chroma plane is a quarter of the luma plane. Example: 704 x 576 gives ySize 405504 and
  // cSize 352 x 288 = 101376.
  const size_t ySize = size_t(w) * h, cSize = size_t(w / 2) * (h / 2);
  const uint8_t* y = p.planes.data();
  const uint8_t* first = y + ySize;
  const uint8_t* second = first + cSize;
  // For kVFirst the plane after luma is V, so the two pointers swap.
  const uint8_t* u = p.chroma == ChromaOrder::kVFirst ? second : first;
  const uint8_t* v = p.chroma == ChromaOrder::kVFirst ? first : second;
  QImage img(w, h, QImage::Format_BGR888);
  if (img.isNull()) return img;
  // The converter writes whole rows when the row length is w x 3 bytes.
  std::vector<uint8_t> bgr(ySize * 3, 0);
  YuvToRgb24(bgr.data(), w, y, u, v, w, w / 2, w, h);
  // It leaves the last width % 8 pixels of each row and an odd last row;
  // those are done pixel by pixel.
  const int wholeW = w & ~7, wholeH = h & ~1;
  for (int row = 0; row < h; ++row) {
    // Rows inside wholeH start at wholeW; a leftover last row starts at 0.
    for (int x = row < wholeH ? wholeW : 0; x < w; ++x) {
      // One chroma sample covers 2 x 2 luma pixels. Example: row 5, x 713, w 714 gives 2 x 357 +
      // 356 = 1070.
      const size_t c = size_t(row / 2) * (w / 2) + x / 2;
      YuvPixelToBgr(y[size_t(row) * w + x], u[c], v[c], &bgr[(size_t(row) * w + x) * 3]);
    }
  }
  // QImage rows may be padded, so the packed bgr rows are copied one at a time.
  for (int row = 0; row < h; ++row) std::memcpy(img.scanLine(row), &bgr[size_t(row) * w * 3], size_t(w) * 3);
  return img;
}

QImage SourceImage(const SnapshotPicture& p, std::string* reason) {
  // The 4096-pixel limit keeps every size product below in range.
  if (p.width <= 0 || p.height <= 0 || p.width > kMaxSourceSide || p.height > kMaxSourceSide) {
    *reason = "no picture";
    return QImage();
  }
  switch (p.form) {
    case SnapshotPicture::Form::kYuv420: {
      // Example: 704 x 576 needs 405504 + 2 x 101376 = 608256 bytes. An odd width or height is
      // refused because w / 2 and h / 2 would drop the last column or row of chroma.
      const size_t need = size_t(p.width) * p.height + 2 * size_t(p.width / 2) * (p.height / 2);
      if ((p.width & 1) || (p.height & 1) || p.planes.size() < need) {
        *reason = "malformed picture";
        return QImage();
      }
      return YuvToImage(p);
    }
    case SnapshotPicture::Form::kRgb:
      // An RGB picture must match its declared size, because the crop is worked out from that
      // size.
      if (p.rgb.width() != p.width || p.rgb.height() != p.height) {
        *reason = "malformed picture";
        return QImage();
      }
      return p.rgb;
    case SnapshotPicture::Form::kNone:
      break;
  }
  *reason = "no picture";
  return QImage();
}

}  // namespace

SnapshotPicture SnapshotPictureFromFrameBuffer(const uint8_t* buffer, size_t size, int w, int h, bool rgb,
                                               ChromaOrder chroma, const std::string& caption) {
  SnapshotPicture p;
  // A refused buffer gives a default picture with no caption.
  if (!buffer || w <= 0 || h <= 0 || w > kMaxSourceSide || h > kMaxSourceSide) return p;
  p.caption = caption.substr(0, kCaptionMaxChars);
  p.width = w;
  p.height = h;
  if (rgb) {
    const size_t line = size_t(w) * 3;
    // Example: 704 x 576 RGB needs 2112 x 576 = 1216512 bytes.
    if (line * h > size) return SnapshotPicture{};
    QImage img(w, h, QImage::Format_BGR888);
    if (img.isNull()) return SnapshotPicture{};
    // The buffer is bottom-up, so image row 0 comes from the buffer's last line.
    for (int row = 0; row < h; ++row) std::memcpy(img.scanLine(row), buffer + size_t(h - 1 - row) * line, line);
    p.form = SnapshotPicture::Form::kRgb;
    p.rgb = img;
  } else {
    const size_t need = size_t(w) * h + 2 * size_t(w / 2) * (h / 2);
    // Only the need bytes are copied; any bytes after them are ignored.
    if ((w & 1) || (h & 1) || need > size) return SnapshotPicture{};
    p.form = SnapshotPicture::Form::kYuv420;
    p.chroma = chroma;
    p.planes.assign(buffer, buffer + need);
  }
  return p;
}

QFont CSnapshotWriter::CaptionFont(int fontHeight) {
  // The sign of the font height is dropped, so -21 and 21 both give a 21-pixel font.
  return MakeSkinFontPx(fontHeight < 0 ? -fontHeight : fontHeight, 400, QStringLiteral("Tahoma"));
}

QImage CSnapshotWriter::RenderPicture(const SnapshotPicture& picture, const SnapshotStyle& style,
                                      std::string* reason) const {
  const QImage source = SourceImage(picture, reason);
  if (source.isNull()) return QImage();
  // The crop uses the declared size, which SourceImage has already checked against the pixels.
  const SnapshotCrop crop = SnapshotCropFor(picture.width, picture.height);
  if (crop.w <= 0 || crop.h <= 0 || style.width <= 0 || style.height <= 0) {
    *reason = "picture too small";
    return QImage();
  }
  // Every source form is scaled in one pixel format, so that the same
  // picture gives the same snapshot whichever form it came in.
  QImage canvas = source.convertToFormat(QImage::Format_RGB32)
                      .copy(crop.x, crop.y, crop.w, crop.h)
                      .scaled(style.width, style.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A null canvas is reported with ENOMEM's message.
  if (canvas.isNull()) {
    *reason = ErrnoText(ENOMEM);
    return QImage();
  }
  if (style.caption) DrawCaption(&canvas, picture.caption, style);
  return canvas;
}

void CSnapshotWriter::DrawCaption(QImage* canvas, const std::string& caption, const SnapshotStyle& style) const {
  const QString text = QString::fromStdString(caption).left(kCaptionMaxChars);
  if (!canvas || text.isEmpty()) return;
  const QFont font = CaptionFont(style.captionFontHeight);
  // The width estimate counts code points, matching the character count used by
  // SnapshotCaptionOrigin.
  const CaptionOrigin at = SnapshotCaptionOrigin(int(text.toUcs4().size()), style.captionAtTop, canvas->width(),
                                                 canvas->height(), style.captionFontHeight);
  const uint32_t c = style.captionColour;
  QPainter dc(canvas);
  dc.setFont(font);
  // The colour is 0x00BBGGRR, so the low byte is red. kCaptionColour 0xFFFF00 gives red 0, green
  // 255 and blue 255.
  dc.setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  // The origin is the top of the text; drawText takes the baseline.
  dc.drawText(at.x, at.y + QFontMetrics(font).ascent(), text);
}

bool CSnapshotWriter::WriteBmp(const QImage& picture, const std::string& path, std::string* reason) {
  const int w = picture.width(), h = picture.height();
  // Rows are padded to a multiple of 4 bytes. Example: width 801 gives 2403 bytes, rounded to
  // 2404.
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const size_t pixels = stride * h;
  // 54 bytes is the 14-byte file header plus the 40-byte info header, and the vector starts
  // zeroed, so the unset fields and padding are 0.
  std::vector<uint8_t> file(54 + pixels, 0);
  uint8_t* p = file.data();
  PutLE16(p + 0, 0x4D42);  // "BM"
  PutLE32(p + 2, uint32_t(file.size()));
  PutLE16(p + 6, 0);
  PutLE16(p + 8, 0);
  PutLE32(p + 10, 54);  // where the pixels start
  PutLE32(p + 14, 40);  // info header size
  PutLE32(p + 18, uint32_t(w));
  PutLE32(p + 22, uint32_t(h));  // positive: bottom row first
  PutLE16(p + 26, 1);            // planes
  PutLE16(p + 28, 24);           // bits per pixel
  PutLE32(p + 30, 0);            // no compression
  PutLE32(p + 34, uint32_t(pixels));
  // Resolutions and colour counts (38..53) stay 0.
  for (int row = 0; row < h; ++row) {
    // The first stored row is the picture's bottom row.
    const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(h - 1 - row));
    uint8_t* out = p + 54 + stride * row;
    for (int x = 0; x < w; ++x) {
      // BMP stores each pixel as blue, green, red.
      out[3 * x] = uint8_t(qBlue(in[x]));
      out[3 * x + 1] = uint8_t(qGreen(in[x]));
      out[3 * x + 2] = uint8_t(qRed(in[x]));
    }
  }
  // The whole file is built in memory before it is opened, so a failed open leaves nothing to
  // remove.
  const int fd = OpenForWriting(path, reason);
  if (fd < 0) return false;
  PartialFile partial(path);
  const int writeErrno = WriteAll(fd, file.data(), file.size());
  // A failed close also fails the save, and PartialFile then removes the file.
  const int closeErrno = ::close(fd) == 0 ? 0 : errno;
  if (writeErrno || closeErrno) {
    *reason = ErrnoText(writeErrno ? writeErrno : closeErrno);
    return false;
  }
  partial.Commit();
  return true;
}

bool CSnapshotWriter::WriteJpeg(const QImage& picture, const std::string& path, std::string* reason) {
  const int w = picture.width(), h = picture.height();
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int row = 0; row < h; ++row) RowToRgb(picture, row, &rgb[size_t(row) * w * 3]);
  // The "e" mode sets close-on-exec, matching the O_CLOEXEC flag of OpenForWriting.
  FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) {
    *reason = ErrnoText(errno);
    return false;
  }
  PartialFile partial(path);
  char message[JMSG_LENGTH_MAX] = {};
  const bool encoded = EncodeJpeg(file, rgb.data(), w, h, message, sizeof message);
  // ferror is read before fclose because the FILE cannot be used afterwards.
  const int writeError = std::ferror(file);
  const int closed = std::fclose(file);
  // errno is saved right after fclose and is used only when fclose failed.
  const int closeErrno = errno;
  // An encoder error takes precedence over a write or close error.
  if (!encoded) {
    *reason = message[0] ? message : "JPEG encoder error";
    return false;
  }
  if (writeError || closed != 0) {
    *reason = ErrnoText(closed != 0 ? closeErrno : EIO);
    return false;
  }
  partial.Commit();
  return true;
}

bool CSnapshotWriter::WriteTiff(const QImage& picture, const std::string& path, std::string* reason) {
  const int w = picture.width(), h = picture.height();
  TiffFile f;
  f.fd = OpenForWriting(path, reason);
  if (f.fd < 0) return false;
  PartialFile partial(path);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, &f);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  // "b": big-endian ("MM") byte order.
  TIFF* tif = TIFFClientOpenExt(path.c_str(), "wb", &f, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!tif) {
    // When the open fails, the descriptor is closed here. TiffClose does nothing if libtiff has
    // already closed it.
    TiffClose(&f);
    if (f.writeErrno) *reason = ErrnoText(f.writeErrno);
    else *reason = f.message.empty() ? std::string("TIFF open failed") : f.message;
    return false;
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  // PackBits compression with one row per strip, so each scanline becomes its own strip.
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  std::vector<uint8_t> row(size_t(w) * 3);
  bool ok = true;
  // Writing stops at the first scanline that fails.
  for (int i = 0; i < h && ok; ++i) {
    RowToRgb(picture, i, row.data());
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(i), 0) == 1;
  }
  if (ok) ok = TIFFFlush(tif) == 1;
  // TIFFClose runs TiffClose on the descriptor, which records any close error in f.closeErrno for
  // the check below.
  TIFFClose(tif);
  if (!ok || f.writeErrno || f.closeErrno) {
    // The reason is picked in this order: the write errno, then the close errno, then libtiff's
    // message.
    if (f.writeErrno) *reason = ErrnoText(f.writeErrno);
    else if (f.closeErrno) *reason = ErrnoText(f.closeErrno);
    else *reason = f.message.empty() ? std::string("TIFF write failed") : f.message;
    return false;
  }
  partial.Commit();
  return true;
}

SnapshotOutcome CSnapshotWriter::ConvertAndSave(const SnapshotPicture& picture, int format, const std::string& folder,
                                                const std::string& baseName, const SnapshotStyle& style) {
  SnapshotOutcome out;
  // fileName and path are set before any check, so even an outcome whose path is too long still
  // names its file.
  out.fileName = baseName + SnapshotExtension(format);
  out.path = folder + "/" + out.fileName;
  const std::optional<std::string> path = SnapshotPath(folder, baseName, format);
  if (!path) {
    // In that case the outcome keeps the folder + "/" + file name joined above as its path.
    out.reason = ErrnoText(ENAMETOOLONG);
    return out;
  }
  out.path = *path;
  const QImage canvas = RenderPicture(picture, style, &out.reason);
  if (canvas.isNull()) return out;
  bool ok = false;
  // Any format other than JPEG or BMP is written as TIFF, matching SnapshotExtension.
  switch (format) {
    case kSnapshotJpeg: ok = WriteJpeg(canvas, out.path, &out.reason); break;
    case kSnapshotBmp: ok = WriteBmp(canvas, out.path, &out.reason); break;
    default: ok = WriteTiff(canvas, out.path, &out.reason); break;
  }
  out.saved = ok;
  // A saved outcome carries no reason.
  if (ok) out.reason.clear();
  return out;
}

}  // namespace vidarc
