#pragma once
// The live half of a connection: the live request and its stop, the
// recorder's channel report, reassembly of live data (on CCollector) into
// whole frames and audio blocks, and their hand-over to the decoding
// threads and the sound (both in CPaneStreams, which remote playback feeds
// too) and to the live backup writer. It also keeps the facts of live video
// the session answers with: live on and the drop mask, and the stream
// serial that pictures carry; the audio mask and the selected channel are
// the sound's. It knows nothing of remote playback: what passes the panes
// between the two is the shared part's (panestreams.h).
//
// It registers and answers the live commands (LIVE_CHANNEL_INFO, LIVE_DATA,
// LIVE_NACK, LIVE_STOP_NACK).
//
// Threads:
//  - the receive thread runs the RecvFn_ handlers and calls OnAudioBit, and
//    SendLiveRequest right after the login;
//  - the user-interface thread calls the other commands;
//  - the decoding threads and the sound keep their own contracts
//    (livedecoders.h, liveaudio.h, panestreams.h);
//  - every flag and mask is an atomic; the backup writer is guarded by
//    m_csBackup, held for one hand-over only, never across a wait.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/panestreams.h"
#include "net/protocol.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

class CPtzControl;

// The collecting buffer of live data: a whole frame message fits a frame
// buffer.
constexpr size_t kLiveCollectBytes = kFrameBufferBytes;

// Frames and audio blocks taken whole, and messages dropped as malformed or
// oversized (tests, diagnostics). The receive thread counts; any thread
// reads.
class CLiveCounts {
 public:
  uint32_t LiveFrames() const { return m_nLiveFrames.load(); }
  uint32_t LiveAudioBlocks() const { return m_nLiveAudioBlocks.load(); }
  uint32_t LiveDropped() const { return m_nLiveDropped.load(); }

 private:
  friend class CLiveReceiver;
  std::atomic<uint32_t> m_nLiveFrames{0};
  std::atomic<uint32_t> m_nLiveAudioBlocks{0};
  std::atomic<uint32_t> m_nLiveDropped{0};
};

class CLiveReceiver : public ILiveStream {
 public:
  // What live video feeds, waits for or closes besides its own state.
  struct Parts {
    CPaneStreams& streams;
    CPtzControl& ptz;
  };
  CLiveReceiver(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts);
  ~CLiveReceiver();
  CLiveReceiver(const CLiveReceiver&) = delete;
  CLiveReceiver& operator=(const CLiveReceiver&) = delete;

  void Register(CCommandTable& table);

  // ---- Commands ----
  // Not while a playback request waits for its answer.
  void SendLiveRequest() override;
  void StopLive() override;
  // While live video runs, every decoding thread starts again (at the next
  // key frame) with fresh decoders of the form the display wants.
  void RestartDecoders();
  // The display window hands a new live backup writer over (the receiver
  // feeds, stops and deletes it); StopLiveBackup ends it.
  void SetLiveBackupWriter(std::unique_ptr<ILiveBackupWriter> writer);
  void StopLiveBackup();
  bool HasLiveBackup();
  // The Pause button during live video: frozen pictures hold the decoders
  // back, and a running live backup starts a new segment at the freeze.
  // Returns whether live video is paused now.
  bool ToggleLivePause();
  // Test seams: the pauses StopLive (after LIVE_STOP) and StopLiveBackup take.
  void SetStopPauses(int liveStopMs, int backupStopMs) {
    m_liveStopPauseMs = liveStopMs;
    m_backupStopPauseMs = backupStopMs;
  }

  // ---- The stream serial ----
  uint32_t StreamSerial() const { return m_nStreamSerial.load(); }
  void NewStreamSerial() { ++m_nStreamSerial; }

  // ---- Receive thread ----
  // The audio bit of a message header changed to `on`.
  void OnAudioBit(bool on);
  // The teardown: nothing of live video keeps running.
  void Shutdown();

  // ---- Facts ----
  bool IsLiveOn() const override { return m_bLiveOn.load(); }
  bool IsLiveRequestPending() const override { return m_bLiveRequestPending.load(); }
  bool IsLivePaused() const { return m_bLivePaused.load(); }
  // Whether the live backup refuses records until its queue has drained.
  bool IsBackupOverflowing() const { return m_bBackupOverflow.load(); }
  uint16_t LiveDropMask() const { return m_wLiveDropMask.load(); }
  const CLiveCounts& Counts() const { return m_counts; }
  // Called on the receive thread for every live video frame taken whole,
  // just before it is queued (channel, word 3 of its header); null by
  // default. Set before connecting; benchmarks time the path with it.
  using FrameObserver = void (*)(void* context, int channel, uint32_t frameTime);
  void SetFrameObserver(FrameObserver observer, void* context) {
    m_pFrameObserver = observer;
    m_pFrameContext = context;
  }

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
  // A whole message in the collecting buffer.
  void HandleLiveMessage(const NetHeader& h, const uint8_t* buf, size_t length);
  void HandleLiveAudio(const NetHeader& h, const uint8_t* buf, size_t length);
  void HandleLiveVideo(const NetHeader& h, const uint8_t* buf, size_t length);

  INetLink& m_link;
  const IRecorderSession& m_session;
  INetOwner* m_owner;
  CPaneStreams& m_streams;
  CPtzControl& m_ptz;

  std::atomic<bool> m_bLiveOn{false};
  std::atomic<bool> m_bLiveRequestPending{false};
  std::atomic<bool> m_bLivePaused{false};
  std::atomic<uint32_t> m_nStreamSerial{0};
  std::atomic<uint16_t> m_wLiveDropMask{0};
  std::atomic<uint16_t> m_nBackupAudioMask{0};
  std::atomic<bool> m_bBackupOverflow{false};
  std::atomic<bool> m_bBackupStopping{false};
  CLiveCounts m_counts;

  int m_liveStopPauseMs = 50;
  int m_backupStopPauseMs = 100;
  FrameObserver m_pFrameObserver = nullptr;
  void* m_pFrameContext = nullptr;

  // Live data is collected here and nowhere else (receive thread only):
  // remote playback collects in a buffer of its own.
  CCollector m_collector{kLiveCollectBytes};

  std::mutex m_csBackup;
  std::unique_ptr<ILiveBackupWriter> m_pLiveBackup;
};

}  // namespace vidarc
