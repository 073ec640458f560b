/*
 * Carries out the steps by which remote playback takes the panes, the sound and the playback
 * buttons from live video and hands them back. Each step is a thin call into the owner, the link's
 * posted button looks or CPaneStreams, and the caller sets their order.
 */
#include "net/playpanes.h"

#include <chrono>
#include <thread>

namespace vidarc {

CPlayPanes::CPlayPanes(INetLink& link, INetOwner* owner, CPaneStreams& streams)
    : m_link(link), m_owner(owner), m_streams(streams) {}

void CPlayPanes::Open(int channels) {
  m_owner->PlaybackStarting(channels);
  m_streams.Decoders().MakeVideoThreads(channels, kDisplayRemotePlay);
}

void CPlayPanes::Show() {
  for (int id = IDC_PLAY_FIRST; id <= IDC_PLAY_LAST; ++id)
    if (id != IDC_PLAY_RECORD) m_link.PostButtonLook(id, ButtonLook::kNormal);
  // The button at IDC_PLAY_FIRST + 2, which ShowDirection treats as forward, starts lit.
  m_link.PostButtonLook(IDC_PLAY_FIRST + 2, ButtonLook::kLit);
  PostMessage(m_owner->NetOwnerWindow(), WM_SHOW_CLOCK, 0, 0);
  PostMessage(m_owner->NetOwnerWindow(), WM_SHOW_SUBBAR, 0, 0);
  m_streams.Audio().ForgetAudioChannel();
}

void CPlayPanes::ShowDirection(int backward, int forward, int pause) {
  auto look = [](int v) { return v ? ButtonLook::kLit : ButtonLook::kNormal; };
  m_link.PostButtonLook(IDC_PLAY_FIRST + 1, look(backward));
  m_link.PostButtonLook(IDC_PLAY_FIRST + 2, look(forward));
  m_link.PostButtonLook(IDC_PLAY_PAUSE, look(pause));
}

void CPlayPanes::Close() {
  // What the sound still holds of the playback is not played out.
  m_streams.Audio().PauseAudio(true);
  m_streams.Audio().StopAudioThread();
  m_streams.Decoders().StopVideoThreads();
  // The direction and pause looks go back to normal before every playback button but the recording
  // switch is disabled.
  for (int id = IDC_PLAY_FIRST + 1; id <= IDC_PLAY_PAUSE; ++id) m_link.PostButtonLook(id, ButtonLook::kNormal);
  for (int id = IDC_PLAY_FIRST; id <= IDC_PLAY_LAST; ++id)
    if (id != IDC_PLAY_RECORD) m_link.PostButtonLook(id, ButtonLook::kDisabled);
  m_owner->PlaybackEnded();
}

void CPlayPanes::ReturnToLive(int pauseMs) {
  m_streams.Audio().StopAudioThread();
  // The sleep blocks the calling thread for pauseMs before live video is asked for.
  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  m_streams.ReturnToLive();
}

}  // namespace vidarc
