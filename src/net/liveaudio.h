#pragma once
// The sound of live video and of remote playback: the audio thread the
// blocks go to, the channels with sound in the last block (the audio mask),
// the selected channel and the requests that turn the recorder's sound on
// and off.
//
// Threads:
//  - the user-interface thread chooses the channel; the selected channel is
//    its alone: the receive thread only reads it (for the record of each
//    block) and posts a changed audio mask through the owner
//    (INetOwner::AudioMaskChanged), which comes back as OnAudioMask;
//  - the user-interface thread, and the receive thread when live video or
//    playback starts or ends, start and stop the audio thread; remote
//    playback holds and releases its sound;
//  - the masks are atomics; the audio thread is guarded by m_csAudio, held
//    for one hand-over only, never across a wait.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/livesinks.h"
#include "net/netlink.h"
#include "net/netowner.h"

namespace vidarc {

class CLiveAudio {
 public:
  CLiveAudio(INetLink& link, INetOwner* owner);
  CLiveAudio(const CLiveAudio&) = delete;
  CLiveAudio& operator=(const CLiveAudio&) = delete;

  // ---- The recorder's sound and the audio thread ----
  void SendAudioOn();
  void SendAudioOff();
  void StartAudioThread(bool live);
  // Stops the audio thread; with drainFirst what it holds plays out first.
  void StopAudioThread(bool drainFirst = false);
  // Remote playback's hold on the sound (nothing without an audio thread).
  void PauseAudio(bool pause);
  void StopAudioBuffer();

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

  // ---- Receive thread ----
  // The mask of the block being taken (0: the recorder's sound went off).
  void SetAudioMask(uint32_t mask) { m_nAudioMask = mask; }
  // A block's records (`records` of them behind `first`, in the order of
  // `mask`): the owner hears of a new mask, and the record of the channel
  // selected now (with none yet, the block's first channel) goes to the
  // audio thread.
  void PlayRecord(uint32_t mask, const uint8_t* first, int records);

  // ---- Facts (any thread) ----
  uint32_t AudioMask() const { return m_nAudioMask.load(); }
  int AudioChannel() const { return m_nAudioChannel.load(); }

 private:
  friend struct CScreenNetTestAccess;

  INetLink& m_link;
  INetOwner* m_owner;

  std::atomic<uint32_t> m_nAudioMask{0};
  // The selected channel: written on the user-interface thread only, read
  // by the receive thread.
  std::atomic<int> m_nAudioChannel{-1};
  int m_nLastAudioMask = 0;  // user-interface thread
  // The mask last posted to the owner (-1: post the next one whatever it is).
  std::atomic<int> m_nPostedAudioMask{-1};

  std::mutex m_csAudio;
  std::unique_ptr<ILiveAudioSink> m_pAudioThread;
};

}  // namespace vidarc
