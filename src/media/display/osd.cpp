#include "media/display/osd.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdio>

#include "media/display/screenwndcore.h"
#include "util/text.h"

namespace vidarc {

namespace {

QColor FromColorRef(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

std::vector<MarkDraw> SpeedMarkDraws(int speed) {
  std::vector<MarkDraw> v;
  if (speed == 0) v.push_back({kMarkSpeedPause, 0, 16, 0});
  else if (speed == 1) v.push_back({kMarkSpeedForward, 0, 16, 0});
  else if (speed >= 2 && speed <= 6)
    for (int k = 0; k < speed; ++k) v.push_back({kMarkSpeedForward, 5, 0, 5 + 7 * k});
  else if (speed == -1) v.push_back({kMarkSpeedBackward, 0, 16, 0});
  else if (speed >= -6 && speed <= -2)
    for (int k = 0; k < -speed; ++k) v.push_back({kMarkSpeedBackward, 4, 0, 4 + 7 * k});
  else if (speed == 10) v.push_back({kMarkSlow1, 4, 11, 4});
  else if (speed == 11) v.push_back({kMarkSlow2, 4, 11, 4});
  return v;
}

std::string VideoLossText(int channel, int style) {
  char buf[64];
  if (style == 0) std::snprintf(buf, sizeof buf, "CH%d  Video Loss", channel + 1);
  else if (style == 1) std::snprintf(buf, sizeof buf, "CH%d", channel + 1);
  else return {};
  return buf;
}

QImage CombineMark(const QImage& mask, const QImage& image) {
  if (image.isNull()) return {};
  QImage out(image.size(), QImage::Format_ARGB32);
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  const QImage msk = mask.isNull() ? QImage() : mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    const QRgb* m = (!msk.isNull() && y < msk.height()) ? reinterpret_cast<const QRgb*>(msk.constScanLine(y)) : nullptr;
    QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // A white mask keeps the background: fully transparent.
      const int alpha = (m && x < msk.width()) ? 255 - qGray(m[x]) : 255;
      dst[x] = qRgba(qRed(src[x]), qGreen(src[x]), qBlue(src[x]), alpha);
    }
  }
  return out;
}

std::vector<OsdItem> PlanPaneOsd(const QRect& r, CScreenCore& s, int c) {
  std::vector<OsdItem> items;
  if (c < 0 || c >= kMaxChannels) return items;
  IScreenOwner* o = s.Owner();
  const int style = s.m_nCaptionStyle;
  const int mode = s.m_nDisplayMode;
  const int x = r.left(), y = r.top();
  const int bottomLine = y + r.height() - 18;
  if (style == 0 || style == 1) {
    std::string l1, l2;
    COLORREF c1 = 0, c2 = 0;
    s.GetCaption(c, &l1, &l2, &c1, &c2);
    items.push_back({OsdItem::kText, x + 7, y + 3, l1, 0, c1});
    if (style == 0)
      items.push_back({OsdItem::kText, x + 7, y + s.m_nOsdFontHeight + r.height() - 5, l2, 0, c2});
  }
  if (style == 0) {
    const int audio = s.m_nAudioState[c];
    const int ax = s.m_nAudioMarkX;
    if (o->HasSoundDevice() && audio >= 0 && ax != 0)
      items.push_back({OsdItem::kMark, x + ax, s.m_bAudioMarkTop ? y + 3 : bottomLine, {},
                       audio == 0 ? kMarkAudioSelected : kMarkAudioAvailable, 0});
    if (mode == kDisplayLive) {
      const int state = o->PtzState();
      if (o->HasConnection() && state != 0 && o->PtzChannel() == c)
        items.push_back({OsdItem::kMark, x + 100, bottomLine, {}, state == 2 ? kMarkPtzYes : kMarkPtzNo, 0});
    } else if (mode == kDisplayRemotePlay || mode == kDisplayLocalPlay) {
      int speed = s.m_nSpeed;
      if (mode == kDisplayRemotePlay) o->GetPlayStep(&speed);
      else o->GetLocalPlayerSpeed(&speed);
      s.m_nSpeed = speed;
      if (r.width() > 190)
        for (const MarkDraw& d : SpeedMarkDraws(speed))
          items.push_back({OsdItem::kMark, x + 117 + d.dx, bottomLine, {}, d.maskId, 0, d.srcX, d.width});
      if (mode == kDisplayLocalPlay) {
        const int wm = s.m_nWatermarkState[c];
        if (wm != -1)
          items.push_back({OsdItem::kMark, x + s.m_nModeLineWidth, bottomLine, {},
                           wm == 0 ? kMarkWatermarkNone : kMarkWatermarkOk, 0});
      }
    }
  }
  if (mode == kDisplayLocalPlay && s.m_nWatermarkState[c] == 2)
    items.push_back({OsdItem::kWarning, r.center().x(), r.center().y(),
                     TextToBytes(o->ResourceText(kTextWatermarkWarning)), 0, 0x0000FF});
  return items;
}

void DrawPaneOsd(QPainter& p, const QRect& r, CScreenCore& s, int c) {
  const std::vector<OsdItem> items = PlanPaneOsd(r, s, c);
  if (items.empty()) return;
  p.save();
  p.setClipRect(r);
  const QFont font = s.OsdFont();
  const int ascent = QFontMetrics(font).ascent();
  for (const OsdItem& it : items) {
    switch (it.kind) {
      case OsdItem::kText:
        if (it.text.empty()) break;
        p.setFont(font);
        p.setPen(FromColorRef(it.colour));
        p.drawText(it.x, it.y + ascent, BytesToText(it.text));
        break;
      case OsdItem::kMark: {
        const QImage mark = s.MarkImage(it.maskId);
        if (mark.isNull()) break;
        const int srcX = it.srcX;
        const int width = it.width ? it.width : mark.width() - srcX;
        p.drawImage(QPoint(it.x, it.y), mark, QRect(srcX, 0, width, mark.height()));
        break;
      }
      case OsdItem::kWarning: {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(std::max(1, r.width() / 8));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(FromColorRef(it.colour));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, BytesToText(it.text));
        break;
      }
    }
  }
  p.restore();
}

void DrawVideoLossText(QPainter& p, const QRect& r, CScreenCore& s, int c) {
  const std::string text = VideoLossText(c, s.m_nCaptionStyle);
  if (text.empty()) return;
  p.save();
  p.setClipRect(r);
  const QFont font = s.OsdFont();
  p.setFont(font);
  p.setPen(QColor(0, 255, 0));
  p.drawText(r.left() + 7, r.top() + 3 + QFontMetrics(font).ascent(), BytesToText(text));
  p.restore();
}

}  // namespace vidarc
