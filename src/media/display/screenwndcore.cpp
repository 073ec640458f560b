#include "media/display/screenwndcore.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/decode/pixel.h"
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

CScreenCore::CScreenCore(IScreenOwner& owner) : m_owner(owner) {
  for (int i = 0; i < kMaxChannels; ++i) {
    m_nPaneOrder[i] = i;
    m_nFps[i] = 0;
    m_nFrameCount[i] = 0;
    m_nOsdTime[i] = 0;
    m_nAudioState[i] = -1;
    m_nWatermarkState[i] = -1;
  }
  LayoutPagesForCount(16, m_nPages);
  PlacePanes(m_rcWindow, m_nBorder);
  m_fontOsd.setFamily(MapFace("Arial"));
  m_fontOsd.setPixelSize(17);
  m_fontOsd.setWeight(QFont::Bold);
  m_faceOsd = "Arial";
}

CScreenCore::~CScreenCore() = default;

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

void CScreenCore::SwapPanes(int a, int b) {
  if (!ValidChannel(a) || !ValidChannel(b) || a == b) return;
  // Decoding threads read the order only to mark a pane for repainting; the
  // caller repaints both panes after the swap.
  const int ca = m_nPaneOrder[a].load();
  m_nPaneOrder[a] = m_nPaneOrder[b].load();
  m_nPaneOrder[b] = ca;
}

void CScreenCore::ResetPaneOrder() {
  for (int i = 0; i < kMaxChannels; ++i) m_nPaneOrder[i] = i;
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

bool CScreenCore::IsChannelHidden(int channel) const {
  return ValidChannel(channel) && ((Session().HiddenMask() >> channel) & 1);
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
  if (Session().IsConnected() && m_owner.IsPtzPanelLive()) {
    const WORD page = m_wPageMask;
    const WORD drop = Session().LiveDropMask();
    for (int p = 0; p < kMaxChannels; ++p) {
      if (!(page & (1u << p))) continue;
      const int c = m_nPaneOrder[p];
      if (drop & (1u << c)) continue;
      m_owner.SetPtzChannel(c);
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
  if (Session().IsConnected() && m_owner.IsPtzPanelLive() && m_owner.PtzChannel() != channel)
    m_owner.SetPtzChannel(channel);
  if (!(m_owner.HasLocalPlayer() && m_owner.IsLocalPlayerPaused())) m_wSignalMask = 0;
  InvalidateWindow(true);
  m_owner.ShowSingleChannelButtons(channel);
  m_bHoldPage = true;
  return true;
}

// ---------------------------------------------------------------- pictures

void CScreenCore::CreateFrameBuffers(int count) {
  StartFrameRateTimer();
  m_bGpuOk = ProbeGpu();
  m_bYuvMode = m_bGpuOk;
  m_nChannelCount = count;
  LayoutPagesForCount(count, m_nPages);
  DrawModeChanged();
}

bool CScreenCore::SetDrawMode(bool yuv) {
  const bool before = m_bYuvMode;
  const bool ok = m_bGpuOk || !yuv;
  m_bYuvMode = m_bGpuOk && yuv;
  if (before != m_bYuvMode) {
    DrawModeChanged();
    // The decoders write the form of the mode they started in.
    m_owner.RestartDecoding();
    InvalidateWindow(true);
  }
  return ok;
}

void CScreenCore::Publish(VideoPicture& picture) {
  const int c = picture.channel;
  if (!ValidChannel(c) || !picture.IsValid()) return;
  const uint32_t time = picture.frameTime;
  const uint64_t serial = m_mailbox.Post(picture);
  m_nOsdTime[c] = time;
  m_nPictureTime = time;
  ++m_nFrameCount[c];
  MarkFrameShown(c);
  // The picture waits in its slot even for a pane that is not shown, so
  // that a page change shows the channel's last picture (a paused player
  // sends no more); only a shown pane of a channel with video is repainted.
  const int p = FindPanePosition(c);
  const bool shown = p >= 0 && (m_wPageMask & (1u << p)) && (m_wAvailableMask & (1u << c));
  if (!shown) return;
  m_wMissingMask &= WORD(~(1u << c));
  if (m_pPaneObserver) m_pPaneObserver(m_pPaneObserverContext, c, kPaneHandedOver, serial, time);
  MarkChannelChanged(c);
}

const VideoPicture& CScreenCore::Picture(int channel) {
  static const VideoPicture kNone;
  if (!ValidChannel(channel)) return kNone;
  m_mailbox.Take(channel, m_shown[channel]);
  return m_shown[channel];
}

const QImage& CScreenCore::RgbImage(int channel) {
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
    thread_local std::vector<uint8_t> pair;
    pair.assign(size_t(w) * 3 * 2, 0);
    for (int row = 0; row + 1 < h; row += 2) {
      YuvToRgb24(pair.data(), w, pic.PlaneY() + size_t(row) * w, pic.PlaneU() + size_t(row / 2) * (w / 2),
                 pic.PlaneV() + size_t(row / 2) * (w / 2), w, w / 2, w, 2);
      Bgr24ToRgb32(pair.data(), reinterpret_cast<uint32_t*>(img.scanLine(row)), w);
      Bgr24ToRgb32(pair.data() + size_t(w) * 3, reinterpret_cast<uint32_t*>(img.scanLine(row + 1)), w);
    }
  } else {
    for (int row = 0; row < h; ++row) Bgr24ToRgb32(pic.RgbLine(row), reinterpret_cast<uint32_t*>(img.scanLine(row)), w);
  }
  m_rgbSerial[channel] = pic.serial;
  return img;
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
  const QImage mark = CombineMark(m_owner.ResourceBitmap(maskId), m_owner.ResourceBitmap(maskId + 1));
  std::lock_guard<std::mutex> g(m_csOsd);
  m_marks[maskId] = mark;
  return mark;
}

QFont CScreenCore::OsdFont() const {
  std::lock_guard<std::mutex> g(m_csOsd);
  return m_fontOsd;
}

int CScreenCore::GetFps(int channel) const { return ValidChannel(channel) ? m_nFps[channel].load() : 0; }

void CScreenCore::OnFrameRateTimer() {
  for (int c = 0; c < kMaxChannels; ++c) m_nFps[c] = (m_nFrameCount[c].exchange(0) + 1) / 2;
}

void CScreenCore::DrawChannelName(int channel, int paneWidth, char* name) {
  if (!name || !ValidChannel(channel)) return;
  std::string text = FieldToBytes(name, kCaptionSize);
  if (!m_owner.CameraName(channel).empty()) {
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

const std::string& CScreenCore::PreparedName(int c, const std::string& source, int paneWidth) {
  if (source != m_nameSource[c] || paneWidth != m_nameWidth[c] || m_namePrepared[c].empty()) {
    m_nameSource[c] = source;
    m_nameWidth[c] = paneWidth;
    char buffer[kCaptionSize] = {};
    std::memcpy(buffer, source.data(), std::min(source.size(), size_t(kCaptionSize - 1)));
    DrawChannelName(c, paneWidth, buffer);
    buffer[kCaptionSize - 1] = 0;
    m_namePrepared[c] = buffer;
  }
  return m_namePrepared[c];
}

int CScreenCore::AudioChannelState(int mode, int channel) const {
  const IRecorderSession& s = Session();
  if ((mode != kDisplayLive && mode != kDisplayRemotePlay) || !s.IsConnected()) return -1;
  if (!((s.AudioMask() >> (channel & 15)) & 1)) return 0;
  return channel == s.AudioChannel() ? 2 : 1;
}

PaneOsdInput CScreenCore::OsdInput(int c, const QRect& r) {
  PaneOsdInput in;
  in.rect = r;
  if (!ValidChannel(c)) return in;
  const IRecorderSession& session = Session();
  const VideoPicture& pic = Picture(c);
  in.mode = m_nDisplayMode;
  in.style = m_nCaptionStyle;
  in.fontHeight = m_nOsdFontHeight;
  int points = 0;
  GetOsdFont(&points, nullptr, nullptr);
  const int charWidth = int(0.85 * points);

  // The operator's own name wins; else the recorder's during live video and
  // the name the frames carry during playback.
  std::string source = m_owner.CameraName(c);
  if (source.empty())
    source = in.mode == kDisplayLive ? session.CameraName(c) : FieldToBytes(pic.name, sizeof pic.name);
  in.caption = PlanPaneCaption(in.mode, in.style, PreparedName(c, source, r.width()), pic.width, pic.height,
                               GetFps(c));
  const int modeLine = int(in.caption.line2.size()) * charWidth;
  in.modeLineWidth = modeLine + 80;

  AudioMarkFacts audio;
  if (in.mode == kDisplayLive || in.mode == kDisplayRemotePlay) {
    audio.source = session.IsConnected();
    audio.audioMask = session.AudioMask();
    audio.playMode = session.PlayMode();
    audio.speed = session.PlaySpeed();
    audio.channelState = AudioChannelState(in.mode, c);
  } else if (in.mode == kDisplayLocalPlay) {
    m_owner.GetLocalAudioFacts(c, &audio);
  }
  m_nAudioState[c] = PlanAudioMark(in.mode, audio, m_nAudioState[c]);
  in.soundDevice = m_owner.HasSoundDevice();
  in.audioState = m_nAudioState[c];
  in.audioMarkX = modeLine + 45;
  in.audioMarkTop = false;

  in.connection = session.IsConnected();
  in.ptzState = m_owner.PtzState();
  in.ptzChannel = m_owner.PtzChannel() == c;
  // The speed mark keeps the last speed while its source says nothing.
  int speed = m_nSpeed;
  if (in.mode == kDisplayRemotePlay) {
    if (session.IsConnected()) speed = session.PlaySpeed();
  } else if (in.mode == kDisplayLocalPlay) {
    m_owner.GetLocalPlayerSpeed(&speed);
  }
  m_nSpeed = speed;
  in.speed = speed;
  in.watermark = m_nWatermarkState[c];
  if (in.mode == kDisplayLocalPlay && in.watermark == 2)
    in.warningText = TextToBytes(m_owner.ResourceText(kTextWatermarkWarning));
  return in;
}

void CScreenCore::GetCaption(int channel, std::string* line1, std::string* line2, COLORREF* c1, COLORREF* c2) {
  if (!ValidChannel(channel)) return;
  const PaneRect pr = PositionRect(FindPanePosition(channel));
  const PaneOsdInput in = OsdInput(channel, QRect(pr.left, pr.top, pr.Width(), pr.Height()));
  if (line1) *line1 = in.caption.line1;
  if (line2) *line2 = in.caption.line2;
  if (c1) *c1 = in.colour1;
  if (c2) *c2 = in.colour2;
}

}  // namespace vidarc
