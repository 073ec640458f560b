#pragma once
// What live video and remote playback share, below both: the decoding
// threads (CLiveDecoders) and the sound (CLiveAudio) that either feeds, the
// hand-over of an audio block to the sound, the requests for the channels
// the display shows (LIVE_REQ during live video, PLAY_VIEW_CH during remote
// playback) and the rules that pass the panes from one stream to the other:
// live video waits while a playback request waits for its answer, playback
// stops live video when the recorder accepts it, and live video comes back
// when playback fails. Live video (CLiveReceiver) and remote playback
// (CRemotePlayer) each hold this part and never each other; it sees them
// only through ILiveStream and IPlaybackStream.
//
// Threads and lifetimes:
//  - the connection's capabilities make it before live video and remote
//    playback and destroy it after them; they attach both streams once both
//    are made, before any thread of the connection runs, and the streams
//    are never changed after that;
//  - the receive thread hands audio blocks over, stops live video at a
//    playback's acknowledgement and asks for it again after a failure; the
//    user-interface thread asks for the shown channels; either asks whether
//    a playback request waits, when live video is asked for;
//  - the decoding threads and the sound keep their own contracts
//    (livedecoders.h, liveaudio.h); this part adds no lock and no state
//    that changes after the attach.
#include <cstddef>
#include <cstdint>

#include "net/liveaudio.h"
#include "net/livedecoders.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "util/session.h"

namespace vidarc {

class CSessionFacts;

// An audio block, of live video or of a playback, is laid out as an audio
// record of the recordings (recformat.h): a head of kAudioRecordHeaderSize
// bytes with kAudioRecordMagic in its word 4, and a block of kAudioBlockSize
// bytes for each channel with sound; on the wire those channels are the
// mask in its word 9.

// Whether a whole message is an audio block (long enough for its head and
// marked as one).
bool IsAudioBlock(const uint8_t* buf, size_t length);
// The records an audio block's mask names, or -1 when the block is shorter
// than its head and those records.
int AudioBlockRecords(const uint8_t* buf, size_t length);

// Live video as the other stream's rules and the channel requests see it.
class ILiveStream {
 public:
  virtual ~ILiveStream() = default;
  // The recorder has reported its live channels.
  virtual bool IsLiveOn() const = 0;
  // Live video was asked for and the recorder has not answered yet.
  virtual bool IsLiveRequestPending() const = 0;
  virtual void SendLiveRequest() = 0;
  virtual void StopLive() = 0;
};

// Remote playback as the other stream's rules and the channel requests see
// it.
class IPlaybackStream {
 public:
  virtual ~IPlaybackStream() = default;
  // The recorder has accepted a playback that has not ended.
  virtual bool IsPlaybackOn() const = 0;
  // A playback request waits for its answer (one that waited too long is
  // forgotten).
  virtual bool IsPlayRequestPending() = 0;
  // The channels the playback was asked for.
  virtual uint32_t PlaybackChannels() const = 0;
};

class CPaneStreams {
 public:
  CPaneStreams(INetLink& link, const IRecorderSession& session, INetOwner* owner, const CSessionFacts& facts);
  CPaneStreams(const CPaneStreams&) = delete;
  CPaneStreams& operator=(const CPaneStreams&) = delete;

  // The two streams, once both are made (see the top of this file).
  void Attach(ILiveStream& live, IPlaybackStream& play) {
    m_live = &live;
    m_play = &play;
  }

  // ---- What both feed ----
  // The decoding threads.
  CLiveDecoders& Decoders() { return m_decoders; }
  // The sound: the audio thread, the audio mask and the selected channel.
  CLiveAudio& Audio() { return m_audio; }
  const CLiveAudio& Audio() const { return m_audio; }
  // An audio block to the sound (receive thread): the audio mask is its
  // mask, and the record of the selected channel goes to the audio thread.
  // False, with nothing taken, when the block is shorter than its mask
  // says.
  bool TakeAudioBlock(const uint8_t* buf, size_t length);

  // ---- The channel requests (user-interface thread) ----
  // The display's shown channels changed: during live video the recorder is
  // asked for them (LIVE_REQ); during remote playback, where the recorder
  // knows the command, for those of them that play back (PLAY_VIEW_CH).
  void AskForShownChannels(uint16_t shown);
  // The same for a restored screen layout, which may come before the
  // recorder has confirmed live video: while the live request is still
  // unanswered the recorder is asked for the channels all the same.
  void AskForLayoutChannels(uint16_t shown);

  // ---- Passing the panes between the streams ----
  // Whether a playback request waits for its answer: live video is not
  // asked for meanwhile.
  bool IsPlayRequestPending() { return m_play->IsPlayRequestPending(); }
  // The recorder accepted a playback: live video stops if it runs or was
  // asked for.
  void ClearLiveForPlayback();
  // A playback failed: live video is asked for again.
  void ReturnToLive() { m_live->SendLiveRequest(); }

 private:
  friend struct CScreenNetTestAccess;

  INetLink& m_link;
  const CSessionFacts& m_facts;
  ILiveStream* m_live = nullptr;
  IPlaybackStream* m_play = nullptr;

  CLiveDecoders m_decoders;
  CLiveAudio m_audio;
};

}  // namespace vidarc
