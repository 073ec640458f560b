#pragma once
// The live half of a connection: the live request and its stop, the
// recorder's channel report, reassembly of live data (on CCollector) into
// whole frames and audio blocks, and their hand-over to the decoding
// threads (CLiveDecoders, which it owns), to the sound (CLiveAudio, which it
// owns) and to the live backup writer. It also keeps the facts of live
// video the session answers with: live on and the drop mask, and the stream
// serial that pictures carry; the audio mask and the selected channel are
// the sound's.
//
// It registers and answers the live commands (LIVE_CHANNEL_INFO, LIVE_DATA,
// LIVE_NACK, LIVE_STOP_NACK), and asks the recorder for the channels the
// display shows (LIVE_REQ, or PLAY_VIEW_CH during remote playback).
//
// Threads:
//  - the receive thread runs the RecvFn_ handlers and calls OnAudioBit, and
//    SendLiveRequest right after the login;
//  - the user-interface thread calls the other commands;
//  - the decoding threads and the sound keep their own contracts
//    (livedecoders.h, liveaudio.h);
//  - every flag and mask is an atomic; the backup writer is guarded by
//    m_csBackup, held for one hand-over only, never across a wait.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/liveaudio.h"
#include "net/livedecoders.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

class CPtzControl;
class CRemotePlayer;
class CSessionFacts;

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

class CLiveReceiver {
 public:
  // What live video waits for or closes besides its own state.
  struct Parts {
    CRemotePlayer& play;
    CPtzControl& ptz;
    const CSessionFacts& facts;
  };
  CLiveReceiver(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts);
  ~CLiveReceiver();
  CLiveReceiver(const CLiveReceiver&) = delete;
  CLiveReceiver& operator=(const CLiveReceiver&) = delete;

  void Register(CCommandTable& table);

  // ---- Commands ----
  void SendLiveRequest();
  void StopLive();
  // The display's shown channels changed: during live video the recorder is
  // asked for them (LIVE_REQ); during remote playback, where the recorder
  // knows the command, for those of them that play back (PLAY_VIEW_CH).
  void AskForShownChannels(uint16_t shown);
  // The same for a restored screen layout, which may come before the
  // recorder has confirmed live video: while the live request is still
  // unanswered the recorder is asked for the channels all the same.
  void AskForLayoutChannels(uint16_t shown);
  // Remote playback's audio block (receive thread): the record of the
  // selected channel to the audio thread, as with live audio; false when
  // the block is shorter than its mask says.
  bool TakeAudioBlock(const NetHeader& h, const uint8_t* buf, size_t length);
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

  // ---- Its parts ----
  // The decoding threads (remote playback's too).
  CLiveDecoders& Decoders() { return m_decoders; }
  // The sound: the audio thread, the audio mask and the selected channel.
  CLiveAudio& Audio() { return m_audio; }
  const CLiveAudio& Audio() const { return m_audio; }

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
  void HandleLiveAudio(const NetHeader& h, const uint8_t* buf, size_t length, uint32_t mask);
  void HandleLiveVideo(const NetHeader& h, const uint8_t* buf, size_t length);

  INetLink& m_link;
  const IRecorderSession& m_session;
  INetOwner* m_owner;
  CRemotePlayer& m_play;
  CPtzControl& m_ptz;
  const CSessionFacts& m_facts;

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

  CLiveDecoders m_decoders;
  CLiveAudio m_audio;
  std::mutex m_csBackup;
  std::unique_ptr<ILiveBackupWriter> m_pLiveBackup;
};

}  // namespace vidarc
