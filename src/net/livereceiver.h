#pragma once
// The live half of a connection: the live request and its stop, the
// recorder's channel report, reassembly of live data (on CCollector) into
// whole frames and audio blocks, and their hand-over to the decoding
// threads (whose table it owns and whose host it is), to the audio thread
// and to the live backup writer. It also keeps the facts of live video the
// session answers with: live on, the drop mask, the audio mask and the
// selected audio channel, and the stream serial that pictures carry.
//
// It registers and answers the live commands (LIVE_CHANNEL_INFO, LIVE_DATA,
// LIVE_NACK, LIVE_STOP_NACK).
//
// Threads:
//  - the receive thread runs the RecvFn_ handlers and calls OnAudioBit, and
//    SendLiveRequest right after the login;
//  - the user-interface thread calls the other commands; the selected audio
//    channel is its alone: the receive thread only reads it (for the record
//    of each audio block) and posts a changed audio mask through the owner
//    (INetOwner::AudioMaskChanged), which comes back as OnAudioMask;
//  - decoding threads call the IVideoHost methods;
//  - every flag and mask is an atomic; the decoding threads' table is
//    guarded by m_csVideo, the audio thread by m_csAudio, the backup writer
//    by m_csBackup. Each lock is
//    held for one look-up and hand-over only, never across a wait, except
//    that the receive thread queues to a decoding thread under m_csVideo, so
//    that StopLive cannot delete the thread between the look-up and the
//    hand-over.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/decode/videohost.h"
#include "media/decode/workerthreads.h"
#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

class CPtzControl;
class CRemotePlayer;
class CVideoThread;

// The collecting buffer of live data: a whole frame message fits a frame
// buffer.
constexpr size_t kLiveCollectBytes = kFrameBufferBytes;

// What the decoding threads take from the owner's settings.
struct DecoderSettings {
  HMODULE mpeg4 = nullptr;
  HMODULE h264 = nullptr;
  uint8_t deinterlace[16] = {};  // per channel, 0: deinterlace interlaced pictures
};

class CLiveReceiver : public IVideoHost {
 public:
  // What live video waits for or closes besides its own state.
  struct Parts {
    CRemotePlayer& play;
    CPtzControl& ptz;
  };
  CLiveReceiver(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts);
  ~CLiveReceiver() override;
  CLiveReceiver(const CLiveReceiver&) = delete;
  CLiveReceiver& operator=(const CLiveReceiver&) = delete;

  void Register(CCommandTable& table);

  // ---- Commands ----
  void SendLiveRequest();
  void StopLive();
  // Stops and deletes every decoding thread (outside the table's lock).
  void StopVideoThreads();
  // Makes the missing decoding threads of channels 0 .. channels - 1 for a
  // display mode (remote playback makes them in its own mode).
  void MakeVideoThreads(int channels, DisplayMode mode);
  // Remote playback's hand-over (receive thread): a whole frame to its
  // channel's decoding thread, if the channel has one; false when it has
  // none.
  bool QueueFrame(const FrameInfo& info, const NetHeader& h, const uint8_t* frame, size_t n);
  // Remote playback's audio block (receive thread): the record of the
  // selected channel to the audio thread, as with live audio; false when
  // the block is shorter than its mask says.
  bool TakeAudioBlock(const NetHeader& h, const uint8_t* buf, size_t length);
  // The draw mode changed: while live video runs, every decoding thread
  // starts again (at the next key frame) with the decoders of the new mode.
  void RestartDecoders();
  void SendAudioOn();
  void SendAudioOff();
  void StartAudioThread(bool live);
  void StopAudioThread();
  // Remote playback's hold on the sound (nothing without an audio thread).
  void PauseAudio(bool pause);
  void StopAudioBuffer();
  // The display window hands a new live backup writer over (the receiver
  // feeds, stops and deletes it); StopLiveBackup ends it.
  void SetLiveBackupWriter(std::unique_ptr<ILiveBackupWriter> writer);
  void StopLiveBackup();
  bool HasLiveBackup();
  // The Pause button during live video: frozen pictures hold the decoders
  // back, and a running live backup starts a new segment at the freeze.
  // Returns whether live video is paused now.
  bool ToggleLivePause();
  void SetDecoderSettings(const DecoderSettings& s);
  // Test seams: the pauses StopLive (after LIVE_STOP) and StopLiveBackup take.
  void SetStopPauses(int liveStopMs, int backupStopMs) {
    m_liveStopPauseMs = liveStopMs;
    m_backupStopPauseMs = backupStopMs;
  }

  // ---- The selected audio channel (audiochannel.h; user-interface thread) ----
  // Checked again against the channels with sound and the shown ones; only
  // when the audio mask changed since the last check, unless forced.
  void ChooseAudioChannel(bool force);
  // The audio mask the receive thread posted.
  void OnAudioMask(uint16_t mask);
  // A channel button: the channel plays when it has sound.
  void SelectAudioChannelOf(int channel);
  // The SelAudio button.
  void SelectNextAudioChannel();
  void ForgetAudioChannel() { m_nAudioChannel = -1; }

  // ---- The stream serial ----
  uint32_t StreamSerial() const { return m_nStreamSerial.load(); }
  void NewStreamSerial() { ++m_nStreamSerial; }

  // ---- Receive thread ----
  // The audio bit of a message header changed to `on`.
  void OnAudioBit(bool on);
  // The teardown: nothing of live video keeps running.
  void Shutdown();

  // ---- Facts ----
  bool IsLiveOn() const { return m_bLiveOn.load(); }
  bool IsLiveRequestPending() const { return m_bLiveRequestPending.load(); }
  bool IsLivePaused() const { return m_bLivePaused.load(); }
  // Whether the live backup refuses records until its queue has drained.
  bool IsBackupOverflowing() const { return m_bBackupOverflow.load(); }
  uint16_t LiveDropMask() const { return m_wLiveDropMask.load(); }
  uint32_t AudioMask() const { return m_nAudioMask.load(); }
  int AudioChannel() const { return m_nAudioChannel.load(); }
  // Whether the channel has a decoding thread now (tests, diagnostics).
  bool HasVideoThread(int channel);
  // Frames and audio blocks taken whole, and messages dropped as malformed
  // or oversized (tests, diagnostics).
  uint32_t LiveFrames() const { return m_nLiveFrames.load(); }
  uint32_t LiveAudioBlocks() const { return m_nLiveAudioBlocks.load(); }
  uint32_t LiveDropped() const { return m_nLiveDropped.load(); }
  // Called on the receive thread for every live video frame taken whole,
  // just before it is queued (channel, word 3 of its header); null by
  // default. Set before connecting; benchmarks time the path with it.
  using FrameObserver = void (*)(void* context, int channel, uint32_t frameTime);
  void SetFrameObserver(FrameObserver observer, void* context) {
    m_pFrameObserver = observer;
    m_pFrameContext = context;
  }
  // The threads the decoding threads' workers run on (their own by
  // default). Set before connecting; `threads` outlives the connection.
  void SetWorkerThreads(IWorkerThreads& threads) { m_pWorkerThreads = &threads; }

  // ---- IVideoHost (decoding threads) ----
  bool IsDropped(int channel) override;
  bool PlaybackTime(uint32_t* time) override;
  uint8_t DeinterlaceSetting(int channel) override;
  HMODULE Mpeg4Library() override { return m_mpeg4.load(); }
  HMODULE H264Library() override { return m_h264.load(); }
  void PostPlainMessage(WPARAM which) override;

 private:
  friend struct CScreenNetTestAccess;
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_LiveChannelInfo(const NetHeader& h);
  // Reads the fragment into the collecting buffer and handles a whole
  // message.
  bool RecvFn_LiveData(const NetHeader& h);
  bool RecvFn_LiveNack(const NetHeader& h);
  bool RecvFn_LiveStopNack(const NetHeader& h);
  // LIVE_CHANNEL_INFO: the recorder's channels and the lost ones.
  void OnChannelInfo(const uint8_t* payload, size_t size);
  // LIVE_NACK after its reason was reported.
  void OnLiveRefused() { StopAudioThread(); }
  // A whole message in the collecting buffer.
  void HandleLiveMessage(const NetHeader& h, const uint8_t* buf, size_t length);
  void HandleLiveAudio(const NetHeader& h, const uint8_t* buf, size_t length, uint32_t mask);
  void HandleLiveVideo(const NetHeader& h, const uint8_t* buf, size_t length);

  INetLink& m_link;
  const IRecorderSession& m_session;
  INetOwner* m_owner;
  CRemotePlayer& m_play;
  CPtzControl& m_ptz;

  std::atomic<bool> m_bLiveOn{false};
  std::atomic<bool> m_bLiveRequestPending{false};
  std::atomic<bool> m_bLivePaused{false};
  std::atomic<uint32_t> m_nStreamSerial{0};
  std::atomic<uint16_t> m_wLiveDropMask{0};
  std::atomic<uint32_t> m_nAudioMask{0};
  std::atomic<uint16_t> m_nBackupAudioMask{0};
  std::atomic<bool> m_bBackupOverflow{false};
  std::atomic<bool> m_bBackupStopping{false};
  std::atomic<uint32_t> m_nLiveFrames{0};
  std::atomic<uint32_t> m_nLiveAudioBlocks{0};
  std::atomic<uint32_t> m_nLiveDropped{0};
  // The selected channel: written on the user-interface thread only, read
  // by the receive thread.
  std::atomic<int> m_nAudioChannel{-1};
  int m_nLastAudioMask = 0;  // user-interface thread
  // The mask last posted to the owner (-1: post the next one whatever it is).
  std::atomic<int> m_nPostedAudioMask{-1};

  std::atomic<HMODULE> m_mpeg4{nullptr};
  std::atomic<HMODULE> m_h264{nullptr};
  std::atomic<uint8_t> m_deinterlace[16];

  int m_liveStopPauseMs = 50;
  int m_backupStopPauseMs = 100;
  FrameObserver m_pFrameObserver = nullptr;
  IWorkerThreads* m_pWorkerThreads = &OwnThreads();
  void* m_pFrameContext = nullptr;

  // Live data is collected here and nowhere else (receive thread only):
  // remote playback collects in a buffer of its own.
  CCollector m_collector{kLiveCollectBytes};

  std::mutex m_csVideo;
  std::unique_ptr<CVideoThread> m_pVideoThread[16];
  std::mutex m_csAudio;
  std::unique_ptr<ILiveAudioSink> m_pAudioThread;
  std::mutex m_csBackup;
  std::unique_ptr<ILiveBackupWriter> m_pLiveBackup;
};

}  // namespace vidarc
