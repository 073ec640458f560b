#pragma once
// PTZ control as a connection drives it: the panel, the keypad and the dome
// pad the owner makes, the PTZ camera and the recorder's word on it, the
// panel's mode, a learning run in progress, the PTZ requests and the
// recorder's PTZ_CHANNEL_ACK.
//
// Threads: the pads' handles are written on the user-interface thread only;
// the receive thread reads them and only posts to them (a gone pad gets
// nothing). Everything a pad shows is changed through its handle on the
// user-interface thread or by a posted message. The state is atomics.
#include <atomic>

#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "util/session.h"

namespace vidarc {

class CPtzControl {
 public:
  CPtzControl(INetLink& link, const IRecorderSession& session, INetOwner* owner)
      : m_link(link), m_session(session), m_owner(owner) {}
  CPtzControl(const CPtzControl&) = delete;
  CPtzControl& operator=(const CPtzControl&) = delete;

  void Register(CCommandTable& table);

  // ---- User-interface thread ----
  // Opens the panel in a mode (kPtzModePan, kPtzModeZoom), or shows an open
  // one and switches it; a new panel asks the recorder about the chosen
  // camera.
  void OpenPtzPanel(int mode);
  // PTZ_CHANNEL_REQ for the PTZ channel in the panel's mode.
  void SendPtzChannel();
  // The display window made another channel the PTZ camera.
  void SetPtzChannel(int channel);
  // PTZ_MOVE_STOP, or PTZ_MOVE_REQ with the direction's code in the panel's
  // mode.
  void SendPtzMove(bool stop, int direction);
  // PTZ_MOVE_REQ of a keypad result (sub-command mode + 8, the number).
  void SendPtzPreset(int mode, int number);
  // A pad's own PTZ_MOVE_REQ (dome menu access, Sel, Prev).
  void SendPtzCommand(int subCommand);
  // Opens the keypad with a value, or ends a pending learning run.
  void OpenPtzPad(int value);
  // The panel's preset button: flag 0 (pressed) opens the keypad or ends a
  // learning run; other flags do nothing.
  void OnPtzPresetButton(int flag);
  // A learning run starts for `number` (the keypad's learn Set, OK).
  void StartLearningRun(int number);
  void ClosePtzPanel();
  void ClosePtzController();
  // Opens the dome pad (the panel enters its dome-menu mode) or brings it.
  void ShowPtzMenuPanel();
  void ClosePtzMenuPanel();
  // Live video stopped or the connection goes: all three pads close (any
  // thread).
  void ClosePtzPads();

  // The pads' handles (kNoWindow when closed).
  HWND PtzPanel() const { return LivePad(m_hPtzPanel); }
  HWND PtzKeypad() const { return LivePad(m_hPtzPad); }
  HWND DomePad() const { return LivePad(m_hDomePad); }
  int PtzChannel() const { return m_nPtzChannel.load(); }
  int PtzState() const { return m_nPtzState.load(); }
  int PtzMode() const { return m_nPtzMode.load(); }
  bool IsPresetPending() const { return m_bPresetPending.load(); }
  int PendingPreset() const { return m_nPendingPreset.load(); }
  // The panel is in its dome-menu mode (user-interface thread).
  bool IsPtzDomeMenu() const;

 private:
  friend struct CScreenNetTestAccess;

  bool RecvFn_PtzChannelAck(const NetHeader& h);
  static HWND LivePad(const std::atomic<HWND>& h);

  INetLink& m_link;
  const IRecorderSession& m_session;
  INetOwner* m_owner;
  // The pads' handles, the PTZ camera, its state (0 no answer yet, 1 no PTZ
  // there, 2 PTZ there), the panel's mode, and a learning run in progress
  // with its preset number.
  std::atomic<HWND> m_hPtzPanel{kNoWindow};
  std::atomic<HWND> m_hPtzPad{kNoWindow};
  std::atomic<HWND> m_hDomePad{kNoWindow};
  std::atomic<int> m_nPtzChannel{0};
  std::atomic<int> m_nPtzState{0};
  std::atomic<int> m_nPtzMode{0};
  std::atomic<bool> m_bPresetPending{false};
  std::atomic<int> m_nPendingPreset{0};
};

}  // namespace vidarc
