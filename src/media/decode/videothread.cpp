#include "media/decode/videothread.h"

#include <cstring>

#include "media/decode/h264decoder.h"
#include "media/decode/mpeg4decoder.h"
#include "media/decode/pixel.h"

namespace vidarc {

namespace {

// The decoder init error is a property of the program, not of a channel:
// the box is asked for once per run.
std::atomic<bool> g_initErrorShown{false};

bool IsInterlacedHeight(int h) { return h == 480 || h == 576; }

}  // namespace

int DecoderKindFor(DisplayMode mode, bool connected, int modelFamily) {
  if (mode == kDisplayLocalPlay) return kDecoderH264;
  if (!connected) return 0;
  return modelFamily == 1 ? kDecoderMpeg4 : kDecoderH264;
}

CVideoThread::CVideoThread(IVideoHost* host, IVideoDisplay* display, int channel, DisplayMode mode,
                           DecoderKind kind, DecoderFactory factory, IWorkerThreads& threads)
    : m_pHost(host), m_pDisplay(display), m_nChannel(channel), m_mode(mode), m_kind(kind), m_firstKind(kind),
      m_factory(std::move(factory)) {
  StartTurns(threads);
  m_nQueueCount = 0;
}

CVideoThread::~CVideoThread() { StopWorker(false); }

const char* VideoPlainBoxText(WPARAM which) {
  return which == kPlainBoxH264InitError ? CVideoThread::kH264InitError : nullptr;
}

void CVideoThread::ResetInitErrorNotice() { g_initErrorShown = false; }

std::unique_ptr<VideoQueueItem> CVideoThread::MakeItem(const FrameInfo& info, uint32_t time, const uint8_t* bytes,
                                                       size_t n) {
  std::unique_ptr<VideoQueueItem> item;
  {
    std::lock_guard<std::mutex> g(m_spareLock);
    if (!m_spare.empty()) {
      item = std::move(m_spare.back());
      m_spare.pop_back();
    }
  }
  if (!item) return VideoQueueItem::Make(info, time, bytes, n);
  item->Assign(info, time, bytes, n);
  return item;
}

bool CVideoThread::Append(std::unique_ptr<VideoQueueItem> item) {
  // A restart is no picture: it leaves the stream as it is.
  if (item && !item->restart) m_newestSerial = item->info.streamSerial;
  return ThreadHolder::Append(std::move(item));
}

void CVideoThread::Recycle(std::unique_ptr<VideoQueueItem> item) {
  std::lock_guard<std::mutex> g(m_spareLock);
  if (m_spare.size() < kSpareItems) m_spare.push_back(std::move(item));
}

std::unique_ptr<IPictureDecoder> CVideoThread::MakeDecoder(bool rgb) {
  if (m_factory) return m_factory(m_kind, rgb);
  if (m_kind == kDecoderMpeg4) return std::make_unique<CMpeg4Decoder>(m_pHost->Mpeg4Library());
  return std::make_unique<CH264Decoder>(m_pHost->H264Library(), rgb);
}

bool CVideoThread::Restart(int limitMs) {
  const uint64_t target = m_restarts.load() + 1;
  auto item = std::make_unique<VideoQueueItem>();
  item->restart = true;
  if (!Append(std::move(item))) return false;
  return WaitOnQueue(limitMs, [&](size_t, uint64_t, bool running) { return !running || m_restarts.load() >= target; }) &&
         m_restarts.load() >= target;
}

std::unique_ptr<IPictureDecoder> CVideoThread::StartOver() {
  m_kind = m_firstKind;
  m_bSkipToKey = true;
  m_bReady = false;
  m_lastSerial = 0;
  m_lastW = 352;
  m_lastH = 240;
  // The decoder writes the form of the draw mode it starts in; a picture of
  // the other form is still shown right after a change of mode.
  std::unique_ptr<IPictureDecoder> decoder = MakeDecoder(!m_pDisplay->WantsPlanes());
  if (decoder && !decoder->Open() && m_kind == kDecoderH264 && !g_initErrorShown.exchange(true))
    m_pHost->PostPlainMessage(kPlainBoxH264InitError);
  return decoder;
}

bool CVideoThread::Begin() {
  if (!m_pHost || !m_pDisplay || m_nChannel < 0 || m_nChannel > 15) return false;
  if (m_kind != kDecoderMpeg4 && m_kind != kDecoderH264) return false;
  m_decoder = StartOver();
  return true;
}

bool CVideoThread::HoldBack() {
  return !DrainWanted() && QueuedCount() < kHoldBackItems && m_pDisplay->PictureWaiting(m_nChannel, this);
}

void CVideoThread::Finish() {
  // Nothing of the display's reaches this thread once it has ended.
  if (m_pDisplay) m_pDisplay->ForgetWaiter(m_nChannel, this);
  if (m_decoder) m_decoder->Close();
  m_decoder.reset();
  m_picture = VideoPicture{};
}

void CVideoThread::Run() {
  if (!Begin()) return;
  while (!StopRequested()) {
    // Appending an item and stopping both wake the thread at once; the
    // wait's limit only bounds a turn.
    if (!WaitForItem(kIdleWaitMs)) continue;
    size_t waiting = 0;
    std::unique_ptr<VideoQueueItem> item = TakeItem(&waiting);
    if (item) Work(std::move(item), waiting);
  }
  Finish();
}

void CVideoThread::Turn() {
  if (!m_bBegun) {
    m_bBegun = true;
    if (StopRequested() || !Begin()) {
      Finish();
      EndTurns();
      return;
    }
  }
  // The items that have arrived, back to back with the decoder's state and
  // tables warm, up to the first picture handed over: a channel whose
  // pictures queued up (a burst of key frames, a busy machine) would
  // otherwise hand over several at once, each replacing the one before in
  // the display's slot before a repaint could take it. What is left goes
  // in another turn, behind the channels that were waiting already, as do
  // items that arrive meanwhile.
  for (size_t n = QueuedCount(); n > 0 && !StopRequested(); --n) {
    if (HoldBack()) break;
    size_t waiting = 0;
    std::unique_ptr<VideoQueueItem> item = TakeItem(&waiting);
    if (!item) break;
    if (Work(std::move(item), waiting) && n > 1) {
      TurnAgain();
      break;
    }
  }
  if (StopRequested()) {
    Finish();
    EndTurns();
  }
}

bool CVideoThread::Work(std::unique_ptr<VideoQueueItem> item, size_t waiting) {
  std::unique_ptr<IPictureDecoder>& decoder = m_decoder;
  if (item->restart) {
    if (decoder) decoder->Close();
    decoder.reset();
    decoder = StartOver();
    ++m_restarts;
    NotifyOwner();
    return false;
  }
  m_nQueueCount = int(waiting + 2);  // the count as the list kept it: two sentinels in front

  // Local playback follows each recording's codec: a key frame that asks
  // for another decoder brings it in and starts its stream.
  if (m_mode == kDisplayLocalPlay && item->codec != 0 && item->codec != m_kind && item->info.frameType == 0 &&
      (item->codec == kDecoderMpeg4 || item->codec == kDecoderH264)) {
    if (decoder) decoder->Close();
    m_kind = DecoderKind(item->codec);
    decoder = MakeDecoder(!m_pDisplay->WantsPlanes());
    if (decoder && !decoder->Open()) decoder.reset();
    m_bReady = false;
  }
  size_t n = 0;
  bool handedOver = false;
  const Verdict v = Admit(*item, waiting, &n);
  if (v != Verdict::kSkip) {
    const size_t header = v == Verdict::kStartStream ? StartStream(decoder.get(), *item, n) : 0;
    try {
      handedOver = decoder && DecodeOne(*decoder, *item, header, n, v == Verdict::kStartStream);
      if (!handedOver) ++m_stats.refused;
    } catch (...) {
      // A picture that could not be decoded or handed over is lost; the
      // stream goes on.
    }
  }
  Recycle(std::move(item));
  return handedOver;
}

CVideoThread::Verdict CVideoThread::Admit(const VideoQueueItem& item, size_t waiting, size_t* length) {
  const FrameInfo& fi = item.info;
  const int c = fi.channel, w = fi.width, h = fi.height, type = fi.frameType;
  // Nothing from outside is trusted: the channel must be ours, the size must
  // fit the frame buffer, the length the bytes present.
  if (c != m_nChannel) {
    ++m_stats.badChannel;
    return Verdict::kSkip;
  }
  if (!FitsFrameBuffer(w, h)) {
    ++m_stats.badSize;
    return Verdict::kSkip;
  }
  const size_t n = m_kind == kDecoderMpeg4 ? fi.dataLength : fi.frameLength;
  if (n == 0 || n > item.Size() || n > fi.dataLength || n + kStreamHeaderRoom > kFrameBufferBytes) {
    ++m_stats.badLength;
    return Verdict::kSkip;
  }
  *length = n;

  // One flush rule for every source: a picture queued before a newer
  // stream's first one is never decoded.
  if (fi.streamSerial != m_newestSerial.load()) {
    ++m_stats.stale;
    return Verdict::kSkip;
  }

  if (m_pHost->IsDropped(c)) {
    ++m_stats.liveDropped;
    m_bReady = false;
    return Verdict::kSkip;
  }

  // Live and local pictures carry their own frame's time (a local frame's
  // recorded second), remote playback's the connection's playback clock.
  uint32_t t = 0;
  if (m_mode == kDisplayLive || m_mode == kDisplayLocalPlay) t = item.frameTime;
  else if (!m_pHost->PlaybackTime(&t)) t = 0;
  m_frameTime = t;

  // A new stream: another serial, or another picture size.
  if (fi.streamSerial != m_lastSerial) {
    m_lastSerial = fi.streamSerial;
    m_lastW = w;
    m_lastH = h;
    m_bReady = false;
  } else if (w != m_lastW || h != m_lastH) {
    // The same stream at another size restarts on its next key frame and
    // goes on from there; counting the picture after that key frame as yet
    // another stream would drop a whole group of pictures at every start.
    m_lastW = w;
    m_lastH = h;
    m_bReady = false;
  }

  bool start = false;
  if (!m_bReady) {
    if (type != 0) {
      m_bSkipToKey = true;
      ++m_stats.skipped;
      return Verdict::kSkip;
    }
    m_bSkipToKey = false;
    m_bReady = true;
    start = true;
  }

  if (waiting >= kPressureItems) m_bSkipToKey = true;
  if (type == 0) {
    m_bSkipToKey = false;
  } else if (type != 1 && type != 2) {
    ++m_stats.skipped;
    return Verdict::kSkip;
  }
  if (m_kind == kDecoderMpeg4 && IsInterlacedHeight(h) && fi.flag == 0) {
    m_bReady = false;
    m_bSkipToKey = true;
    ++m_stats.skipped;
    return Verdict::kSkip;
  }
  if (m_bSkipToKey) {
    ++m_stats.skipped;
    return Verdict::kSkip;
  }
  return start ? Verdict::kStartStream : Verdict::kDecode;
}

size_t CVideoThread::StartStream(IPictureDecoder* decoder, VideoQueueItem& item, size_t length) {
  if (!decoder) return 0;
  uint8_t header[kStreamHeaderRoom];
  const size_t n =
      decoder->StreamHeader(item.info.width, item.info.height, item.Data(), length, header, sizeof header);
  return n <= kStreamHeaderRoom && item.PutStreamHeader(header, n) ? n : 0;
}

bool CVideoThread::DecodeOne(IPictureDecoder& decoder, VideoQueueItem& item, size_t header, size_t n,
                             bool streamStart) {
  const FrameInfo& fi = item.info;
  const int c = fi.channel, w = fi.width, h = fi.height;
  // The bytes behind the item's data are zeroed padding; the bytes beyond
  // `n` within the data are hidden from the decoder by the same padding.
  if (n < item.Size()) item.Truncate(n);
  VideoPicture& pic = m_picture;
  // The loan the last hand-over gave back: the display has let go of it.
  pic.loan = PictureLoan{};
  if (!pic.buffer) pic.buffer = NewPictureBuffer();
  if (!pic.buffer) return false;
  PlaneOrder order = PlaneOrder::kI420;
  const bool field = IsInterlacedHeight(h) && m_pHost->DeinterlaceSetting(c) == 0;
  // A decoder that copies the picture out anyway doubles the lines as it
  // does, which spares a second pass over half the picture.
  const bool doubledOnOutput = decoder.DoubleLinesOnOutput(field && decoder.Kind() != kDecoderMpeg4);
  if (!decoder.DecodeOrLend(item.Data() - header, n + header, w, h, pic.buffer.get(), &order, &pic.loan))
    return false;
  pic.flags = streamStart ? uint32_t(kPictureStreamStart) : 0u;
  if (field) {
    if (decoder.Kind() == kDecoderMpeg4) {
      DeinterlaceLuma(w, h, pic.buffer.get());
    } else {
      // A lent picture stays as the decoder made it: the display doubles
      // its lines as it converts or uploads it.
      if (!doubledOnOutput && !pic.IsLent()) DoubleLines(pic.buffer.get(), order, w, h);
      pic.flags |= kPictureLinesDoubled;
    }
  }
  pic.channel = c;
  pic.width = w;
  pic.height = h;
  pic.order = order;
  pic.frameTime = m_frameTime;
  pic.streamSerial = fi.streamSerial;
  pic.hold = item.hold;
  std::memcpy(pic.name, fi.channelName, sizeof pic.name);
  m_pDisplay->Publish(pic);
  ++m_stats.decoded;
  return true;
}

}  // namespace vidarc
