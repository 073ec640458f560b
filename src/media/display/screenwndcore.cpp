#include "media/display/screenwndcore.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/display/osd.h"
#include "media/display/pixel.h"
#include "util/text.h"

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

// The font families the program names, as installed here.
QString MapFace(const char* face) {
  QString f = QString::fromLatin1(face ? face : "");
  if (f.compare("Arial", Qt::CaseInsensitive) == 0 || f.compare("Arial Bold", Qt::CaseInsensitive) == 0)
    return QStringLiteral("Liberation Sans");
  if (f.compare("Tahoma", Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
  return f;
}

}  // namespace

CScreenCore::CScreenCore() {
  for (int i = 0; i < kMaxChannels; ++i) {
    m_nPaneOrder[i] = i;
    m_bHidden[i] = false;
    m_nWidth[i] = 360;
    m_nHeight[i] = 240;
    m_nFps[i] = 0;
    m_nFrameCount[i] = 0;
    m_nOsdTime[i] = 0;
    m_nAudioState[i] = -1;
    m_nWatermarkState[i] = -1;
    m_crCaption1[i] = 0xFFFF00;
    m_crCaption2[i] = 0xFFFF00;
  }
  LayoutPagesForCount(16, m_nPages);
  PlacePanes(m_rcWindow, m_nBorder);
  m_fontOsd.setFamily(MapFace("Arial"));
  m_fontOsd.setPixelSize(17);
  m_fontOsd.setWeight(QFont::Bold);
  m_faceOsd = "Arial";
}

CScreenCore::~CScreenCore() = default;

void CScreenCore::SetOwner(IScreenOwner* owner) {
  m_pOwner = owner ? owner : &m_defaultOwner;
  std::lock_guard<std::mutex> g(m_csOsd);
  m_marks.clear();
}

void CScreenCore::InvalidateWindow(bool erase) {
  if (erase) m_wMissingMask = 0;
  Invalidate(erase);
}

// ---------------------------------------------------------------- panes

void CScreenCore::GetLayout(int* code, WORD* pageMask) const {
  if (code) *code = m_nLayout;
  if (pageMask) *pageMask = m_wPageMask;
}

int CScreenCore::GetPaneChannel(int position) const {
  return (position >= 0 && position < kMaxChannels) ? m_nPaneOrder[position].load() : -1;
}

int CScreenCore::FindPanePosition(int channel) const {
  for (int p = 0; p < kMaxChannels; ++p)
    if (m_nPaneOrder[p] == channel) return p;
  return -1;
}

void CScreenCore::SetPaneOrder(const int order[16]) {
  // A saved order that is not a permutation would hide channels for good;
  // such an order is refused.
  uint32_t seen = 0;
  for (int i = 0; i < kMaxChannels; ++i) {
    if (order[i] < 0 || order[i] >= kMaxChannels) return;
    seen |= 1u << order[i];
  }
  if (seen != 0xFFFF) return;
  for (int i = 0; i < kMaxChannels; ++i) m_nPaneOrder[i] = order[i];
}

void CScreenCore::ResetPaneOrder() {
  for (auto& m : m_csChannel) m.lock();
  for (int i = 0; i < kMaxChannels; ++i) m_nPaneOrder[i] = i;
  for (auto& m : m_csChannel) m.unlock();
  InvalidateWindow(true);
}

bool CScreenCore::SetAvailableMask(WORD mask, bool resetOrder) {
  const WORD old = m_wAvailableMask.exchange(mask);
  m_wSignalMask = mask;
  if (resetOrder && mask == 0)
    for (int i = 0; i < kMaxChannels; ++i) m_nPaneOrder[i] = i;
  return old != mask;
}

void CScreenCore::MarkFrameShown(int channel) {
  if (!ValidChannel(channel)) return;
  const WORD bit = WORD(1u << channel);
  m_wAvailableMask |= bit;
  m_wSignalMask |= bit;
  m_wFrameMask |= bit;
}

WORD CScreenCore::GetShownMask() const {
  const WORD page = m_wPageMask;
  WORD shown = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    const int p = FindPanePosition(c);
    if (p >= 0 && (page & (1u << p))) shown |= WORD(1u << c);
  }
  return shown;
}

bool CScreenCore::IsChannelShown(int channel, WORD mask) const {
  if (!ValidChannel(channel) || !(mask & (1u << channel))) return false;
  const int p = FindPanePosition(channel);
  return p >= 0 && (m_wPageMask & (1u << p));
}

bool CScreenCore::IsChannelHidden(int channel) const { return ValidChannel(channel) && m_bHidden[channel]; }

void CScreenCore::SetChannelHidden(int channel, bool hidden) {
  if (ValidChannel(channel)) m_bHidden[channel] = hidden;
}

void CScreenCore::GetPaneSize(int channel, int size[2]) const {
  size[0] = size[1] = 0;
  const int p = FindPanePosition(channel);
  if (p < 0) return;
  const PaneRect r = PositionRect(p);
  size[0] = r.Width();
  size[1] = r.Height();
}

PaneRect CScreenCore::PositionRect(int position) const {
  if (position < 0 || position >= kMaxChannels) return {};
  const int code = m_nLayout;
  if (code < 0 || code >= kLayoutCount) return {};
  std::lock_guard<std::mutex> g(m_csRects);
  return m_rcPane[code][position];
}

PaneRect CScreenCore::WindowRect() const {
  std::lock_guard<std::mutex> g(m_csRects);
  return m_rcWindow;
}

void CScreenCore::PlacePanes(const PaneRect& window, int border) {
  std::lock_guard<std::mutex> g(m_csRects);
  m_rcWindow = window;
  m_nBorder = border;
  const int w = window.Width(), h = window.Height();
  const int page = m_nPage;
  for (int code = 0; code < kLayoutCount; ++code)
    for (int pos = 0; pos < kMaxChannels; ++pos)
      m_rcPane[code][pos] = LayoutPaneRect(code, LayoutPaneIndexOf(code, pos, page), w, h, border);
}

void CScreenCore::SetCode6Rects() {
  std::lock_guard<std::mutex> g(m_csRects);
  const int w = m_rcWindow.Width(), h = m_rcWindow.Height();
  const int page = m_nPage;
  for (int pos = 0; pos < kMaxChannels; ++pos)
    m_rcPane[6][pos] = LayoutPaneRect(6, LayoutPaneIndexOf(6, pos, page), w, h, m_nBorder);
}

void CScreenCore::UpdatePageMask() {
  const int code = m_nLayout;
  m_wPageMask = LayoutPageMask(code, m_nPage, m_nChannelCount);
  if (code == 6) SetCode6Rects();
  // The PTZ camera follows the page: the first shown channel that the
  // recorder still sends.
  if (m_pOwner->HasConnection() && m_pOwner->IsPtzPanelLive()) {
    const WORD page = m_wPageMask;
    const WORD drop = m_pOwner->LiveDropMask();
    for (int p = 0; p < kMaxChannels; ++p) {
      if (!(page & (1u << p))) continue;
      const int c = m_nPaneOrder[p];
      if (drop & (1u << c)) continue;
      m_pOwner->SetPtzChannel(c);
      break;
    }
  }
  InvalidateWindow(true);
}

bool CScreenCore::PageHasAvailable() const {
  const WORD avail = m_wAvailableMask;
  WORD positions = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!(avail & (1u << c))) continue;
    const int p = FindPanePosition(c);
    if (p >= 0) positions |= WORD(1u << p);
  }
  return (positions & m_wPageMask) != 0;
}

void CScreenCore::StepPage(int code) {
  const int pages = m_nPages[code];
  int page = m_nPage + 1;
  if (page >= pages) page = 0;
  m_nPage = page;
}

bool CScreenCore::SetLayout(int code) {
  if (code < 0 || code >= kLayoutCount) return false;
  if (code != m_nLayout) {
    m_nLayout = code;
    m_nPage = 0;
  } else if (!m_bHoldPage) {
    StepPage(code);
  }
  UpdatePageMask();
  if (m_wAvailableMask == 0) return false;
  for (int tries = 0; tries < 17; ++tries) {
    if (PageHasAvailable()) return true;
    StepPage(code);
    UpdatePageMask();
  }
  if (PageHasAvailable()) return true;
  m_nPage = 0;
  UpdatePageMask();
  return true;
}

bool CScreenCore::SetLayoutPage(int code, int page) {
  if (code < 0 || code >= kLayoutCount) return false;
  m_nPage = std::max(0, page);
  m_nLayout = code;
  UpdatePageMask();
  if (m_wAvailableMask == 0) return false;
  for (int tries = 0; tries < 17; ++tries) {
    if (PageHasAvailable()) return true;
    StepPage(code);
    UpdatePageMask();
  }
  if (PageHasAvailable()) return true;
  m_nPage = 0;
  UpdatePageMask();
  return true;
}

bool CScreenCore::ShowSingleChannel(int channel) {
  if (!ValidChannel(channel) || !(m_wAvailableMask & (1u << channel))) return false;
  const int p = FindPanePosition(channel);
  if (p < 0) return false;
  m_nLayout = 0;
  m_nPage = p;
  m_wPageMask = WORD(1u << p);
  if (m_pOwner->HasConnection() && m_pOwner->IsPtzPanelLive() && m_pOwner->PtzChannel() != channel)
    m_pOwner->SetPtzChannel(channel);
  if (!(m_pOwner->HasLocalPlayer() && m_pOwner->IsLocalPlayerPaused())) m_wSignalMask = 0;
  InvalidateWindow(true);
  m_pOwner->ShowSingleChannelButtons(channel);
  m_bHoldPage = true;
  return true;
}

// ---------------------------------------------------------------- frame buffers

bool CScreenCore::FitsFrameBuffer(int w, int h, bool rgb) {
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  const size_t need = rgb ? size_t(w) * size_t(h) * 3 : size_t(w) * size_t(h) * 3 / 2;
  return need <= kFrameBufferSize;
}

void CScreenCore::CreateFrameBuffers(int count) {
  StartFrameRateTimer();
  const int n = std::clamp(count, 0, kMaxChannels);
  for (int c = 0; c < n; ++c) {
    std::lock_guard<std::mutex> g(m_csChannel[c]);
    if (!m_pFrameBuffer[c]) m_pFrameBuffer[c].reset(new uint8_t[kFrameBufferSize]);
    std::memset(m_pFrameBuffer[c].get(), 0, kFrameBufferSize);
    m_picture[c] = ChannelPicture{};
  }
  m_bGpuOk = ProbeGpu();
  m_bYuvMode = m_bGpuOk;
  m_nUploadMode = m_bGpuOk ? 512 : 256;
  m_nChannelCount = count;
  LayoutPagesForCount(count, m_nPages);
  DrawModeChanged();
}

bool CScreenCore::SetDrawMode(bool yuv) {
  const bool before = m_bYuvMode;
  bool ok = true;
  if (m_bGpuOk) {
    m_bYuvMode = yuv;
    m_nUploadMode = yuv ? 512 : 256;
  } else {
    m_bYuvMode = false;
    m_nUploadMode = 256;
    ok = false;
  }
  if (before != m_bYuvMode) {
    DrawModeChanged();
    // The decoders write the form of the mode they started in.
    m_pOwner->RestartDecoding();
    InvalidateWindow(true);
  }
  return ok;
}

uint8_t* CScreenCore::GetFrameBuffer(int channel) {
  return ValidChannel(channel) ? m_pFrameBuffer[channel].get() : nullptr;
}

void CScreenCore::ClearFrameBuffer(int channel) {
  if (ValidChannel(channel) && m_pFrameBuffer[channel]) std::memset(m_pFrameBuffer[channel].get(), 0, kFrameBufferSize);
}

bool CScreenCore::EnsureChannelSurface(int channel, int w, int h) {
  if (!ValidChannel(channel) || !FitsFrameBuffer(w, h, false) || (w & 1) || (h & 1)) return false;
  ChannelPicture& pic = m_picture[channel];
  if (!pic.yuv || pic.width != w || pic.height != h) {
    pic.yuv = true;
    pic.width = w;
    pic.height = h;
    pic.planes.assign(size_t(w) * h * 3 / 2, 0);
    pic.rgb = QImage();
    pic.valid = false;
  }
  return true;
}

void CScreenCore::DrawChannel(int channel) {
  if (!ValidChannel(channel) || !m_pFrameBuffer[channel]) return;
  // The picture is kept even for a pane that is not shown, so that a page
  // change shows the channel's last picture (a paused player sends no more);
  // only a shown pane of a channel with video is repainted.
  const int p = FindPanePosition(channel);
  const bool shown = p >= 0 && (m_wPageMask & (1u << p)) && (m_wAvailableMask & (1u << channel));
  const int w = m_nWidth[channel], h = m_nHeight[channel];
  const uint8_t* fb = m_pFrameBuffer[channel].get();
  ChannelPicture& pic = m_picture[channel];
  if (m_bYuvMode) {
    if (m_nUploadMode != 512) return;
    if (!EnsureChannelSurface(channel, w, h)) return;
    const size_t ySize = size_t(w) * h, cSize = ySize / 4;
    const uint8_t* first = fb + ySize;
    const uint8_t* second = fb + ySize + cSize;
    const bool vFirst = m_nDecoderKind == kDecoderMpeg4;
    uint8_t* dst = pic.planes.data();
    std::memcpy(dst, fb, ySize);
    std::memcpy(dst + ySize, vFirst ? second : first, cSize);           // U
    std::memcpy(dst + ySize + cSize, vFirst ? first : second, cSize);   // V
  } else {
    if (!FitsFrameBuffer(w, h, true)) return;
    if (pic.yuv || pic.rgb.width() != w || pic.rgb.height() != h) {
      pic = ChannelPicture{};
      pic.rgb = QImage(w, h, QImage::Format_RGB32);
      if (pic.rgb.isNull()) return;
    }
    pic.width = w;
    pic.height = h;
    // The frame buffer holds the picture bottom-up, 3 bytes a pixel.
    const size_t line = size_t(w) * 3;
    for (int row = 0; row < h; ++row) {
      const uint8_t* src = fb + size_t(h - 1 - row) * line;
      Bgr24ToRgb32(src, reinterpret_cast<uint32_t*>(pic.rgb.scanLine(row)), w);
    }
  }
  pic.valid = true;
  ++pic.serial;
  if (!shown) return;
  m_wMissingMask &= WORD(~(1u << channel));
  if (m_pPaneObserver) m_pPaneObserver(m_pPaneObserverContext, channel, kPaneHandedOver, pic.serial);
  MarkChannelChanged(channel);
}

void CScreenCore::MarkChannelChanged(int channel) {
  const WORD old = m_wChangedMask.fetch_or(WORD(1u << channel));
  if (old == 0) RequestRepaint();
}

void CScreenCore::PaintMissingPanes(WORD mask) {
  const WORD page = m_wPageMask;
  WORD missing = 0;
  for (int p = 0; p < kMaxChannels; ++p) {
    if (!(page & (1u << p))) continue;
    const int c = m_nPaneOrder[p];
    if (!(mask & (1u << c))) missing |= WORD(1u << c);
  }
  if (!missing) return;
  m_wMissingMask |= missing;
  for (int c = 0; c < kMaxChannels; ++c)
    if (missing & (1u << c)) MarkChannelChanged(c);
}

bool CScreenCore::ConvertToRgb(int channel, int w, int h) {
  if (!ValidChannel(channel) || !m_pFrameBuffer[channel] || !FitsFrameBuffer(w, h, true)) return false;
  uint8_t* fb = m_pFrameBuffer[channel].get();
  const size_t line = size_t(w) * 3;
  thread_local std::vector<uint8_t> tmp;
  if (tmp.size() < line * h) tmp.assign(line * h, 0);
  const size_t ySize = size_t(w) * h;
  YuvToRgb24(tmp.data(), w, fb, fb + ySize * 5 / 4, fb + ySize, w, w / 2, w, h);
  for (int row = 0; row < h; ++row) std::memcpy(fb + size_t(row) * line, tmp.data() + size_t(h - 1 - row) * line, line);
  return true;
}

bool CScreenCore::FlipRgb(int channel, int w, int h) {
  if (!ValidChannel(channel) || !m_pFrameBuffer[channel] || !FitsFrameBuffer(w, h, true)) return false;
  uint8_t* fb = m_pFrameBuffer[channel].get();
  const size_t line = size_t(w) * 3;
  thread_local std::vector<uint8_t> row;
  row.resize(line);
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), fb + top * line, line);
    std::memcpy(fb + top * line, fb + bottom * line, line);
    std::memcpy(fb + bottom * line, row.data(), line);
  }
  return true;
}

bool CScreenCore::DoubleLines(int channel, int w, int h, bool rgb) {
  if (!ValidChannel(channel) || !m_pFrameBuffer[channel] || !FitsFrameBuffer(w, h, rgb)) return false;
  uint8_t* fb = m_pFrameBuffer[channel].get();
  auto doublePlane = [](uint8_t* plane, size_t line, int rows) {
    for (int r = 0; r + 1 < rows; r += 2) std::memcpy(plane + (r + 1) * line, plane + r * line, line);
  };
  if (rgb) {
    doublePlane(fb, size_t(w) * 3, h);
  } else {
    const size_t ySize = size_t(w) * h;
    doublePlane(fb, size_t(w), h);
    doublePlane(fb + ySize, size_t(w / 2), h / 2);
    doublePlane(fb + ySize + ySize / 4, size_t(w / 2), h / 2);
  }
  return true;
}

// ---------------------------------------------------------------- on-screen display

void CScreenCore::SetOsdFont(int points, int weight, const char* face) {
  const int lfHeight = -int(points * 1.33 + 0.5);
  QFont f;
  f.setFamily(MapFace(face));
  f.setPixelSize(std::max(1, -lfHeight));
  f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
  std::lock_guard<std::mutex> g(m_csOsd);
  m_fontOsd = f;
  m_faceOsd = face ? face : "";
  m_nOsdFontHeight = lfHeight;
}

void CScreenCore::GetOsdFont(int* points, int* weight, char* face) const {
  std::lock_guard<std::mutex> g(m_csOsd);
  if (points) *points = int((m_nOsdFontHeight + 0.5) * -0.7518796992481203);
  if (weight) *weight = m_fontOsd.weight();
  if (face) CopyToField(face, 32, m_faceOsd);
}

QImage CScreenCore::MarkImage(int maskId) const {
  {
    std::lock_guard<std::mutex> g(m_csOsd);
    auto it = m_marks.find(maskId);
    if (it != m_marks.end()) return it->second;
  }
  const QImage mark = CombineMark(m_pOwner->ResourceBitmap(maskId), m_pOwner->ResourceBitmap(maskId + 1));
  std::lock_guard<std::mutex> g(m_csOsd);
  m_marks[maskId] = mark;
  return mark;
}

QFont CScreenCore::OsdFont() const {
  std::lock_guard<std::mutex> g(m_csOsd);
  return m_fontOsd;
}

void CScreenCore::StoreCaption(int channel, const char* line1, const char* line2, int len1, int len2,
                               COLORREF colour1, COLORREF colour2) {
  if (!ValidChannel(channel)) return;
  len1 = std::clamp(len1, 0, kCaptionSize - 1);
  len2 = std::clamp(len2, 0, kCaptionSize - 1);
  std::lock_guard<std::mutex> g(m_csOsd);
  m_szCaption1[channel].assign(line1 ? line1 : "", line1 ? size_t(len1) : 0);
  m_szCaption2[channel].assign(line2 ? line2 : "", line2 ? size_t(len2) : 0);
  m_crCaption1[channel] = colour1;
  m_crCaption2[channel] = colour2;
}

void CScreenCore::GetCaption(int channel, std::string* line1, std::string* line2, COLORREF* c1, COLORREF* c2) const {
  if (!ValidChannel(channel)) return;
  std::lock_guard<std::mutex> g(m_csOsd);
  if (line1) *line1 = m_szCaption1[channel];
  if (line2) *line2 = m_szCaption2[channel];
  if (c1) *c1 = m_crCaption1[channel];
  if (c2) *c2 = m_crCaption2[channel];
}

void CScreenCore::SetModeLineWidth(int /*channel*/, int width) { m_nModeLineWidth = width; }

void CScreenCore::SetAudioMark(int channel, int state, int x, bool top) {
  if (!ValidChannel(channel)) return;
  m_nAudioState[channel] = state;
  m_nAudioMarkX = x;
  m_bAudioMarkTop = top;
}

int CScreenCore::GetFps(int channel) const { return ValidChannel(channel) ? m_nFps[channel].load() : 0; }

void CScreenCore::CountFrame(int channel) {
  if (ValidChannel(channel)) ++m_nFrameCount[channel];
}

void CScreenCore::OnFrameRateTimer() {
  for (int c = 0; c < kMaxChannels; ++c) m_nFps[c] = (m_nFrameCount[c].exchange(0) + 1) / 2;
}

void CScreenCore::DrawChannelName(int channel, int paneWidth, char* name) {
  if (!name || !ValidChannel(channel)) return;
  std::string text = FieldToBytes(name, kCaptionSize);
  if (!m_pOwner->CameraName(channel).empty()) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "CH%d ", channel + 1);
    text = prefix + text;
  }
  // Room for "..." and the terminating zero.
  if (text.size() > size_t(kCaptionSize - 4)) text.resize(kCaptionSize - 4);
  const QFont font = OsdFont();
  const QFontMetrics fm(font);
  bool cut = false;
  while (!text.empty() && fm.horizontalAdvance(BytesToText(text)) > paneWidth - 95) {
    text.pop_back();
    cut = true;
  }
  if (cut) text += "...";
  CopyToField(name, kCaptionSize, text);
}

}  // namespace vidarc
