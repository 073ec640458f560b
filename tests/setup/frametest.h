#pragma once
// What the setup frame's window tests share: the frame's view of the main
// window (a session whose facts the test sets, a sender that keeps what is
// sent, and the reply sink the frame registers) and a click as the mouse
// gives it.
#include <QCoreApplication>
#include <cstdint>
#include <mutex>
#include <vector>

#include "fakes/recorderwindow.h"
#include "fakes/session.h"
#include "net/recorderwindow.h"
#include "net/screennet.h"
#include "uitest.h"

namespace vidarc::test {

// Keeps every message sent through it, whole.
class RecordingSender : public INetSender {
 public:
  bool SendHeader(NetHeader header, const void* payload, size_t length) override {
    std::vector<uint8_t> m(kNetHeaderSize);
    EncodeHeader(header, m.data());
    const auto* p = static_cast<const uint8_t*>(payload);
    if (p) m.insert(m.end(), p, p + length);
    sent.push_back(std::move(m));
    return true;
  }
  bool SendRaw(const uint8_t* buf, size_t length) override {
    sent.emplace_back(buf, buf + length);
    return true;
  }
  bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>&) override {
    return SendRaw(buf, length);
  }
  std::vector<std::vector<uint8_t>> sent;
};

class FakeOwner : public fakes::RecorderWindowOwner {
 public:
  INetSender* Sender() override { return session.connected ? &sender : nullptr; }
  const IRecorderSession& Session() const override { return session; }
  void SetReplySink(ReplyWindow which, IReplySink* s) override {
    if (which == ReplyWindow::kRemoteSetup) sink = s;
  }
  fakes::Session session;
  RecordingSender sender;
  IReplySink* sink = nullptr;
};

inline void Click(QWidget* w, QPoint at = QPoint(5, 5)) {
  Press(w, at);
  Release(w, at);
  QCoreApplication::processEvents();
}

}  // namespace vidarc::test
