/*
 * Keeps the on-screen display's per-channel state: frame rates, audio and watermark marks,
 * prepared caption names, and the speed last shown. Its shared font, face and mark cache are
 * guarded by one mutex. For each painted pane, OsdInput gathers the session, pictures, player and
 * PTZ facts into a PaneOsdInput. That input is built from the font, the caption style and the
 * fitted channel name. A frame-rate timer turns the frame counts into the frame rates that the
 * captions show.
 */
#include "media/display/screenosd.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/display/panelayout.h"
#include "media/display/screenpictures.h"
#include "util/text.h"

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

// The font families the program names, as installed here.
QString MapFace(const char* face) {
  // A null face is treated as empty; names that are not mapped pass through unchanged.
  QString f = QString::fromLatin1(face ? face : "");
  if (f.compare("Arial", Qt::CaseInsensitive) == 0 || f.compare("Arial Bold", Qt::CaseInsensitive) == 0)
    return QStringLiteral("Liberation Sans");
  if (f.compare("Tahoma", Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
  return f;
}

}  // namespace

CScreenOsd::CScreenOsd(const Parts& parts) : m_parts(parts) {
  for (int i = 0; i < kMaxChannels; ++i) {
    m_nFps[i] = 0;
    m_nFrameCount[i] = 0;
    m_nOsdTime[i] = 0;
    // Audio and watermark states start at -1, the value AudioChannelState also gives when there is
    // no audio source.
    m_nAudioState[i] = -1;
    m_nWatermarkState[i] = -1;
  }
  m_fontOsd.setFamily(MapFace("Arial"));
  m_fontOsd.setPixelSize(17);
  m_fontOsd.setWeight(QFont::Bold);
  m_faceOsd = "Arial";
}

void CScreenOsd::SetCaptionStyle(int style) {
  m_nCaptionStyle = style;
  // The style changes every pane's caption, so the whole window is repainted.
  m_parts.repaint.RepaintAll();
}

void CScreenOsd::SetOsdFont(int points, int weight, const char* face) {
  // Points become a negative pixel height, rounded: 12 points gives -(15.96+0.5), truncated to
  // -16, so the font is 16 pixels.
  const int lfHeight = -int(points * 1.33 + 0.5);
  QFont f;
  f.setFamily(MapFace(face));
  f.setPixelSize(std::max(1, -lfHeight));
  f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
  // The font is built before the lock is taken, so the lock only covers the swap.
  std::lock_guard<std::mutex> g(m_csOsd);
  m_fontOsd = f;
  m_faceOsd = face ? face : "";
  m_nOsdFontHeight = lfHeight;
}

void CScreenOsd::GetOsdFont(int* points, int* weight, char* face) const {
  std::lock_guard<std::mutex> g(m_csOsd);
  // This reverses the 1.33 factor, truncating toward zero: a stored height of -16 gives 11 points.
  if (points) *points = int((m_nOsdFontHeight + 0.5) * -0.7518796992481203);
  if (weight) *weight = m_fontOsd.weight();
  if (face) CopyToField(face, 32, m_faceOsd);
}

QImage CScreenOsd::MarkImage(int maskId) const {
  {
    std::lock_guard<std::mutex> g(m_csOsd);
    auto it = m_marks.find(maskId);
    if (it != m_marks.end()) return it->second;
  }
  const IScreenResources& resources = m_parts.resources;
  const QImage mark = CombineMark(resources.ResourceBitmap(maskId), resources.ResourceBitmap(maskId + 1));
  std::lock_guard<std::mutex> g(m_csOsd);
  m_marks[maskId] = mark;
  return mark;
}

QFont CScreenOsd::OsdFont() const {
  std::lock_guard<std::mutex> g(m_csOsd);
  return m_fontOsd;
}

int CScreenOsd::GetFps(int channel) const { return ValidChannel(channel) ? m_nFps[channel].load() : 0; }

void CScreenOsd::OnFrameRateTimer() {
  // Each count is taken and zeroed in one exchange, so frames counted meanwhile go to the next
  // tick; the result is halved and rounded up, so 7 frames gives 4.
  for (int c = 0; c < kMaxChannels; ++c) m_nFps[c] = (m_nFrameCount[c].exchange(0) + 1) / 2;
}

void CScreenOsd::DrawChannelName(int channel, int paneWidth, char* name) {
  if (!name || !ValidChannel(channel)) return;
  std::string text = FieldToBytes(name, kCaptionSize);
  // The "CH<n> " prefix, one-based, is added only when the operator has named the camera: channel
  // 0 gives "CH1 ".
  if (!m_parts.resources.CameraName(channel).empty()) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "CH%d ", channel + 1);
    text = prefix + text;
  }
  // Room for "..." and the terminating zero.
  if (text.size() > size_t(kCaptionSize - 4)) text.resize(kCaptionSize - 4);
  const QFont font = OsdFont();
  const QFontMetrics fm(font);
  bool cut = false;
  // Bytes are dropped from the end until the text fits the pane width less 95 pixels; the earlier
  // cut to kCaptionSize-4 leaves room for the appended "...".
  while (!text.empty() && fm.horizontalAdvance(BytesToText(text)) > paneWidth - 95) {
    text.pop_back();
    cut = true;
  }
  if (cut) text += "...";
  CopyToField(name, kCaptionSize, text);
}

const std::string& CScreenOsd::PreparedName(int c, const std::string& source, int paneWidth) {
  // The fitted name is cached per channel and redone only when the source text or pane width
  // changes, or nothing was prepared yet.
  if (source != m_nameSource[c] || paneWidth != m_nameWidth[c] || m_namePrepared[c].empty()) {
    m_nameSource[c] = source;
    m_nameWidth[c] = paneWidth;
    char buffer[kCaptionSize] = {};
    // The copy stops one byte short, so the buffer stays zero-terminated for DrawChannelName; the
    // terminator is set again after it writes.
    std::memcpy(buffer, source.data(), std::min(source.size(), size_t(kCaptionSize - 1)));
    DrawChannelName(c, paneWidth, buffer);
    buffer[kCaptionSize - 1] = 0;
    m_namePrepared[c] = buffer;
  }
  return m_namePrepared[c];
}

int CScreenOsd::AudioChannelState(int mode, int channel) const {
  const IRecorderSession& s = Session();
  // -1 outside live and remote play or when disconnected, 0 when the channel is not in the audio
  // mask, 2 for the channel being heard, otherwise 1.
  if ((mode != kDisplayLive && mode != kDisplayRemotePlay) || !s.IsConnected()) return -1;
  if (!((s.AudioMask() >> (channel & 15)) & 1)) return 0;
  return channel == s.AudioChannel() ? 2 : 1;
}

PaneOsdInput CScreenOsd::OsdInput(int c, const QRect& r) {
  PaneOsdInput in;
  in.rect = r;
  if (!ValidChannel(c)) return in;
  const IRecorderSession& session = Session();
  const VideoPicture& pic = m_parts.pictures.Picture(c);
  in.mode = m_parts.displayMode.load();
  in.style = m_nCaptionStyle;
  in.fontHeight = m_nOsdFontHeight;
  int points = 0;
  GetOsdFont(&points, nullptr, nullptr);
  // Text width is estimated at 0.85 pixels per point per character: 11 points gives 9.
  const int charWidth = int(0.85 * points);

  // The operator's own name wins; else the recorder's during live video and
  // the name the frames carry during playback.
  std::string source = m_parts.resources.CameraName(c);
  if (source.empty())
    source = in.mode == kDisplayLive ? session.CameraName(c) : FieldToBytes(pic.name, sizeof pic.name);
  in.caption = PlanPaneCaption(in.mode, in.style, PreparedName(c, source, r.width()), pic.width, pic.height,
                               GetFps(c));
  // A 10-character mode line at 9 pixels each gives 90, so the line is 170 wide and the audio mark
  // sits at x 135.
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
    m_parts.player.GetLocalAudioFacts(c, &audio);
  }
  // PlanAudioMark is given the channel's previous state, and the result is stored for the next
  // paint.
  m_nAudioState[c] = PlanAudioMark(in.mode, audio, m_nAudioState[c]);
  in.soundDevice = m_parts.resources.HasSoundDevice();
  in.audioState = m_nAudioState[c];
  in.audioMarkX = modeLine + 45;
  in.audioMarkTop = false;

  in.connection = session.IsConnected();
  in.ptzState = m_parts.ptz.PtzState();
  in.ptzChannel = m_parts.ptz.PtzChannel() == c;
  // The speed mark keeps the last speed while its source says nothing.
  int speed = m_nSpeed;
  // In live mode, or in remote play while disconnected, the speed stays at the last value kept.
  if (in.mode == kDisplayRemotePlay) {
    if (session.IsConnected()) speed = session.PlaySpeed();
  } else if (in.mode == kDisplayLocalPlay) {
    m_parts.player.GetLocalPlayerSpeed(&speed);
  }
  m_nSpeed = speed;
  in.speed = speed;
  in.watermark = m_nWatermarkState[c];
  if (in.mode == kDisplayLocalPlay && in.watermark == 2)
    in.warningText = TextToBytes(m_parts.resources.ResourceText(kTextWatermarkWarning));
  return in;
}

void CScreenOsd::GetCaption(int channel, std::string* line1, std::string* line2, COLORREF* c1, COLORREF* c2) {
  if (!ValidChannel(channel)) return;
  // The caption is planned for the rectangle of the position that currently shows the channel.
  const PaneRect pr = m_parts.layout.Geometry().PositionRect(m_parts.layout.PaneOrder().FindPanePosition(channel));
  const PaneOsdInput in = OsdInput(channel, QRect(pr.left, pr.top, pr.Width(), pr.Height()));
  if (line1) *line1 = in.caption.line1;
  if (line2) *line2 = in.caption.line2;
  if (c1) *c1 = in.colour1;
  if (c2) *c2 = in.colour2;
}

}  // namespace vidarc
