#include "net/livereceiver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define VIDARC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIDARC_ASAN 1
#endif
#endif
#ifdef VIDARC_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "media/decode/videothread.h"
#include "net/audiochannel.h"
#include "net/screennet.h"
#include "platform/trace.h"
#include "net/transrecord.h"
#include "util/bytes.h"
#include "util/frameinfo.h"

namespace vidarc {

namespace {

constexpr uint32_t kAudioMarker = 0x2518F049;
constexpr size_t kDescriptorOffset = 260;  // the frame descriptor of a video message
constexpr size_t kFrameOffset = 324;       // the encoded frame behind it
constexpr size_t kLiveHeadSize = 64;       // the words an audio block starts with
constexpr size_t kAudioRecordSize = 48;
constexpr size_t kBackupQueueLimit = 1000;

// In builds with the address sanitizer the bytes of the collecting buffer
// behind a whole message are unreadable while the message is worked on: a
// read past the message's end is caught although it stays inside the
// buffer. Other builds do nothing here.
class MessageTailGuard {
 public:
  MessageTailGuard(const CCollector& c) {
#ifdef VIDARC_ASAN
    m_tail = c.Data() + c.Size();
    m_size = std::min(c.Allocated() - c.Size(), size_t(65536));
    ASAN_POISON_MEMORY_REGION(m_tail, m_size);
#else
    (void)c;
#endif
  }
  ~MessageTailGuard() {
#ifdef VIDARC_ASAN
    ASAN_UNPOISON_MEMORY_REGION(m_tail, m_size);
#endif
  }
  MessageTailGuard(const MessageTailGuard&) = delete;
  MessageTailGuard& operator=(const MessageTailGuard&) = delete;

 private:
#ifdef VIDARC_ASAN
  const uint8_t* m_tail;
  size_t m_size;
#endif
};

// The header as queued with a frame: host-order words, the frame's channel
// in bits 6-9 of the fragment word.
void HeaderWithChannel(const NetHeader& h, int channel, uint8_t out[16]) {
  uint32_t w[4] = {h.word[0], h.word[1], h.word[2], h.word[3]};
  w[1] = (w[1] & ~(0xFu << 22)) | (uint32_t(channel & 15) << 22);
  std::memcpy(out, w, 16);
}

}  // namespace

CLiveReceiver::CLiveReceiver(CScreenNet& net, INetOwner* owner) : m_net(net), m_owner(owner) {
  for (auto& d : m_deinterlace) d = 0;
}

CLiveReceiver::~CLiveReceiver() { Shutdown(); }

void CLiveReceiver::Shutdown() {
  StopVideoThreads();
  StopAudioThread();
  std::unique_ptr<ILiveBackupWriter> writer;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    writer = std::move(m_pLiveBackup);
  }
  if (writer) writer->Stop();
}

void CLiveReceiver::SetDecoderSettings(const DecoderSettings& s) {
  m_mpeg4 = s.mpeg4;
  m_h264 = s.h264;
  for (int c = 0; c < 16; ++c) m_deinterlace[c] = s.deinterlace[c];
}

// ---- Requests --------------------------------------------------------------

void CLiveReceiver::SendLiveRequest() {
  if (m_bLiveRequestPending || m_net.Player().IsRequestPending()) return;
  m_bLiveRequestPending = true;
  if (m_owner->HasLocalPlayer()) return;
  m_nStreamSerial = 0;
  const int channels = m_net.Session().ChannelCount();
  m_owner->LiveStarting(channels);
  MakeVideoThreads(channels, kDisplayLive);
  uint8_t mask[4];
  PutBE32(mask, 0x0000FFFF);
  m_net.Send(LIVE_REQ, mask, sizeof(mask));
  m_net.PostButtonLook(IDC_BTN_LIVE, ButtonLook::kLit);
  StartAudioThread(true);
  m_net.PostButtonLook(IDC_PLAY_PAUSE, ButtonLook::kNormal);
  m_bLivePaused = false;
  m_owner->ApplySavedLayout();
}

void CLiveReceiver::MakeVideoThreads(int channels, DisplayMode mode) {
  IVideoDisplay* display = m_owner->LiveDisplay();
  if (!display) return;
  const int kind = DecoderKindFor(mode, true, m_net.Session().ModelFamily());
  if (kind == 0) return;
  std::lock_guard<std::mutex> g(m_csVideo);
  for (int c = 0; c < channels && c < 16; ++c)
    if (!m_pVideoThread[c])
      m_pVideoThread[c] = std::make_unique<CVideoThread>(this, display, c, mode, DecoderKind(kind),
                                                            CVideoThread::DecoderFactory{}, *m_pWorkerThreads);
}

bool CLiveReceiver::QueueFrame(const FrameInfo& info, const NetHeader& h, const uint8_t* frame, size_t n) {
  const int channel = info.channel & 15;
  uint8_t hdr[16];
  HeaderWithChannel(h, channel, hdr);
  std::lock_guard<std::mutex> g(m_csVideo);
  CVideoThread* t = m_pVideoThread[channel].get();
  if (!t) return false;
  t->Append(t->MakeItem(info, hdr, frame, n));
  return true;
}

bool CLiveReceiver::TakeAudioBlock(const NetHeader& h, const uint8_t* buf, size_t length) {
  if (length < kLiveHeadSize) return false;
  const uint32_t before = m_nLiveDropped.load();
  HandleLiveAudio(h, buf, length, GetBE32(buf + 36));
  return m_nLiveDropped.load() == before;
}

void CLiveReceiver::StopLive() {
  StopLiveBackup();
  const bool wasOn = m_bLiveOn.exchange(false);
  const bool wasPending = m_bLiveRequestPending.exchange(false);
  m_nStreamSerial = 0;
  if (wasOn || wasPending) {
    m_net.Send(LIVE_STOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_liveStopPauseMs));
  }
  m_net.PostButtonLook(IDC_PLAY_PAUSE, ButtonLook::kDisabled);
  m_bLivePaused = false;
  {
    std::unique_ptr<ILiveAudioSink> audio;
    {
      std::lock_guard<std::mutex> g(m_csAudio);
      audio = std::move(m_pAudioThread);
    }
    if (audio) audio->Stop(true);
  }
  m_net.Ptz().ClosePtzPads();
  StopVideoThreads();
  m_net.PostButtonLook(IDC_BTN_LIVE, ButtonLook::kNormal);
  m_wLiveDropMask = 0;
  m_owner->LiveEnded();
}

void CLiveReceiver::StopVideoThreads() {
  std::unique_ptr<CVideoThread> gone[16];
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c) gone[c] = std::move(m_pVideoThread[c]);
  }
  // Outside the lock: the receive thread finds no thread any more and
  // queues nothing, while these drain and end, all at the same time.
  for (auto& t : gone)
    if (t) t->WaitDrained();
  for (auto& t : gone)
    if (t) t->RequestStop();
  for (auto& t : gone)
    if (t) t->DestroyWindow(false);
}

void CLiveReceiver::RestartDecoders() {
  if (!m_bLiveOn && !m_bLiveRequestPending) return;
  bool had[16] = {};
  std::unique_ptr<CVideoThread> gone[16];
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c) {
      had[c] = m_pVideoThread[c] != nullptr;
      gone[c] = std::move(m_pVideoThread[c]);
    }
  }
  for (auto& t : gone)
    if (t) t->RequestStop();
  for (auto& t : gone)
    if (t) t->DestroyWindow(false);
  IVideoDisplay* display = m_owner->LiveDisplay();
  const int kind = DecoderKindFor(kDisplayLive, true, m_net.Session().ModelFamily());
  if (!display || kind == 0) return;
  std::lock_guard<std::mutex> g(m_csVideo);
  for (int c = 0; c < 16; ++c)
    if (had[c] && !m_pVideoThread[c])
      m_pVideoThread[c] = std::make_unique<CVideoThread>(this, display, c, kDisplayLive, DecoderKind(kind),
                                                            CVideoThread::DecoderFactory{}, *m_pWorkerThreads);
}

bool CLiveReceiver::HasVideoThread(int channel) {
  if (channel < 0 || channel > 15) return false;
  std::lock_guard<std::mutex> g(m_csVideo);
  return m_pVideoThread[channel] != nullptr;
}

bool CLiveReceiver::ToggleLivePause() {
  if (!m_bLivePaused) {
    // A running live backup starts a new segment at the freeze.
    ++m_nStreamSerial;
    m_bLivePaused = true;
  } else {
    m_bLivePaused = false;
  }
  return m_bLivePaused;
}

void CLiveReceiver::SendAudioOn() {
  if (!m_owner->HasSoundDevice()) return;
  m_net.Send(AUDIO_ONOFF_REQ, nullptr, 0, kHeaderAudioBit);
}

void CLiveReceiver::SendAudioOff() {
  if (!m_owner->HasSoundDevice()) return;
  m_net.Send(AUDIO_ONOFF_REQ);
}

void CLiveReceiver::StartAudioThread(bool live) {
  // The audio channel is chosen again with the next block.
  m_nLastAudioMask = 0;
  m_nPostedAudioMask = -1;
  m_nAudioMask = 0;
  StopAudioThread();
  if (!m_owner->HasSoundDevice()) return;
  auto sink = m_owner->MakeAudioThread(live);
  std::lock_guard<std::mutex> g(m_csAudio);
  m_pAudioThread = std::move(sink);
}

void CLiveReceiver::PauseAudio(bool pause) {
  std::lock_guard<std::mutex> g(m_csAudio);
  if (m_pAudioThread) m_pAudioThread->SetPause(pause);
}

void CLiveReceiver::StopAudioBuffer() {
  std::lock_guard<std::mutex> g(m_csAudio);
  if (m_pAudioThread) m_pAudioThread->StopBuffer();
}

void CLiveReceiver::StopAudioThread() {
  std::unique_ptr<ILiveAudioSink> audio;
  {
    std::lock_guard<std::mutex> g(m_csAudio);
    audio = std::move(m_pAudioThread);
  }
  if (audio) audio->Stop(false);
}

void CLiveReceiver::SetLiveBackupWriter(std::unique_ptr<ILiveBackupWriter> writer) {
  std::unique_ptr<ILiveBackupWriter> old;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    old = std::move(m_pLiveBackup);
    m_pLiveBackup = std::move(writer);
    m_bBackupOverflow = false;
    m_bBackupStopping = false;
  }
  if (old) old->Stop();
}

bool CLiveReceiver::HasLiveBackup() {
  std::lock_guard<std::mutex> g(m_csBackup);
  return m_pLiveBackup != nullptr;
}

void CLiveReceiver::StopLiveBackup() {
  m_bBackupStopping = true;
  std::unique_ptr<ILiveBackupWriter> writer;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    writer = std::move(m_pLiveBackup);
  }
  if (writer) writer->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(m_backupStopPauseMs));
}

void CLiveReceiver::OnAudioBit(bool on) {
  // A live backup starts a new stream where the sound comes or goes.
  if (m_bLiveOn && HasLiveBackup()) ++m_nStreamSerial;
  // A clear bit also forgets which channels carried sound.
  if (!on) m_nAudioMask = 0;
}

// ---- The selected audio channel ---------------------------------------------

void CLiveReceiver::ChooseAudioChannel(bool force) {
  const int mask = int(m_nAudioMask.load() & 0xFFFF);
  if (!force && mask == m_nLastAudioMask) return;
  m_nAudioChannel = vidarc::ChooseAudioChannel(m_nAudioChannel, uint16_t(mask), m_owner->ShownChannelMask());
  m_nLastAudioMask = mask;
}

void CLiveReceiver::OnAudioMask(uint16_t mask) {
  if (mask == m_nLastAudioMask) return;
  m_nAudioChannel = vidarc::ChooseAudioChannel(m_nAudioChannel, mask, m_owner->ShownChannelMask());
  m_nLastAudioMask = mask;
}

void CLiveReceiver::SelectAudioChannelOf(int channel) {
  if (channel < 0 || channel > 15) return;
  if ((m_nAudioMask.load() >> channel) & 1) m_nAudioChannel = channel;
}

void CLiveReceiver::SelectNextAudioChannel() {
  const uint16_t mask = uint16_t(m_nAudioMask.load() & 0xFFFF);
  if (mask == 0) return;
  m_nAudioChannel = NextAudioChannel(m_nAudioChannel, mask, m_owner->ShownChannelMask());
}

// ---- Receive thread ----------------------------------------------------------

void CLiveReceiver::OnChannelInfo(const uint8_t* payload, size_t size) {
  if (size < 4) {
    Trace("connection: live channel info of %zu bytes\n", size);
    return;
  }
  uint32_t mask = GetBE32(payload);
  ++m_nStreamSerial;
  m_collector.Reset();
  mask &= ~uint32_t(m_net.Session().HiddenMask());
  uint16_t drop = 0;
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c)
      if (((mask >> (16 + c)) & 1) && m_pVideoThread[c]) drop |= uint16_t(1u << c);
  }
  m_wLiveDropMask = drop;
  m_owner->LiveChannels(uint16_t(mask & 0xFFFF));
  // On before no longer pending: the user-interface thread, which asks the
  // recorder for other channels while either holds, never sees a gap.
  m_bLiveOn = true;
  m_bLiveRequestPending = false;
  m_nBackupAudioMask = m_owner->ShownChannelMask();
}

bool CLiveReceiver::TakeLiveData(int sock, const NetHeader& h, const std::atomic<bool>* stop) {
  const CCollector::Result r = m_collector.Take(sock, h, stop);
  switch (r) {
    case CCollector::kReadFailed:
      return false;
    case CCollector::kDropped:
      // Longer than any frame the buffer holds: the whole message went.
      Trace("connection: live message over %zu bytes dropped\n", m_collector.Capacity());
      ++m_nLiveDropped;
      return true;
    case CCollector::kMore:
      if (!m_bLiveOn) m_collector.Reset();  // live data while live is off is dropped
      return true;
    case CCollector::kComplete:
      break;
  }
  if (m_bLiveOn) {
    MessageTailGuard guard(m_collector);
    HandleLiveMessage(h, m_collector.Data(), m_collector.Size());
  }
  m_collector.Reset();
  return true;
}

void CLiveReceiver::HandleLiveMessage(const NetHeader& h, const uint8_t* buf, size_t length) {
  if (length < kLiveHeadSize) {
    ++m_nLiveDropped;
    return;
  }
  if (GetBE32(buf + 16) == kAudioMarker)
    HandleLiveAudio(h, buf, length, GetBE32(buf + 36));
  else
    HandleLiveVideo(h, buf, length);
}

void CLiveReceiver::HandleLiveAudio(const NetHeader& h, const uint8_t* buf, size_t length, uint32_t mask) {
  const int records = std::popcount(mask & 0xFFFF);
  // A block shorter than the records its mask names is not used at all.
  if (length < kLiveHeadSize + kAudioRecordSize * size_t(records)) {
    ++m_nLiveDropped;
    return;
  }
  m_nAudioMask = mask;

  {
    std::lock_guard<std::mutex> g(m_csBackup);
    if (m_pLiveBackup && !m_bBackupStopping && !m_bBackupOverflow) {
      size_t size = 0;
      auto rec = BuildLiveAudioRecord(
          {h.word, h.word[3], buf, length, m_nStreamSerial, m_nBackupAudioMask, m_net.IsAudioOn()}, &size);
      if (rec) {
        m_pLiveBackup->Append(std::move(rec), size);
        std::this_thread::yield();
      }
    }
  }

  // The choice itself is the user-interface thread's: it hears of a new
  // mask, and this block plays the channel selected now (with none yet, the
  // block's first channel).
  const int m = int(mask & 0xFFFF);
  if (m_nPostedAudioMask.exchange(m) != m) m_owner->AudioMaskChanged(uint16_t(m));
  int selected = m_nAudioChannel.load();
  const int index = AudioRecordOrdinal(&selected, mask);
  if (index >= 0 && index < records) {  // else the selected channel has no record here
    std::lock_guard<std::mutex> g(m_csAudio);
    if (m_pAudioThread) m_pAudioThread->AppendRecord(buf + kLiveHeadSize + kAudioRecordSize * size_t(index));
  }
  ++m_nLiveAudioBlocks;  // counted once every hand-over is done
}

void CLiveReceiver::HandleLiveVideo(const NetHeader& h, const uint8_t* buf, size_t length) {
  if (length < kFrameOffset) {  // too short for its descriptor
    ++m_nLiveDropped;
    return;
  }
  FrameInfo info{};
  ParseFrameDescriptor(buf + kDescriptorOffset, &info);
  const size_t n = length - kFrameOffset;
  info.dataLength = uint32_t(n);
  ClipFrameLength(&info);
  info.streamSerial = m_nStreamSerial;
  const int channel = info.channel & 15;
  uint8_t hdr[16];
  HeaderWithChannel(h, channel, hdr);

  {
    std::lock_guard<std::mutex> g(m_csBackup);
    if (m_pLiveBackup && !m_bBackupStopping) {
      // After an overflow nothing is written until the writer has emptied
      // its queue; the new serial starts a new segment.
      const size_t queued = m_pLiveBackup->QueueCount();
      bool admit;
      if (queued > kBackupQueueLimit) {
        m_bBackupOverflow = true;
        ++m_nStreamSerial;
        admit = false;
      } else {
        if (queued < 3) m_bBackupOverflow = false;
        admit = !m_bBackupOverflow;
      }
      if (admit) {
        char name[32];
        const std::string camera = m_net.Session().CameraName(channel);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, camera.data(), std::min(camera.size(), sizeof name));
        uint32_t words[4];
        std::memcpy(words, hdr, 16);
        size_t size = 0;
        auto rec = BuildLiveFrameRecord({words, h.word[3], buf + kDescriptorOffset, info.timeSec, info.subSec,
                                         buf + kFrameOffset, n, info.streamSerial, name,
                                         CodecOfFamily(m_net.Session().ModelFamily())},
                                        &size);
        m_pLiveBackup->Append(std::move(rec), size);
      }
    }
  }

  if (m_pFrameObserver) m_pFrameObserver(m_pFrameContext, channel, h.word[3]);
  if (!m_bLivePaused) {
    std::lock_guard<std::mutex> g(m_csVideo);
    if (CVideoThread* t = m_pVideoThread[channel].get())
      t->Append(t->MakeItem(info, hdr, buf + kFrameOffset, n));
  }
  ++m_nLiveFrames;  // counted once every hand-over is done
}

// ---- The decoding threads' host ------------------------------------------------

bool CLiveReceiver::IsDropped(int channel) { return IsLiveFrameDropped(m_net.Session(), channel); }

bool CLiveReceiver::PlaybackTime(uint32_t* time) {
  *time = m_net.Session().PlayTime();
  return true;
}

uint8_t CLiveReceiver::DeinterlaceSetting(int channel) { return m_deinterlace[channel & 15].load(); }

void CLiveReceiver::PostPlainMessage(WPARAM which) {
  PostMessage(m_owner->NetOwnerWindow(), WM_PLAIN_MESSAGE_BOX, which);
}

}  // namespace vidarc
