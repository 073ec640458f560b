#pragma once
// Pictures for the snapshot and viewer tests: a known picture with smooth
// areas and hard edges, and the independent tools (ImageMagick, libtiff's
// tools) that make fixtures from it and read results back.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "toolrun.h"

namespace vidarc::test {

// Gradients in all three colours with a few solid blocks and a thin grid:
// no two neighbouring areas share a colour, so a shifted, flipped or
// channel-swapped picture does not pass for the original.
inline QImage KnownPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int r = 30 + 200 * x / std::max(1, w - 1);
      int g = 220 - 180 * y / std::max(1, h - 1);
      int b = 60 + int(60 * std::sin(x * 0.02) + 60 * std::cos(y * 0.03));
      if (x > w / 8 && x < w / 3 && y > h / 6 && y < h / 2) r = 250, g = 20, b = 20;      // red block
      if (x > w / 2 && x < 3 * w / 4 && y > h / 3 && y < 2 * h / 3) r = 20, g = 40, b = 240;  // blue block
      if (x % 64 == 0 || y % 48 == 0) r = g = b = 255;                                      // grid
      row[x] = qRgb(r, g, std::clamp(b, 0, 255));
    }
  }
  return img;
}

// A binary PPM of the picture (what the tools read as the source).
inline bool WritePpm(const QImage& img, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray data = QStringLiteral("P6\n%1 %2\n255\n").arg(img.width()).arg(img.height()).toLatin1();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      data.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
    }
  return f.write(data) == data.size() && f.flush();
}

using testutil::RunTool;

// ImageMagick's reading of a picture file as 8-bit red, green, blue; null
// when it cannot read it. `extra` goes between the input and the output
// (a crop and resize, flattening).
inline QImage ToolRgb(const QString& path, const QStringList& extra = {}) {
  QByteArray ppm;
  if (RunTool("convert", QStringList{path + "[0]"} + extra + QStringList{"-depth", "8", "ppm:-"}, &ppm) != 0)
    return QImage();
  // "P6", width, height, 255, one blank, then the pixels.
  int w = 0, h = 0, max = 0, pos = 2;
  auto number = [&](int* out) {
    while (pos < ppm.size() && std::isspace(uchar(ppm[pos]))) ++pos;
    if (pos >= ppm.size() || !std::isdigit(uchar(ppm[pos]))) return false;
    for (*out = 0; pos < ppm.size() && std::isdigit(uchar(ppm[pos])); ++pos) *out = *out * 10 + (ppm[pos] - '0');
    return true;
  };
  if (!ppm.startsWith("P6") || !number(&w) || !number(&h) || !number(&max) || max != 255) return QImage();
  ++pos;
  if (w <= 0 || h <= 0 || ppm.size() - pos != qsizetype(w) * h * 3) return QImage();
  QImage img(w, h, QImage::Format_RGB32);
  const auto* p = reinterpret_cast<const uint8_t*>(ppm.constData()) + pos;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) img.setPixel(x, y, qRgb(p[0], p[1], p[2]));
  return img;
}

// The largest difference of one colour value between two pictures of the
// same size over rows [top, bottom); 256 when the sizes differ.
inline int MaxStep(const QImage& a, const QImage& b, int top = 0, int bottom = -1) {
  if (a.size() != b.size() || a.isNull()) return 256;
  if (bottom < 0) bottom = a.height();
  int worst = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// Peak signal-to-noise ratio in dB over rows [top, bottom) of all three
// colours; 0 when the sizes differ, 99 for identical rows.
inline double Psnr(const QImage& a, const QImage& b, int top, int bottom) {
  if (a.size() != b.size() || a.isNull()) return 0;
  double sum = 0;
  long n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) sum += double(d) * d;
      n += 3;
    }
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / n));
}

}  // namespace vidarc::test
