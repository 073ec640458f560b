/*
 * Plans and paints a pane's overlay. The Plan functions turn display mode, style and state into
 * caption strings, an audio-mark state and a list of OsdItem records with pixel positions, and
 * need no painter. DrawPaneOsd paints such a list inside the pane, taking mark images from the
 * caller's lookup and, when one is given, laying out text through COsdTextCache.
 */
#include "media/display/osd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>

#include "media/picture.h"
#include "util/text.h"

namespace vidarc {

namespace {

// A COLORREF keeps red in the low byte and blue in the third.
QColor FromColorRef(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

std::vector<MarkDraw> SpeedMarkDraws(int speed) {
  std::vector<MarkDraw> v;
  // Speeds 0, 1 and -1 give one mark; 2 to 6 and -2 to -6 give as many forward or backward marks
  // as the speed's size, 7 pixels apart; 10 and 11 give a slow mark; any other speed gives none.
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
  // Channels are numbered from 1 in the text; a style other than 0 or 1 gives an empty string,
  // which DrawVideoLossText skips.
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

int ShownWidth(int w) {
  switch (w) {
    // Only these three widths change for the caption; any other is shown as it is.
    case 352: return 360;
    case 704: return 720;
    case 176: return 180;
    default: return w;
  }
}

PaneCaption PlanPaneCaption(int mode, int style, const std::string& name, int width, int height, int fps) {
  // One byte is kept for the terminator, so snprintf cuts the caption at kMaxCaption characters,
  // as substr does for style 1.
  char text[kMaxCaption + 1];
  PaneCaption c;
  if (style == 0) {
    std::snprintf(text, sizeof text, "%s %dx%d", name.c_str(), ShownWidth(width), height);
    c.line1 = text;
  } else if (style == 1) {
    c.line1 = name.substr(0, kMaxCaption);
  }
  // Any other mode leaves line2 empty; fps is padded to two digits, so 5 shows as 05.
  const char* modeText = mode == kDisplayLive         ? "LIVE  %02d"
                         : mode == kDisplayRemotePlay ? "R-PLAY  %02d"
                         : mode == kDisplayLocalPlay  ? "L-PLAY  %02d"
                                                      : nullptr;
  if (modeText) {
    std::snprintf(text, sizeof text, modeText, fps);
    c.line2 = text;
  }
  return c;
}

int PlanAudioMark(int mode, const AudioMarkFacts& f, int previous) {
  bool fromChannel = false;
  switch (mode) {
    case kDisplayLive:
      // With no source the previous state is kept; with an empty audio mask the mark is hidden
      // with -1.
      if (!f.source) return previous;
      if (f.audioMask == 0) return -1;
      fromChannel = true;
      break;
    case kDisplayRemotePlay:
      if (!f.source) return previous;
      // Playback shows audio only at play mode 3 and speed 1; local playback does not look at the
      // audio mask.
      if (f.audioMask == 0 || f.playMode != 3 || f.speed != 1) return -1;
      fromChannel = true;
      break;
    case kDisplayLocalPlay:
      if (!f.source) return previous;
      if (f.playMode != 3 || f.speed != 1) return -1;
      fromChannel = true;
      break;
    default:
      return -1;
  }
  if (fromChannel) {
    // Channel state 2 gives 0 and state 1 gives 1, which PlanPaneOsd draws as the selected and the
    // available mark; any other state keeps the previous value.
    if (f.channelState == 2) return 0;
    if (f.channelState == 1) return 1;
  }
  return previous;
}

std::vector<OsdItem> PlanPaneOsd(const PaneOsdInput& in) {
  std::vector<OsdItem> items;
  const QRect& r = in.rect;
  const int x = r.left(), y = r.top();
  const int bottomLine = y + r.height() - 18;
  if (in.style == 0 || in.style == 1) {
    items.push_back({OsdItem::kText, x + 7, y + 3, in.caption.line1, 0, in.colour1});
    if (in.style == 0)
      items.push_back({OsdItem::kText, x + 7, y + in.fontHeight + r.height() - 5, in.caption.line2, 0, in.colour2});
  }
  if (in.style == 0) {
    if (in.soundDevice && in.audioState >= 0 && in.audioMarkX != 0)
      items.push_back({OsdItem::kMark, x + in.audioMarkX, in.audioMarkTop ? y + 3 : bottomLine, {},
                       in.audioState == 0 ? kMarkAudioSelected : kMarkAudioAvailable, 0});
    if (in.mode == kDisplayLive) {
      if (in.connection && in.ptzState != 0 && in.ptzChannel)
        items.push_back({OsdItem::kMark, x + 100, bottomLine, {}, in.ptzState == 2 ? kMarkPtzYes : kMarkPtzNo, 0});
    } else if (in.mode == kDisplayRemotePlay || in.mode == kDisplayLocalPlay) {
      // Speed marks need a pane wider than 190 pixels and start 117 pixels in from its left edge.
      if (r.width() > 190)
        for (const MarkDraw& d : SpeedMarkDraws(in.speed))
          items.push_back({OsdItem::kMark, x + 117 + d.dx, bottomLine, {}, d.maskId, 0, d.srcX, d.width});
      if (in.mode == kDisplayLocalPlay && in.watermark != -1)
        items.push_back({OsdItem::kMark, x + in.modeLineWidth, bottomLine, {},
                         in.watermark == 0 ? kMarkWatermarkNone : kMarkWatermarkOk, 0});
    }
  }
  // Planned for any style, centred in the pane and drawn in red.
  if (in.mode == kDisplayLocalPlay && in.watermark == 2)
    items.push_back({OsdItem::kWarning, r.center().x(), r.center().y(), in.warningText, 0, 0x0000FF});
  return items;
}

struct COsdTextCache::Entry {
  std::string text;
  QFont font;
  QTextLayout layout;
  uint64_t used = 0;
};

COsdTextCache::COsdTextCache() = default;
COsdTextCache::~COsdTextCache() = default;

// Linear search by text and font. At kMaxTexts, the entry with the oldest use stamp is dropped, so
// the least recently drawn text goes first.
void COsdTextCache::Draw(QPainter& p, int x, int baseline, const std::string& text, const QFont& font) {
  Entry* found = nullptr;
  for (const auto& e : m_entries)
    if (e->text == text && e->font == font) {
      found = e.get();
      break;
    }
  if (!found) {
    if (m_entries.size() >= kMaxTexts) {
      auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const auto& a, const auto& b) { return a->used < b->used; });
      m_entries.erase(oldest);
    }
    auto e = std::make_unique<Entry>();
    e->text = text;
    e->font = font;
    // One line as drawText lays it out, its baseline at the layout's origin.
    e->layout.setText(BytesToText(text));
    e->layout.setFont(font);
    e->layout.setCacheEnabled(true);
    e->layout.beginLayout();
    QTextLine line = e->layout.createLine();
    e->layout.endLayout();
    if (line.isValid()) line.setPosition(QPointF(0, -line.ascent()));
    found = e.get();
    m_entries.push_back(std::move(e));
  }
  // Each draw stamps the entry with the next clock value, which the eviction above compares.
  found->used = ++m_clock;
  found->layout.draw(&p, QPointF(x, baseline));
}

void DrawPaneOsd(QPainter& p, const QRect& r, const std::vector<OsdItem>& items, const QFont& font,
                 const MarkLookup& markOf, COsdTextCache* texts) {
  if (items.empty()) return;
  p.save();
  // Clipped to the pane so text and marks cannot spill onto its neighbours; save and restore keep
  // the caller's painter state.
  p.setClipRect(r);
  const int ascent = QFontMetrics(font).ascent();
  for (const OsdItem& it : items) {
    switch (it.kind) {
      case OsdItem::kText:
        if (it.text.empty()) break;
        p.setFont(font);
        p.setPen(FromColorRef(it.colour));
        // An item's y is the text's top; adding the ascent gives the baseline that both drawing
        // paths take.
        if (texts) texts->Draw(p, it.x, it.y + ascent, it.text, font);
        else p.drawText(it.x, it.y + ascent, BytesToText(it.text));
        break;
      case OsdItem::kMark: {
        const QImage mark = markOf ? markOf(it.maskId) : QImage();
        if (mark.isNull()) break;
        const int srcX = it.srcX;
        // A width of 0 takes the mark from srcX to its right edge.
        const int width = it.width ? it.width : mark.width() - srcX;
        p.drawImage(QPoint(it.x, it.y), mark, QRect(srcX, 0, width, mark.height()));
        break;
      }
      case OsdItem::kWarning: {
        QFont f(QStringLiteral("Liberation Sans"));
        // The font scales with the pane: a pane 320 pixels wide gives 40-pixel text, never below
        // 1.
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

void DrawVideoLossText(QPainter& p, const QRect& r, const std::string& text, const QFont& font) {
  if (text.empty()) return;
  p.save();
  p.setClipRect(r);
  p.setFont(font);
  p.setPen(QColor(0, 255, 0));
  // Fixed green, at the same inset as the caption's first line.
  p.drawText(r.left() + 7, r.top() + 3 + QFontMetrics(font).ascent(), BytesToText(text));
  p.restore();
}

}  // namespace vidarc
