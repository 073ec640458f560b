// Live video and audio from the recorder: the request, the channel info,
// reassembly of live data into whole frames and audio blocks, their hand-over
// to the decoding threads, the audio thread and the live backup writer, and
// stopping all of it.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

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

#include "media/decode/videoqueue.h"
#include "media/decode/videothread.h"
#include "net/screennet.h"
#include "platform/trace.h"
#include "recordings/transrecord.h"
#include "util/bytes.h"
#include "util/frameinfo.h"

namespace vidarc {

namespace {

constexpr uint32_t kAudioMarker = 0x2518F049;
constexpr size_t kLiveHeadSize = 64;          // the words an audio block starts with
constexpr size_t kDescriptorOffset = 260;     // the frame descriptor of a video message
constexpr size_t kFrameOffset = 324;          // the encoded frame behind it
constexpr size_t kAudioRecordSize = 48;
constexpr size_t kBackupQueueLimit = 1000;

// In builds with the address sanitizer the bytes of the collecting buffer
// behind a whole message are unreadable while the message is worked on: a
// read past the message's end is caught although it stays inside the
// buffer. Other builds do nothing here.
class MessageTailGuard {
 public:
  MessageTailGuard(std::vector<uint8_t>& buf, size_t length) {
#ifdef VIDARC_ASAN
    m_tail = buf.data() + length;
    m_size = std::min(buf.size() - length, size_t(65536));
    ASAN_POISON_MEMORY_REGION(m_tail, m_size);
#else
    (void)buf;
    (void)length;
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
  uint8_t* m_tail;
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

void CScreenNet::InitLiveHandlers() {
  m_LiveBuf.assign(kCollectBufferSize, 0);
  m_handlers[LIVE_CHANNEL_INFO] = &CScreenNet::RecvFn_LiveChannelInfo;
  m_handlers[LIVE_DATA] = &CScreenNet::RecvFn_LiveData;
  m_handlers[LIVE_NACK] = &CScreenNet::RecvFn_LiveNack;
  m_handlers[LIVE_STOP_NACK] = &CScreenNet::RecvFn_LiveStopNack;
}

// ---- Requests --------------------------------------------------------------

void CScreenNet::SendLiveRequest() {
  if (m_bLiveRequestPending || m_bPlayRequestPending) return;
  m_bLiveRequestPending = true;
  if (m_owner->HasLocalPlayer()) return;
  m_nStreamSerial = 0;
  int channels = m_hello.channel_num;
  if (channels <= 0 || channels > 16) channels = 16;
  m_owner->LiveStarting(channels);
  if (IVideoHost* host = m_owner->LiveVideoHost()) {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < channels; ++c)
      if (!m_pVideoThread[c]) m_pVideoThread[c] = std::make_unique<CVideoThread>(host, c);
  }
  uint8_t mask[4];
  PutBE32(mask, 0x0000FFFF);
  Send(LIVE_REQ, mask, sizeof(mask));
  PostButtonLook(IDC_BTN_LIVE, ButtonLook::kLit);
  StartAudioThread(true);
  PostButtonLook(IDC_PLAY_PAUSE, ButtonLook::kNormal);
  m_bLivePaused = false;
  m_owner->ApplySavedLayout();
}

void CScreenNet::StopLive() {
  StopLiveBackup();
  const bool wasOn = m_bLiveOn.exchange(false);
  const bool wasPending = m_bLiveRequestPending.exchange(false);
  m_nStreamSerial = 0;
  if (wasOn || wasPending) {
    Send(LIVE_STOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_liveStopPauseMs));
  }
  PostButtonLook(IDC_PLAY_PAUSE, ButtonLook::kDisabled);
  m_bLivePaused = false;
  {
    std::unique_ptr<ILiveAudioSink> audio;
    {
      std::lock_guard<std::mutex> g(m_csAudio);
      audio = std::move(m_pAudioThread);
    }
    if (audio) audio->Stop(true);
  }
  for (HWND w : {m_hPtzPad, m_hDomePad, m_hPtzPanel}) PostMessage(w, WM_CLOSE);
  StopVideoThreads();
  PostButtonLook(IDC_BTN_LIVE, ButtonLook::kNormal);
  m_wLiveDropMask = 0;
  m_owner->LiveEnded();
}

void CScreenNet::StopVideoThreads() {
  std::unique_ptr<CVideoThread> gone[16];
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c) gone[c] = std::move(m_pVideoThread[c]);
  }
  // Outside the lock: the receive thread finds no thread any more and
  // queues nothing, while these drain and end.
  for (auto& t : gone)
    if (t) t->DestroyWindow(true);
}

bool CScreenNet::HasVideoThread(int channel) {
  if (channel < 0 || channel > 15) return false;
  std::lock_guard<std::mutex> g(m_csVideo);
  return m_pVideoThread[channel] != nullptr;
}

void CScreenNet::SendAudioOn() {
  if (!m_owner->HasSoundDevice()) return;
  Send(AUDIO_ONOFF_REQ, nullptr, 0, kHeaderAudioBit);
}

void CScreenNet::SendAudioOff() {
  if (!m_owner->HasSoundDevice()) return;
  Send(AUDIO_ONOFF_REQ);
}

void CScreenNet::StartAudioThread(bool live) {
  m_owner->ForgetAudioMask();
  m_nAudioMask = 0;
  StopAudioThread();
  if (!m_owner->HasSoundDevice()) return;
  auto sink = m_owner->MakeAudioThread(live);
  std::lock_guard<std::mutex> g(m_csAudio);
  m_pAudioThread = std::move(sink);
}

void CScreenNet::StopAudioThread() {
  std::unique_ptr<ILiveAudioSink> audio;
  {
    std::lock_guard<std::mutex> g(m_csAudio);
    audio = std::move(m_pAudioThread);
  }
  if (audio) audio->Stop(false);
}

void CScreenNet::SetLiveBackupWriter(std::unique_ptr<ILiveBackupWriter> writer) {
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

bool CScreenNet::HasLiveBackup() {
  std::lock_guard<std::mutex> g(m_csBackup);
  return m_pLiveBackup != nullptr;
}

void CScreenNet::StopLiveBackup() {
  m_bBackupStopping = true;
  std::unique_ptr<ILiveBackupWriter> writer;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    writer = std::move(m_pLiveBackup);
  }
  if (writer) writer->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(m_backupStopPauseMs));
}

// ---- Receive handlers -------------------------------------------------------

bool CScreenNet::RecvFn_LiveChannelInfo(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  uint8_t payload[kMaxPayload];
  if (size && !ReadPayload(payload, size)) return false;
  if (size < 4) {
    Trace("connection: live channel info of %zu bytes\n", size);
    return true;
  }
  uint32_t mask = GetBE32(payload);
  ++m_nStreamSerial;
  m_nLiveLen = 0;
  m_bLiveSkipping = false;
  mask &= ~uint32_t(m_owner->HiddenChannelMask());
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
  return true;
}

bool CScreenNet::RecvFn_LiveData(const NetHeader& h) {
  const size_t n = h.PayloadSize();
  if (!m_bLiveSkipping && m_nLiveLen + n > m_LiveBuf.size()) {
    // Longer than any frame the buffer holds: the whole message is dropped.
    Trace("connection: live message over %zu bytes dropped\n", m_LiveBuf.size());
    m_bLiveSkipping = true;
    m_nLiveLen = 0;
    ++m_nLiveDropped;
  }
  if (m_bLiveSkipping) {
    if (!DropPayload(n)) return false;
    if (h.IsLastFragment()) m_bLiveSkipping = false;
    return true;
  }
  if (n && !ReadPayload(m_LiveBuf.data() + m_nLiveLen, n)) return false;
  if (!m_bLiveOn) {
    m_nLiveLen = 0;
    return true;
  }
  m_nLiveLen += n;
  if (!h.IsLastFragment()) return true;
  const size_t length = m_nLiveLen;
  m_nLiveLen = 0;
  HandleLiveMessage(h, length);
  return true;
}

void CScreenNet::HandleLiveMessage(const NetHeader& h, size_t length) {
  MessageTailGuard guard(m_LiveBuf, length);
  if (length < kLiveHeadSize) {
    ++m_nLiveDropped;
    return;
  }
  uint32_t words[9];
  for (int i = 0; i < 9; ++i) words[i] = GetBE32(m_LiveBuf.data() + 16 + 4 * i);
  if (words[0] == kAudioMarker)
    HandleLiveAudio(h, words, length);
  else
    HandleLiveVideo(h, length);
}

void CScreenNet::HandleLiveAudio(const NetHeader& h, const uint32_t words[9], size_t length) {
  const uint32_t mask = words[5];  // the word at byte 36
  const int records = std::popcount(mask & 0xFFFF);
  // A block shorter than the records its mask names is not used at all.
  if (length < kLiveHeadSize + kAudioRecordSize * size_t(records)) {
    ++m_nLiveDropped;
    return;
  }
  m_nAudioMask = mask;
  const uint8_t* buf = m_LiveBuf.data();

  {
    std::lock_guard<std::mutex> g(m_csBackup);
    if (m_pLiveBackup && !m_bBackupStopping && !m_bBackupOverflow) {
      size_t size = 0;
      auto rec = BuildLiveAudioRecord(
          {h.word, h.word[3], buf, length, m_nStreamSerial, m_nBackupAudioMask, m_bAudioOn}, &size);
      if (rec) {
        m_pLiveBackup->Append(std::move(rec), size);
        std::this_thread::yield();
      }
    }
  }

  m_owner->ChooseAudioChannel(false);
  const int index = m_owner->GetAudioChannelIndex(int(mask));
  if (index >= 0 && index < records) {  // else the selected channel has no record here
    std::lock_guard<std::mutex> g(m_csAudio);
    if (m_pAudioThread) m_pAudioThread->AppendRecord(buf + kLiveHeadSize + kAudioRecordSize * size_t(index));
  }
  ++m_nLiveAudioBlocks;  // counted once every hand-over is done
}

void CScreenNet::HandleLiveVideo(const NetHeader& h, size_t length) {
  if (length < kFrameOffset) {  // too short for its descriptor
    ++m_nLiveDropped;
    return;
  }
  const uint8_t* buf = m_LiveBuf.data();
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
        uint32_t words[4];
        std::memcpy(words, hdr, 16);
        size_t size = 0;
        auto rec = BuildLiveFrameRecord({words, h.word[3], buf + kDescriptorOffset, info.timeSec, info.subSec,
                                         buf + kFrameOffset, n, info.streamSerial, m_szCameraName[channel],
                                         CodecOfFamily(m_nModelFamily)},
                                        &size);
        m_pLiveBackup->Append(std::move(rec), size);
      }
    }
  }

  if (m_pLiveFrameObserver) m_pLiveFrameObserver(m_pLiveFrameContext, channel, h.word[3]);
  if (!m_bLivePaused) {
    std::lock_guard<std::mutex> g(m_csVideo);
    if (CVideoThread* t = m_pVideoThread[channel].get())
      t->Append(t->MakeItem(info, hdr, buf + kFrameOffset, n));
  }
  ++m_nLiveFrames;  // counted once every hand-over is done
}

bool CScreenNet::RecvFn_LiveNack(const NetHeader& h) {
  m_bLoggedIn = false;
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  if (RefusalStatus(LIVE_NACK, reason, st)) PostStatus(st.kind, st.code);
  StopAudioThread();
  return true;
}

bool CScreenNet::RecvFn_LiveStopNack(const NetHeader& h) {
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  if (RefusalStatus(LIVE_STOP_NACK, reason, st)) PostStatus(st.kind, st.code);
  return true;
}

}  // namespace vidarc
