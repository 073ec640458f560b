/*
 * Receives the live stream on the receive thread and sends the live requests from the
 * user-interface thread. Register binds the four live commands to their handlers. A channel report
 * turns live on and records the lost channels that have decoding threads. Data messages are
 * collected into m_collector until whole, then split into audio blocks for m_streams and video
 * frames for the channel's decoding thread. Each block or frame can also become a record for the
 * live backup writer, which is swapped and used under m_csBackup, and m_nStreamSerial rises
 * wherever a new segment must start.
 */
#include "net/livereceiver.h"

#include <algorithm>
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

#include "net/ptzcontrol.h"
#include "platform/trace.h"
#include "net/transrecord.h"
#include "util/bytes.h"
#include "util/frameinfo.h"
#include "util/records.h"

namespace vidarc {

namespace {

// A video message keeps its frame descriptor at bytes 260..323 and its encoded frame from byte
// 324.
constexpr size_t kDescriptorOffset = 260;  // the frame descriptor of a video message
constexpr size_t kFrameOffset = 324;       // the encoded frame behind it
constexpr size_t kLiveHeadSize = kAudioRecordHeaderSize;  // the least a live message holds
// When the writer's queue grows beyond this many records, video records stop being admitted.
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
    // At most 64 KiB past the message's end are poisoned, however large the buffer is.
    m_size = std::min(c.Allocated() - c.Size(), size_t(65536));
    ASAN_POISON_MEMORY_REGION(m_tail, m_size);
#else
    (void)c;
#endif
  }
  ~MessageTailGuard() {
#ifdef VIDARC_ASAN
    // The same span is unpoisoned so that the next message can be collected into it.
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

}  // namespace

CLiveReceiver::CLiveReceiver(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts)
    : m_link(link),
      m_session(session),
      m_owner(owner),
      m_streams(parts.streams),
      m_ptz(parts.ptz) {}

void CLiveReceiver::Register(CCommandTable& table) {
  table.Register(LIVE_CHANNEL_INFO, [this](const NetHeader& h) { return RecvFn_LiveChannelInfo(h); });
  table.Register(LIVE_DATA, [this](const NetHeader& h) { return RecvFn_LiveData(h); });
  table.Register(LIVE_NACK, [this](const NetHeader& h) { return RecvFn_LiveNack(h); });
  table.Register(LIVE_STOP_NACK, [this](const NetHeader& h) { return RecvFn_LiveStopNack(h); });
}

CLiveReceiver::~CLiveReceiver() { Shutdown(); }

void CLiveReceiver::Shutdown() {
  // The decoding and audio threads stop first, and the writer stops outside m_csBackup so the lock
  // is never held across its stop.
  m_streams.Decoders().StopVideoThreads();
  m_streams.Audio().StopAudioThread();
  std::unique_ptr<ILiveBackupWriter> writer;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    writer = std::move(m_pLiveBackup);
  }
  if (writer) writer->Stop();
}

// ---- Requests --------------------------------------------------------------

void CLiveReceiver::SendLiveRequest() {
  // A pending live or playback request blocks another one. The pending flag is set even with a
  // local player, but then nothing is sent.
  if (m_bLiveRequestPending || m_streams.IsPlayRequestPending()) return;
  m_bLiveRequestPending = true;
  if (m_owner->HasLocalPlayer()) return;
  // Each live request starts counting stream serials again from 0.
  m_nStreamSerial = 0;
  const int channels = m_session.ChannelCount();
  m_owner->LiveStarting(channels);
  m_streams.Decoders().MakeVideoThreads(channels, kDisplayLive);
  uint8_t mask[4];
  PutBE32(mask, 0x0000FFFF);
  m_link.Send(LIVE_REQ, mask, sizeof(mask));
  m_link.PostButtonLook(IDC_BTN_LIVE, ButtonLook::kLit);
  // The sink is made for live sound, after the request and the lit button.
  m_streams.Audio().StartAudioThread(true);
  m_link.PostButtonLook(IDC_PLAY_PAUSE, ButtonLook::kNormal);
  m_bLivePaused = false;
  m_owner->ApplySavedLayout();
}

void CLiveReceiver::RestartDecoders() {
  // With live neither on nor requested there are no live decoders to restart.
  if (!m_bLiveOn && !m_bLiveRequestPending) return;
  m_streams.Decoders().RestartDecoders();
}

void CLiveReceiver::StopLive() {
  StopLiveBackup();
  // Each exchange reads and clears its flag at once, so LIVE_STOP and the pause after it happen
  // only when live was on or requested.
  const bool wasOn = m_bLiveOn.exchange(false);
  const bool wasPending = m_bLiveRequestPending.exchange(false);
  m_nStreamSerial = 0;
  if (wasOn || wasPending) {
    m_link.Send(LIVE_STOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_liveStopPauseMs));
  }
  m_link.PostButtonLook(IDC_PLAY_PAUSE, ButtonLook::kDisabled);
  m_bLivePaused = false;
  // Unlike Shutdown, the audio thread plays out what it holds before stopping.
  m_streams.Audio().StopAudioThread(true);
  m_ptz.ClosePtzPads();
  m_streams.Decoders().StopVideoThreads();
  m_link.PostButtonLook(IDC_BTN_LIVE, ButtonLook::kNormal);
  m_wLiveDropMask = 0;
  m_owner->LiveEnded();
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

void CLiveReceiver::SetLiveBackupWriter(std::unique_ptr<ILiveBackupWriter> writer) {
  std::unique_ptr<ILiveBackupWriter> old;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    old = std::move(m_pLiveBackup);
    m_pLiveBackup = std::move(writer);
    // A new writer starts with both flags clear; the old one is stopped after the lock is
    // released.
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
  // The flag stays set until SetLiveBackupWriter installs a new writer, so both handlers skip the
  // backup meanwhile.
  m_bBackupStopping = true;
  std::unique_ptr<ILiveBackupWriter> writer;
  {
    std::lock_guard<std::mutex> g(m_csBackup);
    writer = std::move(m_pLiveBackup);
  }
  if (writer) writer->Stop();
  // The pause happens even when there was no writer.
  std::this_thread::sleep_for(std::chrono::milliseconds(m_backupStopPauseMs));
}

void CLiveReceiver::OnAudioBit(bool on) {
  // A live backup starts a new stream where the sound comes or goes.
  if (m_bLiveOn && HasLiveBackup()) ++m_nStreamSerial;
  // A clear bit also forgets which channels carried sound.
  if (!on) m_streams.Audio().SetAudioMask(0);
}

// ---- Receive thread ----------------------------------------------------------

bool CLiveReceiver::RecvFn_LiveChannelInfo(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  // With a zero size nothing is read, and OnChannelInfo then ignores the report as shorter than 4
  // bytes.
  std::vector<uint8_t> payload(size);
  if (size && !m_link.ReadPayload(payload.data(), size)) return false;
  OnChannelInfo(payload.data(), size);
  return true;
}

bool CLiveReceiver::RecvFn_LiveNack(const NetHeader& h) {
  m_link.EndLogin();
  const int reason = m_link.ReadReason(h);
  // Only a failed read returns false. Any other reason is shown if RefusalReport gives a status,
  // and the audio thread started with the request stops.
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  if (RefusalReport(LIVE_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
  m_streams.Audio().StopAudioThread();
  return true;
}

bool CLiveReceiver::RecvFn_LiveStopNack(const NetHeader& h) {
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  if (RefusalReport(LIVE_STOP_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
  return true;
}

void CLiveReceiver::OnChannelInfo(const uint8_t* payload, size_t size) {
  // A report under 4 bytes holds no mask and changes nothing.
  if (size < 4) {
    Trace("connection: live channel info of %zu bytes\n", size);
    return;
  }
  uint32_t mask = GetBE32(payload);
  // Each report starts a new stream serial, and resetting the collector drops any partly collected
  // message.
  ++m_nStreamSerial;
  m_collector.Reset();
  // The session's hidden channels are cleared before the drop mask and the owner see the mask.
  mask &= ~uint32_t(m_session.HiddenMask());
  m_wLiveDropMask = m_streams.Decoders().LostWithThreads(mask);
  m_owner->LiveChannels(uint16_t(mask & 0xFFFF));
  // On before no longer pending: the user-interface thread, which asks the
  // recorder for other channels while either holds, never sees a gap.
  m_bLiveOn = true;
  m_bLiveRequestPending = false;
  // The backup audio mask is the owner's shown channels at the time of the report.
  m_nBackupAudioMask = m_owner->ShownChannelMask();
}

bool CLiveReceiver::RecvFn_LiveData(const NetHeader& h) {
  const CCollector::Result r = m_link.Collect(m_collector, h);
  switch (r) {
    case CCollector::kReadFailed:
      return false;
    case CCollector::kDropped:
      // Longer than any frame the buffer holds: the whole message went.
      Trace("connection: live message over %zu bytes dropped\n", m_collector.Capacity());
      ++m_counts.m_nLiveDropped;
      return true;
    case CCollector::kMore:
      // Partial data while live is off is discarded at once, so no later message is collected on
      // top of it.
      if (!m_bLiveOn) m_collector.Reset();  // live data while live is off is dropped
      return true;
    case CCollector::kComplete:
      break;
  }
  if (m_bLiveOn) {
    // The guard lasts only while the message is being handled.
    MessageTailGuard guard(m_collector);
    HandleLiveMessage(h, m_collector.Data(), m_collector.Size());
  }
  // Reset after every whole message, handled or not, so the next one starts at an empty buffer.
  m_collector.Reset();
  return true;
}

void CLiveReceiver::HandleLiveMessage(const NetHeader& h, const uint8_t* buf, size_t length) {
  if (length < kLiveHeadSize) {
    ++m_counts.m_nLiveDropped;
    return;
  }
  // The bytes decide whether a message is an audio block; everything else is treated as video.
  if (IsAudioBlock(buf, length))
    HandleLiveAudio(h, buf, length);
  else
    HandleLiveVideo(h, buf, length);
}

void CLiveReceiver::HandleLiveAudio(const NetHeader& h, const uint8_t* buf, size_t length) {
  // A block shorter than the records its mask names is not used at all.
  if (AudioBlockRecords(buf, length) < 0) {
    ++m_counts.m_nLiveDropped;
    return;
  }

  {
    std::lock_guard<std::mutex> g(m_csBackup);
    // Audio records are held back during an overflow, but only the video path sets or clears that
    // flag.
    if (m_pLiveBackup && !m_bBackupStopping && !m_bBackupOverflow) {
      size_t size = 0;
      auto rec = BuildLiveAudioRecord(
          {h.word, h.word[3], buf, length, m_nStreamSerial, m_nBackupAudioMask, m_link.IsAudioOn()}, &size);
      // When the builder returns no record, nothing is appended.
      if (rec) {
        m_pLiveBackup->Append(std::move(rec), size);
        std::this_thread::yield();
      }
    }
  }

  // The backup takes the block before the streams do.
  m_streams.TakeAudioBlock(buf, length);
  ++m_counts.m_nLiveAudioBlocks;  // counted once every hand-over is done
}

void CLiveReceiver::HandleLiveVideo(const NetHeader& h, const uint8_t* buf, size_t length) {
  if (length < kFrameOffset) {  // too short for its descriptor
    ++m_counts.m_nLiveDropped;
    return;
  }
  FrameInfo info{};
  ParseFrameDescriptor(buf + kDescriptorOffset, &info);
  // For example, a 1324-byte message carries a 1000-byte frame.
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
      // Over 1000 queued records set the overflow and start a new segment, and admission resumes
      // only once fewer than 3 are queued. So with 500 queued after an overflow, frames are still
      // refused.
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
        const std::string camera = m_session.CameraName(channel);
        std::memset(name, 0, sizeof name);
        // Names are cut to 32 bytes, and a name of 32 bytes or more is left without a terminating
        // zero.
        std::memcpy(name, camera.data(), std::min(camera.size(), sizeof name));
        uint32_t words[4];
        // The record takes the header with the channel set, not the raw header.
        std::memcpy(words, hdr, 16);
        size_t size = 0;
        auto rec = BuildLiveFrameRecord({words, h.word[3], buf + kDescriptorOffset, info.timeSec, info.subSec,
                                         buf + kFrameOffset, n, info.streamSerial, name,
                                         CodecOfFamily(m_session.ModelFamily())},
                                        &size);
        m_pLiveBackup->Append(std::move(rec), size);
      }
    }
  }

  // The observer sees every frame, paused or not, with the frame time from the header's last word.
  if (m_pFrameObserver) m_pFrameObserver(m_pFrameContext, channel, h.word[3]);
  // Pausing skips only decoding: the backup and observer still get frames. A channel without a
  // decoding thread drops the frame here.
  if (!m_bLivePaused) m_streams.Decoders().QueueFrame(info, h, buf + kFrameOffset, n);
  ++m_counts.m_nLiveFrames;  // counted once every hand-over is done
}

}  // namespace vidarc
