// PTZ requests, the PTZ camera's choice, two-way audio answers and the
// recorder's clock notices: the plain rules as tables, the handlers fed
// through a socket pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "fakes/feednet.h"
#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "fakes/ptzpanel.h"
#include "net/clockrecords.h"
#include "net/ptzrequests.h"
#include "net/screennet.h"
#include "ui/statusbox.h"
#include "pump.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PtzRules, MoveCodesAndPayloads) {
  struct Case {
    int mode, direction, code;
  } cases[] = {{kPtzModePan, kPtzUp, 2},   {kPtzModePan, kPtzDown, 3},   {kPtzModePan, kPtzLeft, 1},
               {kPtzModePan, kPtzRight, 0}, {kPtzModeZoom, kPtzUp, 4},   {kPtzModeZoom, kPtzDown, 5},
               {kPtzModeZoom, kPtzLeft, 7}, {kPtzModeZoom, kPtzRight, 6}, {kPtzModePan, kPtzPresetButton, -1},
               {kPtzModeZoom, -1, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.code, PtzMoveCode(c.mode, c.direction)) << c.mode << " " << c.direction;
  EXPECT_EQ((PtzPayload{7, 0, 0, 0}), PtzMovePayload(PtzMoveCode(kPtzModeZoom, 2)));
  // Preset call of mode 1, number 300: low byte in byte 1, high byte in byte 3.
  EXPECT_EQ((PtzPayload{9, 0x2C, 0, 1}), PtzPresetPayload(1, 300));
  EXPECT_EQ((PtzPayload{11, 7, 0, 0}), PtzPresetPayload(kPtzLearnEnd, 7));
  EXPECT_EQ((PtzPayload{5, 1, 0, 0}), PtzChannelPayload(5, kPtzModeZoom));
}

TEST(PtzRules, ChannelChoice) {
  std::array<int, 16> identity{}, swapped{};
  for (int i = 0; i < 16; ++i) identity[size_t(i)] = swapped[size_t(i)] = i;
  // Panes 0 and 5 swapped: position 0 shows channel 5, position 5 channel 0.
  swapped[0] = 5;
  swapped[5] = 0;
  struct Case {
    const char* name;
    int current;
    uint16_t page;
    std::array<int, 16> at;
    uint16_t drop;
    int expect;
  } cases[] = {
      {"current on the page stays", 2, 0x000F, identity, 0, 2},
      {"current off the page: first on it", 6, 0x000F, identity, 0, 0},
      {"second page", 0, 0x00F0, identity, 0, 4},
      {"current dropped", 2, 0x000F, identity, 0x0004, 0},
      {"drop mask skips positions", 9, 0x000F, identity, 0x0003, 2},
      // Channel 5 is shown at position 0 of the first page: it stays,
      // although bit 5 of the page mask is clear.
      {"swapped pane shown", 5, 0x000F, swapped, 0, 5},
      // Channel 0 sits at position 5, off the page: the first position's
      // channel is taken, never a camera not shown.
      {"swapped pane not shown", 0, 0x000F, swapped, 0, 5},
      {"none left", 0, 0x0003, identity, 0x0003, -1},
      {"empty page", 0, 0, identity, 0, -1},
  };
  for (const Case& c : cases) {
    PtzChannelInput in;
    in.current = c.current;
    in.pagePositions = c.page;
    in.channelAt = c.at;
    in.dropMask = c.drop;
    EXPECT_EQ(c.expect, ChoosePtzChannel(in)) << c.name;
  }
}

TEST(PtzRules, DstAccessor) {
  Bytes t(kDstInfoSize, 0);
  const uint8_t good[12] = {2, 4, 0, 1, 0, 9, 4, 0, 1, 0, 0xEE, 0xEE};
  std::memcpy(&t[4], good, 12);
  std::memcpy(&t[4 + 99 * 12], good, 12);
  DstRule r = ReadDstRule(t.data(), t.size(), 0);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(2, r.start.month);
  EXPECT_EQ(4, r.start.week);
  EXPECT_EQ(1, r.start.hour);
  EXPECT_EQ(9, r.end.month);
  EXPECT_TRUE(ReadDstRule(t.data(), t.size(), 99).valid);
  EXPECT_FALSE(ReadDstRule(t.data(), t.size(), 100).valid);
  EXPECT_FALSE(ReadDstRule(t.data(), t.size(), -1).valid);
  EXPECT_FALSE(ReadDstRule(t.data(), 100, 50).valid);  // past a short record
  // Each field out of range makes the rule invalid, in the start and the end.
  const struct {
    int byte, value;
  } bad[] = {{0, 12}, {1, 5}, {2, 7}, {3, 24}, {4, 60}, {5, 12}, {6, 5}, {7, 7}, {8, 24}, {9, 60}};
  for (const auto& b : bad) {
    Bytes u = t;
    u[4 + size_t(b.byte)] = uint8_t(b.value);
    EXPECT_FALSE(ReadDstRule(u.data(), u.size(), 0).valid) << b.byte;
  }
  // Mode m selects entry m - 2; modes outside 2-101 select none.
  const int modes[][2] = {{0, -1}, {1, -1}, {2, 0}, {29, 27}, {101, 99}, {102, -1}, {255, -1}};
  for (const auto& m : modes) EXPECT_EQ(m[1], DstEntryOfMode(m[0])) << m[0];
}

// ---- The handlers ----------------------------------------------------------

class Owner : public fakes::NetOwner {
 public:
  Owner()
      : m_port([this](UINT m, WPARAM w, LPARAM l) -> LRESULT {
          std::lock_guard<std::mutex> g(m_lock);
          posted.push_back({m, w, l});
          return 0;
        }) {
    window = m_port.GetSafeHwnd();
  }
  struct Posted {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Posted> Of(UINT msg) {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Posted> out;
    for (const Posted& p : posted)
      if (p.msg == msg) out.push_back(p);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    posted.clear();
  }

 private:
  std::mutex m_lock;
  std::vector<Posted> posted;
  CMsgPort m_port;
};

using fakes::FeedNet;

Bytes Message(uint16_t command, const Bytes& payload) { return fakes::WireMessage(command, payload); }

Bytes Reason(uint16_t command, int32_t reason) {
  Bytes p(4);
  PutBE32(p.data(), uint32_t(reason));
  return Message(command, p);
}

class PtzNet : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sv));
    fcntl(m_sv[0], F_SETFL, fcntl(m_sv[0], F_GETFL) | O_NONBLOCK);
    owner.sound = true;
    net = std::make_unique<FeedNet>(&owner);
    net->Live().SetStopPauses(0, 0);
    ASSERT_TRUE(net->AdoptSocket(m_sv[0]));
  }
  void TearDown() override {
    net->DestroyWindow();
    net.reset();
    ::close(m_sv[1]);
  }
  void Feed(const Bytes& b) {
    ASSERT_EQ(ssize_t(b.size()), ::send(m_sv[1], b.data(), b.size(), MSG_NOSIGNAL));
    ASSERT_TRUE(net->ReceiveMessage());
  }
  // The messages the client has sent since the last call: command and payload.
  std::vector<std::pair<uint16_t, Bytes>> Sent() {
    std::vector<std::pair<uint16_t, Bytes>> out;
    Bytes all;
    uint8_t buf[4096];
    for (;;) {
      ssize_t n = ::recv(m_sv[1], buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      all.insert(all.end(), buf, buf + n);
    }
    size_t at = 0;
    while (at + kNetHeaderSize <= all.size()) {
      NetHeader h = DecodeHeader(&all[at]);
      at += kNetHeaderSize;
      Bytes p(all.begin() + long(at), all.begin() + long(at + h.PayloadSize()));
      at += h.PayloadSize();
      out.emplace_back(h.Command(), p);
    }
    return out;
  }

  Owner owner;
  std::unique_ptr<FeedNet> net;

 private:
  int m_sv[2] = {-1, -1};
};

TEST_F(PtzNet, ChannelAckReachesTheOpenPanelOnly) {
  // No panel: the answer changes nothing.
  Feed(Message(PTZ_CHANNEL_ACK, {1, 0, 0, 0}));
  EXPECT_EQ(0, net->Ptz().PtzState());

  fakes::PtzPanel panel;
  owner.makePad = [&](PtzPad pad, int) { return pad == PtzPad::kPanel ? panel.Handle() : kNoWindow; };
  CScreenNetTestAccess::SetLiveOn(*net, true);
  net->Ptz().OpenPtzPanel(kPtzModeZoom);
  auto sent = Sent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(PTZ_CHANNEL_REQ, sent[0].first);
  EXPECT_EQ((Bytes{0, 1, 0, 0}), sent[0].second);

  const struct {
    Bytes payload;
    int state;
    WPARAM posted;
  } cases[] = {{{1, 0, 0, 0}, 2, 1}, {{2, 0, 0, 0}, 1, 0}, {{}, 1, 0}, {{1}, 2, 1}};
  for (const auto& c : cases) {
    panel.messages.clear();
    Feed(Message(PTZ_CHANNEL_ACK, c.payload));
    EXPECT_EQ(c.state, net->Ptz().PtzState());
    ASSERT_TRUE(testutil::Pump([&] { return !panel.messages.empty(); }));
    EXPECT_EQ(WM_PTZ_CHANNEL_STATE, panel.messages[0].msg);
    EXPECT_EQ(c.posted, panel.messages[0].w);
  }
  // Zoom mode, direction 2 (Left): 07 00 00 00; the stop has no payload.
  net->Ptz().SendPtzMove(false, kPtzLeft);
  net->Ptz().SendPtzMove(true, kPtzLeft);
  sent = Sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(PTZ_MOVE_REQ, sent[0].first);
  EXPECT_EQ((Bytes{7, 0, 0, 0}), sent[0].second);
  EXPECT_EQ(PTZ_MOVE_STOP, sent[1].first);
  EXPECT_TRUE(sent[1].second.empty());
}

TEST_F(PtzNet, LearningRunEndsByThePresetButtonOrByClosing) {
  fakes::PtzPanel panel;
  owner.makePad = [&](PtzPad pad, int) { return pad == PtzPad::kPanel ? panel.Handle() : kNoWindow; };
  net->Ptz().OpenPtzPanel(kPtzModePan);
  Sent();
  net->Ptz().StartLearningRun(7);
  net->Ptz().SendPtzPreset(kPtzLearnStart, 7);
  EXPECT_EQ(kPtzPresetOn, panel.presetLook);
  net->Ptz().OnPtzPresetButton(1);  // a release does nothing
  net->Ptz().OnPtzPresetButton(0);
  EXPECT_FALSE(net->Ptz().IsPresetPending());
  EXPECT_EQ(kPtzPresetNormal, panel.presetLook);
  auto sent = Sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ((Bytes{10, 7, 0, 0}), sent[0].second);
  EXPECT_EQ((Bytes{11, 7, 0, 0}), sent[1].second);
  // Closing the panel ends a pending run as well.
  net->Ptz().StartLearningRun(300);
  net->Ptz().ClosePtzPanel();
  sent = Sent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ((Bytes{11, 0x2C, 0, 1}), sent[0].second);
  EXPECT_EQ(kNoWindow, net->Ptz().PtzPanel());
}

TEST_F(PtzNet, ListenAnswers) {
  // An ACK nobody asked for switches nothing on.
  Feed(Message(A_LISTEN_ACK, {}));
  testutil::Pump([] { return false; }, 50);
  EXPECT_TRUE(owner.Of(WM_A_LISTEN_ACK).empty());

  net->TwoWayAudio().StartListen();
  ASSERT_EQ(A_LISTEN_REQ, Sent().at(0).first);
  Feed(Message(A_LISTEN_ACK, {}));
  ASSERT_TRUE(testutil::Pump([&] { return owner.Of(WM_A_LISTEN_ACK).size() == 1; }));
  // A second ACK for the same request does nothing.
  Feed(Message(A_LISTEN_ACK, {}));
  net->TwoWayAudio().StopListen();  // not started by the owner: no stop request
  EXPECT_TRUE(Sent().empty());

  const struct {
    int reason;
    bool stops;
    int kind, code;
  } nacks[] = {{54, false, kStatusAudioRefused, 0}, {55, true, kStatusAudioRefused, 1}, {1, false, kStatusRequestRefused, 0},
               {2, true, kStatusRequestRefused, 1}, {98, true, kStatusRequestRefused, 6},
               // A reason without a text: its number is shown, nothing is stopped.
               {77, false, kStatusRefusedReason, 77}};
  for (const auto& n : nacks) {
    owner.Clear();
    Feed(Reason(A_LISTEN_NACK, n.reason));
    testutil::Pump([] { return false; }, 50);
    EXPECT_EQ(n.stops ? 1u : 0u, owner.Of(WM_A_LISTEN_STOP).size()) << n.reason;
    auto st = owner.Of(WM_STATUS_BOX);
    if (n.kind < 0) {
      EXPECT_TRUE(st.empty()) << n.reason;
    } else {
      ASSERT_EQ(1u, st.size()) << n.reason;
      EXPECT_EQ(n.kind, StatusKind(st[0].l));
      EXPECT_EQ(n.code, StatusCode(st[0].l));
    }
  }
  // A NACK ends the request: a late ACK does nothing.
  net->TwoWayAudio().StartListen();
  Feed(Reason(A_LISTEN_NACK, 54));
  owner.Clear();
  Feed(Message(A_LISTEN_ACK, {}));
  testutil::Pump([] { return false; }, 50);
  EXPECT_TRUE(owner.Of(WM_A_LISTEN_ACK).empty());
}

TEST_F(PtzNet, StopListenSendsTheStopWhenTheUplinkRanWithoutSoundDevice) {
  net->TwoWayAudio().OnListenStarted();
  owner.sound = false;
  net->TwoWayAudio().StopListen();
  auto sent = Sent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(A_LISTEN_STOP_REQ, sent[0].first);
  EXPECT_FALSE(net->TwoWayAudio().IsListenOn());
  net->TwoWayAudio().StartListen();  // no sound device: nothing asked
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PtzNet, ClockNotices) {
  // The recorder's time reaches the registered DST page only, and only
  // from 4 bytes on.
  CMsgPort page([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  std::vector<WPARAM> times;
  page.SetHandler([&](UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_DVR_TIME_ACK) times.push_back(w);
    return 0;
  });
  Feed(Message(DVR_TIME_ACK, {0x60, 0, 0, 1}));
  net->Clock().SetDstPage(page.GetSafeHwnd());
  Feed(Message(DVR_TIME_ACK, {0x60, 0, 0}));
  Feed(Message(DVR_TIME_ACK, {0x60, 0, 0, 2, 9}));
  ASSERT_TRUE(testutil::Pump([&] { return !times.empty(); }));
  testutil::Pump([] { return false; }, 50);
  EXPECT_EQ((std::vector<WPARAM>{0x60000002}), times);

  // DST table: only 1204 bytes are taken; the first word in host order.
  Bytes dst(kDstInfoSize, 0);
  PutBE32(dst.data(), 0x01020304);
  const uint8_t rule[12] = {2, 4, 0, 1, 0, 9, 4, 0, 1, 0, 0, 0};
  std::memcpy(&dst[4 + 12], rule, 12);
  Feed(Message(DST_INFO, Bytes(1203, 0xFF)));
  EXPECT_EQ(0u, net->Clock().DstWord());
  Feed(Message(DST_INFO, dst));
  EXPECT_EQ(0x01020304u, net->Clock().DstWord());
  EXPECT_TRUE(net->Clock().DstEntry(1).valid);
}

TEST_F(PtzNet, CameraInfoKeepsTheOldBlockOnAWrongSize) {
  CScreenNetTestAccess::SetLiveOn(*net, true);
  EXPECT_EQ(1, net->Session().CameraInfo(3));
  Bytes info(16, 1);
  info[3] = 0;
  Feed(Message(CAM_INFO_CHANGE, info));
  EXPECT_EQ(0, net->Session().CameraInfo(3));
  EXPECT_EQ(0xFFF7, owner.available.load());
  const int repaints = owner.hiddenChanges.load();
  owner.available = 0;
  Feed(Message(CAM_INFO_CHANGE, Bytes(15, 0)));
  EXPECT_EQ(0, net->Session().CameraInfo(3));
  EXPECT_EQ(1, net->Session().CameraInfo(4));
  // The old block's mask is applied again and the display repainted.
  EXPECT_EQ(0xFFF7, owner.available.load());
  EXPECT_EQ(repaints + 1, owner.hiddenChanges.load());
}

}  // namespace
