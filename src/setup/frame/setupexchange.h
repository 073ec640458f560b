#pragma once
// The setup frame's exchange with its caller and the connection, free of
// widgets: the configuration record the frame edits (handed to it whole),
// the record it hands back once the operator says OK, and the queue through
// which the connection's replies reach the frame while it is open.
//
// The record holds passwords: it travels by moves only, so that the frame
// holds the one copy there is while it runs. Cancel and the frame's end
// wipe it; after OK it waits, unchanged, until the caller takes it (or the
// exchange goes, which wipes it).
//
// Ownership: the frame (CRemoteSetupDlg, remotesetup.h) owns it for its
// whole life.
//
// Threads: user-interface thread only. The connection's thread only posts
// into the reply queue (under its lock), which wakes the frame's message
// port with WM_RECORDER_REPLY.
#include <memory>
#include <vector>

#include "config/configrecord.h"
#include "net/recorderwindow.h"
#include "net/replysink.h"

namespace vidarc {

class CSetupExchange {
 public:
  // `record` is the record as the recorder sent it (its bytes past what the
  // pages edit go back as they came); the frame's replies go to `frame`
  // once registered with `owner` (null: no recorder).
  CSetupExchange(IRecorderWindowOwner* owner, HWND frame, ConfigRecord record);
  ~CSetupExchange();
  CSetupExchange(const CSetupExchange&) = delete;
  CSetupExchange& operator=(const CSetupExchange&) = delete;

  // The record the frame's pages edit (empty once the frame has ended).
  ConfigRecord& Record() { return m_record; }
  // The frame ends: after OK the record edited becomes the one to send,
  // otherwise it is wiped.
  void EndExchange(bool ok);
  // The record to send: the one edited after OK, empty otherwise.
  const ConfigRecord& RecordToSend() const { return m_toSend; }
  // Hands the record to send over to the caller; the exchange keeps nothing
  // of it.
  ConfigRecord TakeRecordToSend() { return std::move(m_toSend); }
  // Forgets the record to send (wiped), once nobody will send it.
  void WipeRecordToSend() { m_toSend.Wipe(); }
  // The recorder's replies waiting for the frame, oldest first.
  std::vector<std::unique_ptr<RecorderReply>> TakeReplies() { return m_replies.TakeReplies(); }

 private:
  ConfigRecord m_record;
  ConfigRecord m_toSend;
  CReplyQueue m_replies;
  CReplyRegistration m_registration;
};

}  // namespace vidarc
