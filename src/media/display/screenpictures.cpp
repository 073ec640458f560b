#include "media/display/screenpictures.h"

#include <vector>

#include "media/decode/pixel.h"

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

}  // namespace

uint64_t CScreenPictures::Post(VideoPicture& picture) {
  const uint32_t time = picture.frameTime;
  const uint64_t serial = m_mailbox.Post(picture);
  m_nPictureTime = time;
  return serial;
}

const VideoPicture& CScreenPictures::Picture(int channel) {
  static const VideoPicture kNone;
  if (!ValidChannel(channel)) return kNone;
  m_mailbox.Take(channel, m_shown[channel]);
  return m_shown[channel];
}

const QImage& CScreenPictures::RgbImage(int channel) {
  static const QImage kNone;
  const VideoPicture& pic = Picture(channel);
  if (!pic.IsValid()) return kNone;
  QImage& img = m_rgb[channel];
  if (m_rgbSerial[channel] == pic.serial && img.width() == pic.width && img.height() == pic.height) return img;
  if (img.width() != pic.width || img.height() != pic.height || img.format() != QImage::Format_RGB32)
    img = QImage(pic.width, pic.height, QImage::Format_RGB32);
  if (img.isNull()) return kNone;
  const int w = pic.width, h = pic.height;
  if (IsPlanar(pic.order)) {
    // Two lines at a time through the decoders' own conversion, then widened.
    // The lines as shown: a lent picture shown from one field gives its even
    // line twice (a step of 0 to the second line).
    thread_local std::vector<uint8_t> pair;
    pair.assign(size_t(w) * 3 * 2, 0);
    for (int row = 0; row + 1 < h; row += 2) {
      const uint8_t* y0 = pic.Line(0, row);
      YuvToRgb24(pair.data(), w, y0, pic.Line(1, row / 2), pic.Line(2, row / 2), int(pic.Line(0, row + 1) - y0), 0,
                 w, 2);
      Bgr24ToRgb32(pair.data(), reinterpret_cast<uint32_t*>(img.scanLine(row)), w);
      Bgr24ToRgb32(pair.data() + size_t(w) * 3, reinterpret_cast<uint32_t*>(img.scanLine(row + 1)), w);
    }
  } else {
    for (int row = 0; row < h; ++row) Bgr24ToRgb32(pic.RgbLine(row), reinterpret_cast<uint32_t*>(img.scanLine(row)), w);
  }
  m_rgbSerial[channel] = pic.serial;
  return img;
}

}  // namespace vidarc
