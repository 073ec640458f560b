#pragma once
// The setup frame's exchange with its caller and the connection, free of
// widgets: the configuration record the frame edits (loaded from the bytes
// it is given), the bytes to send once the operator says OK (the caller's
// buffer rewritten with them too), and the queue through which the
// connection's replies reach the frame while it is open.
//
// The record holds passwords: it is wiped when the frame ends and when the
// exchange goes; the bytes to send outlive the frame only after OK, until
// the caller wipes them.
//
// Ownership: the frame (CRemoteSetupDlg, remotesetup.h) owns it for its
// whole life; the caller's buffer is borrowed for that time.
//
// Threads: user-interface thread only. The connection's thread only posts
// into the reply queue (under its lock), which wakes the frame's message
// port with WM_RECORDER_REPLY.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/configrecord.h"
#include "net/recorderwindow.h"
#include "net/replysink.h"

namespace vidarc {

class CSetupExchange {
 public:
  // `configBuf` holds the record as received, `length` bytes of it (at most
  // kConfigRecordMax are read); the frame's replies go to `frame` once
  // registered with `owner` (null: no recorder).
  CSetupExchange(IRecorderWindowOwner* owner, HWND frame, uint8_t* configBuf, size_t length);
  ~CSetupExchange();
  CSetupExchange(const CSetupExchange&) = delete;
  CSetupExchange& operator=(const CSetupExchange&) = delete;

  // The record the frame's pages edit.
  ConfigRecord& Record() { return m_record; }
  // OK: the record becomes the bytes to send, and the caller's buffer is
  // rewritten with them.
  void StoreRecord();
  // The frame ends: the record is wiped, and the bytes to send too unless OK
  // gave them.
  void EndExchange(bool ok);
  // The bytes to send: the record after OK, empty otherwise.
  const std::vector<uint8_t>& RecordToSend() const { return m_sendBytes; }
  // Forgets the bytes to send (wiped), once the exchange no longer needs them.
  void WipeRecordToSend() { WipeBytes(m_sendBytes); m_sendBytes.clear(); }
  // The caller's buffer the frame edits.
  uint8_t* ConfigBuffer() const { return m_pConfig; }
  // The recorder's replies waiting for the frame, oldest first.
  std::vector<std::unique_ptr<RecorderReply>> TakeReplies() { return m_replies.TakeReplies(); }

 private:
  uint8_t* m_pConfig;
  ConfigRecord m_record;
  std::vector<uint8_t> m_sendBytes;
  CReplyQueue m_replies;
  CReplyRegistration m_registration;
};

}  // namespace vidarc
