#pragma once
// The requests of the remote search window and the replies they wait for:
// a request sets the window busy and names the reply it awaits; the reply
// (or its refusal) ends busy, fills the window's tables and opens the panel
// that shows it. A late reply after Cancel, or one nobody asked for, changes
// nothing. The window (CRemoteSearchDlg) owns one and hands it each reply it
// takes from its reply queue.
//
// Threads: user-interface thread only.
#include <array>
#include <cstddef>
#include <cstdint>

#include "search/searchroles.h"

namespace vidarc {

class CRemoteSearchDlg;
struct RecorderReply;
struct RemotePlayState;

class CSearchRequests : public ISearchRequests {
 public:
  explicit CSearchRequests(CRemoteSearchDlg& dlg) : m_dlg(dlg) {}
  CSearchRequests(const CSearchRequests&) = delete;
  CSearchRequests& operator=(const CSearchRequests&) = delete;

  void RequestPlayMonthInfo() override;
  void RequestTransMonthInfo() override;
  void RequestLogInfo() override;
  void RequestStatusInfo() override;
  bool SendRequest(uint16_t command, const uint8_t* body, size_t length, uint16_t awaited) override;
  void StartPlay(uint16_t command, const std::array<uint8_t, 24>& body, const RemotePlayState& state,
                 bool saveTables) override;

  // A reply taken from the window's queue.
  void OnReply(const RecorderReply& reply);

 private:
  CRemoteSearchDlg& m_dlg;
};

}  // namespace vidarc
