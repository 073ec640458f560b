#pragma once
// The recorder's recording as a connection knows it: the status notice
// (REC_STATUS), the record commands of the toolbar (REC_ON_REQ and
// REC_OFF_REQ) and their answers, which light or darken the record button.
#include <atomic>

#include "net/commandtable.h"
#include "net/netlink.h"

namespace vidarc {

class CRecordingState {
 public:
  explicit CRecordingState(INetLink& link) : m_link(link) {}
  CRecordingState(const CRecordingState&) = delete;
  CRecordingState& operator=(const CRecordingState&) = delete;

  void Register(CCommandTable& table);

  void SendRecordOn() { m_link.Send(REC_ON_REQ); }
  void SendRecordOff() { m_link.Send(REC_OFF_REQ); }
  bool IsRecordOn() const { return m_bRecordOn.load(); }

 private:
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_RecStatus(const NetHeader& h);
  bool RecvFn_RecAnswer(const NetHeader& h);

  INetLink& m_link;
  std::atomic<bool> m_bRecordOn{false};
};

}  // namespace vidarc
