#pragma once
// A recorder window's owner with nothing behind it: no connection to send
// through, no session, no records, no reply sink, no local player, the
// first date order; the status reports are kept. Tests derive from it and
// give what their window needs.
#include <utility>
#include <vector>

#include "net/recorderwindow.h"

namespace fakes {

class RecorderWindowOwner : public vidarc::IRecorderWindowOwner {
 public:
  vidarc::INetSender* Sender() override { return nullptr; }
  const vidarc::IRecorderSession& Session() const override { return vidarc::NoSession(); }
  void SetReplySink(vidarc::ReplyWindow, vidarc::IReplySink*) override {}
  const vidarc::CSessionFacts* Facts() const override { return nullptr; }
  const vidarc::CRecorderRights* Rights() const override { return nullptr; }
  vidarc::CRecorderClock* Clock() override { return nullptr; }
  int DateFormat() const override { return 0; }
  bool HasLocalPlayer() const override { return localPlayer; }
  void PostStatus(int kind, int code) override { statuses.push_back({kind, code}); }

  bool localPlayer = false;
  std::vector<std::pair<int, int>> statuses;
};

}  // namespace fakes
