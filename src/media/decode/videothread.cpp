#include "media/decode/videothread.h"

#include <cstdio>
#include <cstring>

#include "media/decode/h264decoder.h"
#include "media/decode/mpeg4decoder.h"

namespace vidarc {

namespace {

constexpr uint32_t kCaptionColour1 = 0x00FF00;
constexpr uint32_t kCaptionColour2 = 0xFFFF00;
constexpr size_t kMaxCaption = 259;
constexpr int kLeaveMark = -2;

// The decoder init error is a property of the program, not of a channel:
// the box is asked for once per run.
std::atomic<bool> g_initErrorShown{false};

bool IsInterlacedHeight(int h) { return h == 480 || h == 576; }

int ShownWidth(int w) {
  switch (w) {
    case 352: return 360;
    case 704: return 720;
    case 176: return 180;
    default: return w;
  }
}

std::string Clip(std::string s) {
  if (s.size() > kMaxCaption) s.resize(kMaxCaption);
  return s;
}

}  // namespace

CVideoThread::CVideoThread(IVideoHost* owner, int channel, DecoderFactory factory)
    : m_pOwner(owner), m_nChannel(channel), m_factory(std::move(factory)) {
  StartWorker();
  m_nQueueCount = 0;
}

CVideoThread::~CVideoThread() { StopWorker(false); }

const char* VideoPlainBoxText(WPARAM which) {
  return which == kPlainBoxH264InitError ? CVideoThread::kH264InitError : nullptr;
}

void CVideoThread::ResetInitErrorNotice() { g_initErrorShown = false; }

std::string CVideoThread::LastCaption(int line) const {
  std::lock_guard<std::mutex> g(m_captionLock);
  return m_caption[line & 1];
}

std::unique_ptr<VideoQueueItem> CVideoThread::MakeItem(const FrameInfo& info, const uint8_t* header16,
                                                       const uint8_t* bytes, size_t n) {
  std::unique_ptr<VideoQueueItem> item;
  {
    std::lock_guard<std::mutex> g(m_spareLock);
    if (!m_spare.empty()) {
      item = std::move(m_spare.back());
      m_spare.pop_back();
    }
  }
  if (!item) return VideoQueueItem::Make(info, header16, bytes, n);
  item->Assign(info, header16, bytes, n);
  return item;
}

void CVideoThread::Recycle(std::unique_ptr<VideoQueueItem> item) {
  std::lock_guard<std::mutex> g(m_spareLock);
  if (m_spare.size() < kSpareItems) m_spare.push_back(std::move(item));
}

std::unique_ptr<IPictureDecoder> CVideoThread::MakeDecoder(int kind, bool rgb) {
  if (m_factory) return m_factory(kind, rgb);
  if (kind == kDecoderKindMpeg4) return std::make_unique<CMpeg4Decoder>(m_pOwner->Mpeg4Library());
  return std::make_unique<CH264Decoder>(m_pOwner->H264Library(), rgb);
}

void CVideoThread::Run() {
  IVideoDisplay* d = m_pOwner ? m_pOwner->Display() : nullptr;
  if (!d || m_nChannel < 0 || m_nChannel > 15) return;
  // The codec is chosen once per thread: the items carry no mark of it.
  if (d->DisplayMode() == kModeLocalPlay) DecodeLoop(kDecoderKindH264);
  else if (!m_pOwner->HasConnection()) return;
  else if (m_pOwner->ModelFamily() == 1) DecodeLoop(kDecoderKindMpeg4);
  else DecodeLoop(kDecoderKindH264);
}

void CVideoThread::DecodeLoop(int kind) {
  IVideoDisplay& d = *m_pOwner->Display();
  const int mode = d.DisplayMode();
  m_charWidth = int(0.85 * d.OsdFontPointSize());
  m_bSkipToKey = true;
  d.ClearZoom();
  d.SetDecoderKind(kind);
  m_decodeBuffer.assign(kDecodeBufferSize + kDecodePadding, 0);
  m_lastPaneWidth = 0;
  m_lastName.clear();
  m_preparedName.clear();

  std::unique_ptr<IPictureDecoder> decoder = MakeDecoder(kind, !d.IsYuvMode());
  if (decoder && !decoder->Open() && kind == kDecoderKindH264 && !g_initErrorShown.exchange(true))
    m_pOwner->PostPlainMessage(kPlainBoxH264InitError);

  uint32_t lastSerial = 0;
  int lastW = 352, lastH = 240;
  bool ready = false;

  while (!StopRequested()) {
    // Appending an item and stopping both wake the thread at once; the
    // wait's limit only bounds a turn.
    if (!WaitForItem(kIdleWaitMs)) continue;
    size_t waiting = 0;
    std::unique_ptr<VideoQueueItem> item = TakeItem(&waiting);
    if (!item) continue;
    m_nQueueCount = int(waiting + 2);  // the count as the list kept it: two sentinels in front

    const FrameInfo fi = item->info;  // the item is freed before the picture is decoded
    const int c = fi.channel, w = fi.width, h = fi.height, type = fi.frameType;
    // Nothing from outside is trusted: the channel must be ours, the size must
    // fit the frame buffer, the length the bytes present and the buffer.
    if (c != m_nChannel) {
      ++m_stats.badChannel;
      continue;
    }
    if (w < 16 || h < 16 || w > kMaxPictureWidth || h > kMaxPictureHeight) {
      ++m_stats.badSize;
      continue;
    }
    size_t n = kind == kDecoderKindMpeg4 ? fi.dataLength : fi.frameLength;
    if (n == 0 || n > item->data.size() || n > fi.dataLength ||
        n + CH264HeaderWriter::kMaxHeaderLength > kDecodeBufferSize) {
      ++m_stats.badLength;
      continue;
    }

    if (mode == kModeLive && m_pOwner->IsLiveDropped(c)) {
      ++m_stats.liveDropped;
      ready = false;
      continue;
    }

    uint32_t t = 0;
    if (mode == kModeLive) t = item->FrameTime();
    else if ((mode == kModeRemotePlay || mode == kModeLocalPlay) && !m_pOwner->PlaybackClockTime(mode, &t)) t = 0;
    m_pOwner->SetMainClockTime(t);
    d.SetOsdTime(c, t);

    // A new stream: another serial, or another picture size.
    if (fi.streamSerial != lastSerial) {
      lastSerial = fi.streamSerial;
      lastW = w;
      lastH = h;
      ready = false;
    } else if (w != lastW || h != lastH) {
      lastSerial = 0xFFFFFFFFu;
      lastW = w;
      lastH = h;
      ready = false;
    }

    char name[33];
    std::memcpy(name, fi.channelName, 32);
    name[32] = 0;

    uint8_t* buf = m_decodeBuffer.data();
    if (!ready) {
      if (type != 0) {
        m_bSkipToKey = true;
        ++m_stats.skipped;
        continue;
      }
      m_bSkipToKey = false;
      size_t header = decoder ? decoder->StreamHeader(w, h, item->data.data(), n, buf,
                                                      CH264HeaderWriter::kMaxHeaderLength)
                              : 0;
      std::memcpy(buf + header, item->data.data(), n);
      n += header;
      Recycle(std::move(item));
      ready = true;
      std::lock_guard<std::mutex> g(d.ChannelLock(c));
      d.SetPictureSize(c, w, h);
      if (kind == kDecoderKindMpeg4 || d.IsYuvMode()) d.EnsureChannelSurface(c, w, h);
      d.ClearFrameBuffer(c);
    } else {
      std::memcpy(buf, item->data.data(), n);
      Recycle(std::move(item));
    }
    std::memset(buf + n, 0, kDecodePadding);

    if (waiting >= kPressureItems) m_bSkipToKey = true;
    if (type == 0) {
      m_bSkipToKey = false;
    } else if (type != 1 && type != 2) {
      ++m_stats.skipped;
      continue;
    }
    if (kind == kDecoderKindMpeg4 && IsInterlacedHeight(h) && fi.flag == 0) {
      ready = false;
      m_bSkipToKey = true;
      ++m_stats.skipped;
      continue;
    }
    if (m_bSkipToKey) {
      ++m_stats.skipped;
      continue;
    }

    try {
      if (!decoder || !DecodePicture(*decoder, d, c, w, h, n)) {
        ++m_stats.refused;
        continue;
      }
      Captions(d, mode, c, w, h, name);
      {
        std::lock_guard<std::mutex> g(d.ChannelLock(c));
        d.SetPictureSize(c, w, h);
        d.MarkFrameShown(c);
        d.DrawChannel(c);
      }
      ++m_stats.decoded;
    } catch (...) {
      // A picture that could not be decoded, captioned or drawn is lost; the
      // stream goes on.
    }
  }

  if (decoder) decoder->Close();
  d.SetAudioMark(m_nChannel, -1, 0);
  std::vector<uint8_t>().swap(m_decodeBuffer);
}

bool CVideoThread::DecodePicture(IPictureDecoder& decoder, IVideoDisplay& d, int c, int w, int h, size_t n) {
  std::lock_guard<std::mutex> g(m_csDecode);
  uint8_t* frame = d.GetFrameBuffer(c);
  if (!frame) return false;
  if (!decoder.Decode(m_decodeBuffer.data(), n, w, h, frame)) return false;
  const bool yuv = d.IsYuvMode();
  const bool deinterlace = IsInterlacedHeight(h) && m_pOwner->DeinterlaceSetting(c) == 0;
  if (decoder.Kind() == kDecoderKindMpeg4) {
    if (deinterlace) d.DeinterlaceLuma(w, h, frame);
    if (!yuv) d.ConvertToRgb(c, w, h);
  } else if (!yuv) {
    d.FlipRgb(c, w, h);
    if (deinterlace) d.DoubleLines(c, w, h, true);
  } else if (deinterlace) {
    d.DoubleLines(c, w, h, false);
  }
  return true;
}

void CVideoThread::Captions(IVideoDisplay& d, int mode, int c, int w, int h, const char* itemName) {
  const int shownWidth = ShownWidth(w);
  const int paneWidth = d.GetPaneWidth(c);
  bool changed = false;
  if (paneWidth != m_lastPaneWidth) {
    m_lastPaneWidth = paneWidth;
    changed = true;
  }
  const int style = d.GetCaptionStyle();

  std::string source = m_pOwner->OwnCameraName(c);
  if (source.empty()) source = mode == kModeLive ? m_pOwner->RecorderCameraName(c) : std::string(itemName);
  if (source != m_lastName || changed || m_preparedName.empty()) {
    m_lastName = source;
    m_preparedName = d.DrawChannelName(c, source);
  }

  char text[kMaxCaption + 1];
  std::string line1, line2;
  if (style == 0) {
    std::snprintf(text, sizeof text, "%s %dx%d", m_preparedName.c_str(), shownWidth, h);
    line1 = text;
  } else if (style == 1) {
    line1 = Clip(m_preparedName);
  }
  const char* modeText = mode == kModeLive ? "LIVE  %02d"
                         : mode == kModeRemotePlay ? "R-PLAY  %02d"
                         : mode == kModeLocalPlay ? "L-PLAY  %02d"
                                                  : nullptr;
  if (modeText) {
    std::snprintf(text, sizeof text, modeText, d.GetFps(c));
    line2 = text;
  }
  d.CountFrame(c);
  d.StoreCaption(c, line1, kCaptionColour1, line2, kCaptionColour2);
  d.SetModeLineWidth(c, int(line2.size()) * m_charWidth + 80);
  {
    std::lock_guard<std::mutex> g(m_captionLock);
    m_caption[0] = line1;
    m_caption[1] = line2;
  }
  UpdateAudioMark(d, mode, c, line2);
}

void CVideoThread::UpdateAudioMark(IVideoDisplay& d, int mode, int c, const std::string& line2) {
  const int x = int(line2.size()) * m_charWidth + 45;
  AudioFacts f;
  int state = kLeaveMark;
  if (mode == kModeLive) {
    if (!m_pOwner->GetAudioFacts(mode, &f)) return;
    if (f.audioMask == 0) state = -1;
  } else if (mode == kModeRemotePlay) {
    if (!m_pOwner->GetAudioFacts(mode, &f)) return;
    if (f.audioMask == 0 || f.playMode != 3 || f.speed != 1) state = -1;
  } else if (mode == kModeLocalPlay) {
    if (!m_pOwner->GetAudioFacts(mode, &f)) return;
    if (f.playMode != 3 || f.speed != 1) state = -1;
  } else {
    state = -1;
  }
  if (state == kLeaveMark) {
    const int s = m_pOwner->AudioChannelState(mode, c);
    if (s == 2) state = 0;
    else if (s == 1) state = 1;
    else return;
  }
  d.SetAudioMark(c, state, x);
}

}  // namespace vidarc
