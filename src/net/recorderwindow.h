#pragma once
// What a window that talks to the recorder (remote search, remote setup,
// firmware upgrade) needs of the main window: the connection to send
// through, the session's facts, and the place to register its reply sink
// (replysink.h). The main window implements it; while there is no
// connection the sender is null and a sink registers nowhere. What one of
// these windows needs beside it (the search windows' connection, the
// download host, the channels' stills, the owner's box) it is handed in its
// constructor too.
//
// User-interface thread.
#include "util/session.h"
#include "net/replysink.h"

namespace vidarc {

class INetSender;
class CSessionFacts;
class CRecorderRights;
class CRecorderClock;

class IRecorderWindowOwner {
 public:
  virtual ~IRecorderWindowOwner() = default;
  virtual INetSender* Sender() = 0;
  virtual const IRecorderSession& Session() const = 0;
  // Registers (null: unregisters) the window's sink with the connection.
  virtual void SetReplySink(ReplyWindow which, IReplySink* sink) = 0;
  // The connection's records of the recorder (hello, blocks), the account's
  // rights and the recorder's clock notices; null without a connection.
  virtual const CSessionFacts* Facts() const = 0;
  virtual const CRecorderRights* Rights() const = 0;
  virtual CRecorderClock* Clock() = 0;
  // The operator's date order of the local settings: 0 year-month-day,
  // 1 month-day-year, 2 day-month-year.
  virtual int DateFormat() const = 0;
  // Whether a local recording is playing (its player and a remote playback
  // never run together).
  virtual bool HasLocalPlayer() const = 0;
  // A status report (WM_STATUS_BOX kind and code), shown by the main window
  // once the caller's handler has returned.
  virtual void PostStatus(int kind, int code) = 0;
};

// A window's registration for as long as it lives.
class CReplyRegistration {
 public:
  CReplyRegistration(IRecorderWindowOwner* owner, ReplyWindow which, IReplySink* sink)
      : m_owner(owner), m_which(which) {
    if (m_owner) m_owner->SetReplySink(m_which, sink);
  }
  ~CReplyRegistration() {
    if (m_owner) m_owner->SetReplySink(m_which, nullptr);
  }
  CReplyRegistration(const CReplyRegistration&) = delete;
  CReplyRegistration& operator=(const CReplyRegistration&) = delete;

 private:
  IRecorderWindowOwner* m_owner;
  ReplyWindow m_which;
};

}  // namespace vidarc
