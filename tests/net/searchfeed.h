#pragma once
// The connection fed through a socket pair, with the remote search window's
// sink and the status reports it posts: the fixture of the search reply and
// download tests.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "fakes/feednet.h"
#include "fakes/owners.h"
#include "net/screennet.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

using fakes::FeedNet;

Bytes Message(uint16_t command, const Bytes& payload, bool last) { return fakes::WireMessage(command, payload, last); }

Bytes Reason(int r, size_t extra = 0) {
  Bytes b(4 + extra);
  PutBE32(b.data(), uint32_t(r));
  return b;
}

// The window's side: every reply and close request, in order.
class Sink : public IReplySink {
 public:
  void PostReply(std::unique_ptr<RecorderReply> r) override { replies.push_back(std::move(r)); }
  void PostClose() override { ++closes; }
  void PostNotice(UINT, WPARAM) override {}
  std::vector<std::unique_ptr<RecorderReply>> replies;
  int closes = 0;
};

// Status reports the connection posts to its owner's window.
struct StatusWindow {
  StatusWindow()
      : port([this](UINT msg, WPARAM, LPARAM l) {
          if (msg == WM_STATUS_BOX) statuses.push_back(int(l));
          return LRESULT(0);
        }) {}
  CMsgPort port;
  std::vector<int> statuses;
};

void Add2(Bytes& s, const Bytes& m) { s.insert(s.end(), m.begin(), m.end()); }

class SearchReplies : public testing::Test {
 protected:
  void SetUp() override { SetUp2(); }
  void SetUp2() {
    status.statuses.clear();
    sink.replies.clear();
    sink.closes = 0;
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sv));
    owner.window = status.port.GetSafeHwnd();
    net = std::make_unique<FeedNet>(&owner);
    net->Live().SetStopPauses(0, 0);
    ASSERT_TRUE(net->AdoptSocket(m_sv[0]));
    net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, &sink);
  }
  void TearDown() override {
    if (!net) return;
    net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, nullptr);
    net.reset();
    ::close(m_sv[1]);
  }
  // Sends the bytes from a thread (they may exceed the socket's buffer) and
  // reads messages until the stream ends.
  int Run(const Bytes& b) {
    std::thread writer([&] {
      size_t at = 0;
      while (at < b.size()) {
        const ssize_t n = ::send(m_sv[1], b.data() + at, b.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += size_t(n);
      }
      ::shutdown(m_sv[1], SHUT_WR);
    });
    int n = 0;
    while (net->ReceiveMessage()) ++n;
    writer.join();
    QCoreApplication::processEvents();
    return n;
  }
  static void Add(Bytes& s, const Bytes& m) { s.insert(s.end(), m.begin(), m.end()); }


  fakes::NetOwner owner;
  StatusWindow status;
  Sink sink;
  std::unique_ptr<FeedNet> net;

 protected:
  int m_sv[2] = {-1, -1};
};

}  // namespace
