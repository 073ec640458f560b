#pragma once
// What the windows that talk to the recorder (the remote search window, the
// setup frame, the firmware dialog) use of the main window and its
// connection (IRecorderWindowOwner): the connection to send through, its
// session, facts, rights and clock notices, the place of their reply
// sinks, the operator's date order, whether a local recording plays, and
// the status reports. It answers from reaches to the connection's
// capabilities (each null while disconnected), the settings in effect, the
// window's state and the status reporter; it holds no part. The parts that
// open these windows are handed it (mainparts.cpp).
//
// User-interface thread only.
#include "app/netreach.h"
#include "net/recorderwindow.h"

namespace vidarc {

class IStatusReporter;
class CLocalSetupMembers;
class CMainState;
class CSessionView;
class CReplySinks;

class CRecorderWindows : public IRecorderWindowOwner {
 public:
  struct Parts {
    IStatusReporter& status;             // the windows' status reports
    const CLocalSetupMembers& settings;  // the date order
    const CMainState& state;             // whether a local recording plays
    // Of the connection, each null while disconnected:
    NetReach<INetSender> sender;
    NetReach<const CSessionView> session;
    NetReach<CReplySinks> sinks;
    NetReach<const CSessionFacts> facts;
    NetReach<const CRecorderRights> rights;
    NetReach<CRecorderClock> clock;
  };
  explicit CRecorderWindows(Parts parts) : m_parts(std::move(parts)) {}

  INetSender* Sender() override { return m_parts.sender.get(); }
  const IRecorderSession& Session() const override;
  void SetReplySink(ReplyWindow which, IReplySink* sink) override;
  const CSessionFacts* Facts() const override { return m_parts.facts.get(); }
  const CRecorderRights* Rights() const override { return m_parts.rights.get(); }
  CRecorderClock* Clock() override { return m_parts.clock.get(); }
  int DateFormat() const override;
  bool HasLocalPlayer() const override;
  void PostStatus(int kind, int code) override;

 private:
  Parts m_parts;
};

}  // namespace vidarc
