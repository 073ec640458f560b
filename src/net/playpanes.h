#pragma once
// The panes, the sound and the playback buttons as remote playback takes
// them over from live video and hands them back: the display in playback
// mode before the decoding threads start, the playback's sound thread, the
// buttons, the clock and the sub-toolbar as a playback starts; the channels
// the recorder reports; the buttons' looks after a command; and, as the
// playback ends, its sound and decoding threads stopped, the buttons
// disabled, and after a failure live video asked for again. What the
// panes are fed by (the decoding threads and the sound that live video
// shares) is CPaneStreams's; the decisions of when are the remote player's.
//
// Threads: the receive thread starts the playback on the panes and hands
// them back after a failure; the user-interface thread ends the playback
// and shows a command's looks. It keeps no state of its own: the owner
// applies what it posts on its user-interface thread.
#include <cstdint>

#include "net/netlink.h"
#include "net/netowner.h"
#include "net/panestreams.h"

namespace vidarc {

class CPlayPanes {
 public:
  CPlayPanes(INetLink& link, INetOwner* owner, CPaneStreams& streams);
  CPlayPanes(const CPlayPanes&) = delete;
  CPlayPanes& operator=(const CPlayPanes&) = delete;

  // ---- A playback starts (receive thread), in this order ----
  // Live video leaves the panes.
  void LeaveLive() { m_streams.ClearLiveForPlayback(); }
  // The display is in playback mode for `channels` channels, then the
  // decoding threads start.
  void Open(int channels);
  // The playback's sound thread takes live's place.
  void StartSound() { m_streams.Audio().StartAudioThread(false); }
  // The playback buttons, the clock and the sub-toolbar show; the sound
  // picks its channel anew.
  void Show();
  // The channels the recorder plays back.
  void ShowChannels(uint16_t mask) { m_owner->LiveChannels(mask); }

  // ---- The operator's commands (user-interface thread) ----
  // What the sound holds is dropped before a command.
  void DropSound() { m_streams.Audio().StopAudioBuffer(); }
  // The backward, forward and pause buttons lit (1) or not (0).
  void ShowDirection(int backward, int forward, int pause);
  // The panes show what the command left them.
  void CommandDone() { m_owner->PlaybackCommandDone(); }

  // ---- The playback ends ----
  // Its sound and decoding threads stop, the buttons are disabled (but the
  // recording switch) and the display leaves playback mode.
  void Close();
  // After a failure: the sound thread stops and, `pauseMs` later, live video
  // is asked for again (receive thread).
  void ReturnToLive(int pauseMs);

 private:
  INetLink& m_link;
  INetOwner* m_owner;
  CPaneStreams& m_streams;
};

}  // namespace vidarc
