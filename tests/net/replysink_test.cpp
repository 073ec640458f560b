// The windows of the recorder as the connection reaches them: reply queues
// that take whole replies on the user-interface thread, registration for as
// long as a window lives, and the requests to close.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "fakes/owners.h"
#include "fakes/recorderwindow.h"
#include "net/recorderwindow.h"
#include "net/screennet.h"
#include "pump.h"

using namespace vidarc;

namespace {

// A window: its port gets the queue's wake-ups and the close requests.
struct Window {
  Window()
      : port([this](UINT m, WPARAM, LPARAM) -> LRESULT {
          if (m == WM_RECORDER_REPLY) ++wakeups;
          if (m == WM_CLOSE) ++closes;
          return 0;
        }),
        queue(port.GetSafeHwnd()) {}
  int wakeups = 0, closes = 0;
  CMsgPort port;
  CReplyQueue queue;
};

std::unique_ptr<RecorderReply> Reply(uint16_t command, uint8_t fill, size_t n) {
  auto r = std::make_unique<RecorderReply>();
  r->header = MakeHeader(command, uint16_t(n));
  r->payload.assign(n, fill);
  return r;
}

// The connection's side of the recorder windows, as the main window gives
// it to them.
class Owner : public fakes::RecorderWindowOwner {
 public:
  explicit Owner(CScreenNet* n) : net(n) {}
  INetSender* Sender() override { return net ? &net->Link() : nullptr; }
  const IRecorderSession& Session() const override { return net ? net->Session() : NoSession(); }
  void SetReplySink(ReplyWindow which, IReplySink* sink) override {
    if (net) net->Sinks().SetReplySink(which, sink);
  }
  CScreenNet* net;
};

}  // namespace

TEST(ReplySink, WholeRepliesArriveInOrderOnTheInterfaceThread) {
  Window w;
  // The receive thread posts; the window takes them when it is woken.
  std::thread receive([&] {
    for (int i = 0; i < 50; ++i) w.queue.PostReply(Reply(PLAY_INFO_DAY_ACK, uint8_t(i), 100 + size_t(i)));
    w.queue.PostReply(nullptr);  // nothing: ignored
  });
  receive.join();
  ASSERT_TRUE(testutil::Pump([&] { return w.wakeups == 50; }));
  const auto replies = w.queue.TakeReplies();
  ASSERT_EQ(replies.size(), 50u);
  for (size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i]->header.Command(), PLAY_INFO_DAY_ACK);
    ASSERT_EQ(replies[i]->payload.size(), 100 + i);
    EXPECT_EQ(replies[i]->payload.front(), uint8_t(i));
    EXPECT_EQ(replies[i]->payload.back(), uint8_t(i));
  }
  EXPECT_TRUE(w.queue.TakeReplies().empty());
}

TEST(ReplySink, AWindowIsRegisteredWhileItLivesAndClosedByTheConnection) {
  fakes::NetOwner netOwner;
  CScreenNet net(&netOwner);
  Owner owner(&net);
  Window setup, search;
  {
    CReplyRegistration r1(&owner, ReplyWindow::kRemoteSetup, &setup.queue);
    CReplyRegistration r2(&owner, ReplyWindow::kRemoteSearch, &search.queue);
    EXPECT_TRUE(net.Sinks().HasReplySink(ReplyWindow::kRemoteSetup));
    EXPECT_TRUE(net.Session().CommandState().searchWindowOpen);
    // Resetting the recorder's setup closes the setup frame only.
    net.Config().SendDbInit();
    ASSERT_TRUE(testutil::Pump([&] { return setup.closes == 1; }));
    EXPECT_EQ(search.closes, 0);
  }
  // Gone with its window: nothing reaches it any more.
  EXPECT_FALSE(net.Sinks().HasReplySink(ReplyWindow::kRemoteSetup));
  EXPECT_FALSE(net.Session().CommandState().searchWindowOpen);
  net.Config().SendDbInit();
  testutil::Pump([] { return false; }, 100);
  EXPECT_EQ(setup.closes, 1);
  // Without a connection a window registers nowhere.
  Owner none(nullptr);
  CReplyRegistration r(&none, ReplyWindow::kRemoteSearch, &search.queue);
  EXPECT_FALSE(none.Session().IsConnected());
}

TEST(ReplySink, TheTeardownClosesEveryOpenWindow) {
  fakes::NetOwner netOwner;
  CScreenNet net(&netOwner);
  Owner owner(&net);
  std::vector<std::unique_ptr<Window>> windows;
  std::vector<std::unique_ptr<CReplyRegistration>> registrations;
  for (int i = 0; i < kReplyWindows; ++i) {
    windows.push_back(std::make_unique<Window>());
    registrations.push_back(
        std::make_unique<CReplyRegistration>(&owner, ReplyWindow(i), &windows.back()->queue));
  }
  net.DestroyWindow();
  ASSERT_TRUE(testutil::Pump([&] {
    for (int i = 0; i < kReplyWindows; ++i) {
      // The remote search window's prompt closes only on newer recorders;
      // the firmware dialog finishes on its own.
      if (ReplyWindow(i) == ReplyWindow::kRemoteSearchPrompt || ReplyWindow(i) == ReplyWindow::kFirmware) continue;
      // The PTZ pads are reached by their handles, not by sinks (ptz tests).
      if (ReplyWindow(i) == ReplyWindow::kPtzPanel || ReplyWindow(i) == ReplyWindow::kPtzPad ||
          ReplyWindow(i) == ReplyWindow::kDomePad)
        continue;
      if (windows[size_t(i)]->closes < 1) return false;
    }
    return true;
  }));
  EXPECT_EQ(windows[size_t(ReplyWindow::kRemoteSearchPrompt)]->closes, 0);
  EXPECT_EQ(windows[size_t(ReplyWindow::kFirmware)]->closes, 0);
}
