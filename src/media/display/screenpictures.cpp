/*
 * Every read goes through Picture, which takes the channel's newest picture from the mailbox into
 * m_shown before anything uses it, so each call may show a newer picture than the call before.
 * RgbImage and PaneImage convert that picture once and keep the result per channel, keyed on the
 * picture's serial (and, for PaneImage, the pane size and part). WritePane converts into the
 * caller's buffer and keeps nothing.
 */
#include "media/display/screenpictures.h"

#include "media/decode/pixel.h"

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

// Whether the part `s` of the picture can be drawn in a pane of `size`.
bool PartFits(const VideoPicture& pic, QSize size, const SourceRect& s) {
  // The part must lie wholly inside the picture: for a picture 640 wide, x 320 and width 320 fit,
  // while width 321 does not.
  return pic.IsValid() && !size.isEmpty() && !s.IsEmpty() && s.x >= 0 && s.y >= 0 && s.x + s.width <= pic.width &&
         s.y + s.height <= pic.height;
}

}  // namespace

uint64_t CScreenPictures::Post(VideoPicture& picture, bool awaited) {
  // The time is read before posting, because Post hands `picture` back holding the slot's previous
  // picture, whose time is older.
  const uint32_t time = picture.frameTime;
  const uint64_t serial = m_mailbox.Post(picture, awaited);
  m_nPictureTime = time;
  return serial;
}

const VideoPicture& CScreenPictures::Picture(int channel) {
  // A static empty picture lets a bad channel still be answered with a reference.
  static const VideoPicture kNone;
  if (!ValidChannel(channel)) return kNone;
  // Each read takes from the slot here, so the loan of the picture shown before stays in the slot
  // until the decoding thread's next Post.
  m_mailbox.Take(channel, m_shown[channel]);
  return m_shown[channel];
}

bool CScreenPictures::CopyPicture(int channel, VideoPicture* out) {
  const VideoPicture& pic = Picture(channel);
  if (!pic.IsValid() || !out) return false;
  // A copy of its own, also of a lent picture (lines as shown).
  *out = pic.Copy();
  return out->IsValid();
}

const QImage& CScreenPictures::RgbImage(int channel) {
  static const QImage kNone;
  const VideoPicture& pic = Picture(channel);
  if (!pic.IsValid()) return kNone;
  QImage& img = m_rgb[channel];
  // Cache hit: a repeated call for the same serial and size returns the image already made, with
  // no conversion.
  if (m_rgbSerial[channel] == pic.serial && img.width() == pic.width && img.height() == pic.height) return img;
  // The image is made afresh only when the size or format differs, so a new picture of the same
  // size reuses its memory.
  if (img.width() != pic.width || img.height() != pic.height || img.format() != QImage::Format_RGB32)
    img = QImage(pic.width, pic.height, QImage::Format_RGB32);
  if (img.isNull()) return kNone;
  const int w = pic.width, h = pic.height;
  if (IsPlanar(pic.order)) {
    // Straight from the planes into the image, one conversion. The lines as
    // shown: a lent picture shown from one field gives its even line twice.
    for (int row = 0; row < h; ++row)
      YuvLineToRgb32(pic.Line(0, row), pic.Line(1, row / 2), pic.Line(2, row / 2),
                     reinterpret_cast<uint32_t*>(img.scanLine(row)), w);
  } else {
    for (int row = 0; row < h; ++row) Bgr24ToRgb32(pic.RgbLine(row), reinterpret_cast<uint32_t*>(img.scanLine(row)), w);
  }
  // The serial is noted only after a full conversion, so a null image never counts as a hit.
  m_rgbSerial[channel] = pic.serial;
  return img;
}

bool CScreenPictures::WritePane(int channel, QSize size, const SourceRect& s, uint32_t* pane, int stride,
                                const PixelRect& window) {
  const VideoPicture& pic = Picture(channel);
  if (!pane || !PartFits(pic, size, s)) return false;
  ScalePictureToRgb32(pic, s.x, s.y, s.width, s.height, pane, stride, size.width(), size.height(), window,
                      m_scratch);
  return true;
}

const QImage& CScreenPictures::PaneImage(int channel, QSize size, const SourceRect& s) {
  static const QImage kNone;
  const VideoPicture& pic = Picture(channel);
  if (!PartFits(pic, size, s)) return kNone;
  PaneCache& pane = m_pane[channel];
  // The part is compared field by field; a changed crop forces a new scale even when the picture
  // and size are the same.
  const bool samePart = pane.part.x == s.x && pane.part.y == s.y && pane.part.width == s.width && pane.part.height == s.height;
  if (pane.image.size() == size && pane.serial == pic.serial && samePart) return pane.image;
  if (pane.image.size() != size) pane.image = QImage(size, QImage::Format_RGB32);
  if (pane.image.isNull()) return kNone;
  uchar* bits = pane.image.bits();  // not shared: no copy
  ScalePictureToRgb32(pic, s.x, s.y, s.width, s.height, reinterpret_cast<uint32_t*>(bits),
                      int(pane.image.bytesPerLine() / 4), size.width(), size.height(), m_scratch);
  pane.serial = pic.serial;
  pane.part = s;
  return pane.image;
}

}  // namespace vidarc
