#pragma once
// Puts a connection into states that no reply of the recorder makes yet
// (remote playback, downloads, two-way audio come with their own work), so
// that the commands that depend on them are tested now. Tests only.
#include <string>

#include "net/screennet.h"
#include "util/text.h"

namespace vidarc {

struct CScreenNetTestAccess {
  static void SetRemotePlay(CScreenNet& n, bool on, int playMode = 0, uint32_t searchMask = 0) {
    n.m_parts.m_play.m_progress.m_bOn = on;
    n.m_parts.m_play.m_progress.m_nPlayMode = playMode;
    n.m_parts.m_play.m_request.m_nSearchChannelMask = searchMask;
  }
  static void SetTransfer(CScreenNet& n, bool on) { n.m_parts.m_transfer.m_bTransferOn = on; }
  static void SetListen(CScreenNet& n, bool on) { n.m_parts.m_audio.m_bListenOn = on; }
  static void SetViewChSupported(CSessionFacts& f, bool on) { f.m_bViewChSupported = on; }
  static void SetViewChSupported(CScreenNet& n, bool on) { SetViewChSupported(n.m_parts.m_facts, on); }
  // Stands a panel in (its handle) as if the main window had made it.
  static void SetPtzPanel(CScreenNet& n, HWND panel) { n.m_parts.m_ptz.m_hPtzPanel = panel; }
  static void SetSpaceReport(CScreenNet& n, int need, int free) {
    n.m_parts.m_transfer.m_nNeedSpace = need;
    n.m_parts.m_transfer.m_nFreeSpace = free;
  }
  static void SetRelayState(CScreenNet& n, uint8_t state) { n.m_parts.m_config.m_nRelayState = state; }
  static void SetNewSegment(CScreenNet& n, bool on) { n.m_parts.m_play.m_progress.m_bNewSegment = on; }
  // Live video as if the recorder had reported its channels.
  static void SetLiveOn(CScreenNet& n, bool on) { n.m_parts.m_live.m_bLiveOn = on; }
  static void SetAudioMask(CScreenNet& n, uint32_t mask) { n.m_parts.m_streams.m_audio.m_nAudioMask = mask; }
  static void SetStreamSerial(CScreenNet& n, uint32_t serial) { n.m_parts.m_live.m_nStreamSerial = serial; }
  // The receive dispatch's registrations.
  static int RefusedCommands(const CScreenNet& n) { return n.m_receive.Commands().Refused(); }
  static bool IsRegistered(const CScreenNet& n, uint16_t command) { return n.m_receive.Commands().IsRegistered(command); }
  // The login as it was kept.
  static std::string Address(const CScreenNet& n) { return FieldToBytes(n.m_parts.m_facts.m_szAddress, sizeof n.m_parts.m_facts.m_szAddress); }
  static std::string UserId(const CScreenNet& n) { return FieldToBytes(n.m_parts.m_facts.m_szUserID, sizeof n.m_parts.m_facts.m_szUserID); }
  static std::string Description(const CScreenNet& n) {
    return FieldToBytes(n.m_parts.m_facts.m_szDescription, sizeof n.m_parts.m_facts.m_szDescription);
  }
};

}  // namespace vidarc
