// The connection against the simulated recorder, without any widget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorder_sim.h"
#include "util/bytes.h"

using namespace vidarc;
using namespace std::chrono_literals;

namespace {

struct Posted {
  UINT msg;
  WPARAM w;
  LPARAM l;
};

struct LogRecord {
  unsigned size, group, event;
  std::string text32, text128;
};

class FakeOwner : public fakes::NetOwner {
 public:
  FakeOwner()
      : m_port([this](UINT m, WPARAM w, LPARAM l) -> LRESULT {
          std::lock_guard<std::mutex> g(m_lock);
          m_posted.push_back({m, w, l});
          return 0;
        }) {}

  HWND NetOwnerWindow() const override { return m_port.GetSafeHwnd(); }
  void WriteLocalLog(unsigned size, unsigned group, unsigned event, unsigned, const char* t32,
                     const char* t128) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_logs.push_back({size, group, event, t32 ? std::string(t32, 32) : "", t128 ? std::string(t128, 128) : ""});
  }

  // Runs the event loop until `pred` holds.
  bool Pump(const std::function<bool()>& pred, int timeoutMs = 10000) { return testutil::Pump(pred, timeoutMs); }
  // Lets posted messages arrive for a while.
  void Settle(int ms = 200) {
    Pump([] { return false; }, ms);
  }
  bool HasStatus(int kind, int code) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const Posted& p : m_posted)
      if (p.msg == WM_STATUS_BOX && StatusKind(p.l) == kind && StatusCode(p.l) == code) return true;
    return false;
  }
  bool HasMessage(UINT msg, WPARAM w) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const Posted& p : m_posted)
      if (p.msg == msg && p.w == w) return true;
    return false;
  }
  std::vector<Posted> Posts() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_posted;
  }
  std::vector<LogRecord> Logs() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_logs;
  }
  bool HasLog(unsigned event) {
    for (const LogRecord& r : Logs())
      if (r.event == event) return true;
    return false;
  }

 private:
  CMsgPort m_port;
  std::mutex m_lock;
  std::vector<Posted> m_posted;
  std::vector<LogRecord> m_logs;
};

class NetTest : public ::testing::Test {
 protected:
  void StartSim(sim::Profile p = sim::DefaultProfile()) {
    m_sim = std::make_unique<sim::CRecorderSim>(std::move(p));
    ASSERT_TRUE(m_sim->Start(0));
  }
  std::unique_ptr<CScreenNet> Connect(const char* id = "Admin", const char* pw = "1234") {
    auto net = std::make_unique<CScreenNet>(&m_owner);
    net->Facts().SetLogin("127.0.0.1", m_sim->Port(), id, pw, "test site");
    net->KeepAlive().SetKeepAliveInterval(100);
    EXPECT_TRUE(net->StartConnect());
    return net;
  }
  bool WaitLoggedIn(CScreenNet& net) {
    return m_owner.Pump([&] { return net.Session().IsHelloDone(); });
  }

  FakeOwner m_owner;
  std::unique_ptr<sim::CRecorderSim> m_sim;
};

}  // namespace

TEST_F(NetTest, LoginAcceptedForKestraAndMorvid) {
  for (uint8_t number : {0, 1, 5, 8}) {
    SCOPED_TRACE(int(number));
    StartSim(sim::MakeProfile(number, 8));
    auto net = Connect();
    ASSERT_TRUE(WaitLoggedIn(*net));
    EXPECT_TRUE(net->Session().IsLoggedIn());
    EXPECT_EQ(number <= 1 ? 1 : 4, net->Session().ModelFamily());
    EXPECT_EQ(8, net->Facts().Hello().channel_num);
    EXPECT_TRUE(net->Facts().IsNewerFirmware());  // version 2.3
    EXPECT_TRUE(net->Facts().IsViewChSupported());
    EXPECT_EQ(0, net->Facts().HelloFlag6());

    // HELLO carries the lower-cased ID and the password, zero-padded.
    auto hello = m_sim->MessagesOf(HELLO);
    ASSERT_EQ(1u, hello.size());
    std::vector<uint8_t> want(32, 0);
    std::memcpy(want.data(), "admin", 5);
    std::memcpy(want.data() + 16, "1234", 4);
    EXPECT_EQ(want, hello[0].payload);
    // The first live request asks for all sixteen channels.
    ASSERT_TRUE(m_sim->WaitFor([&] { return !m_sim->MessagesOf(LIVE_REQ).empty(); }));
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0xFF, 0xFF}), m_sim->MessagesOf(LIVE_REQ)[0].payload);
    ASSERT_TRUE(m_sim->WaitFor([&] { return m_sim->KeepAliveCount() >= 1; }));

    net->DestroyWindow();
    m_owner.Settle(100);
    EXPECT_TRUE(m_owner.HasLog(kLogLogin));
    EXPECT_TRUE(m_owner.HasLog(kLogLogout));
    EXPECT_FALSE(m_owner.HasStatus(2, 0)) << "a deliberate disconnect is no lost connection";
    m_sim.reset();
  }
}

TEST_F(NetTest, OtherFamiliesAreRefused) {
  for (uint8_t number : {11, 20, 2, 21}) {
    SCOPED_TRACE(int(number));
    StartSim(sim::MakeProfile(number, 16));
    FakeOwner owner;
    CScreenNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
    net.StartConnect();
    ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(2, 0); }));
    EXPECT_TRUE(owner.HasMessage(WM_PLAIN_MESSAGE_BOX, kPlainBoxModelRefused));
    EXPECT_STREQ("Not Kestra-4 or Morvid-4 !", NetPlainBoxText(kPlainBoxModelRefused));
    EXPECT_FALSE(net.Session().IsLoggedIn());
    EXPECT_FALSE(net.Session().IsHelloDone());
    EXPECT_TRUE(m_sim->MessagesOf(LIVE_REQ).empty());
    net.DestroyWindow();
    EXPECT_EQ(0, m_sim->KeepAliveCount());
    // The recorder took the login, so the session's end is on record.
    EXPECT_FALSE(owner.HasLog(kLogLogin));
    EXPECT_TRUE(owner.HasLog(kLogLogout));
    m_sim.reset();
  }
}

TEST_F(NetTest, OddChannelCountIsStoredAsSixteen) {
  StartSim(sim::MakeProfile(8, 6));
  auto net = Connect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  EXPECT_EQ(16, net->Facts().Hello().channel_num);
}

TEST_F(NetTest, WrongPasswordAndUnknownUser) {
  StartSim();
  {
    auto net = Connect("admin", "wrong");
    // Refused as a recorder refuses a login: the box says so.
    ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(3, 4); }));
    // The recorder closes after its goodbye: the loss is reported as well.
    ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(2, 0); }));
    EXPECT_FALSE(net->Session().IsLoggedIn());
    EXPECT_TRUE(m_owner.HasLog(kLogConnectionFailed));
    net->DestroyWindow();
    EXPECT_FALSE(m_owner.HasLog(kLogLogout));
  }
  {
    auto net = Connect("nobody", "1234");
    ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(3, 4); }));
  }
}

TEST_F(NetTest, GoodbyeReasonArrivesEvenWithTheClose) {
  for (int reason : {37, -2, 5}) {
    SCOPED_TRACE(reason);
    StartSim();
    m_sim->script().forceByeReason = reason;
    FakeOwner owner;
    CScreenNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
    net.StartConnect();
    ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(2, 0); }));
    owner.Settle(50);
    if (reason == 37) {
      EXPECT_TRUE(owner.HasStatus(15, 0));
    }
    if (reason == -2) {
      EXPECT_TRUE(owner.HasStatus(3, 7));
    }
    int statuses = 0;
    for (const Posted& p : owner.Posts()) statuses += p.msg == WM_STATUS_BOX;
    EXPECT_EQ(reason == 5 ? 1 : 2, statuses);
    EXPECT_TRUE(owner.HasLog(kLogConnectionFailed));
    m_sim.reset();
  }
}

TEST_F(NetTest, HelloTimeOut) {
  StartSim();
  m_sim->script().neverAnswerHello = true;
  auto net = std::make_unique<CScreenNet>(&m_owner);
  net->Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
  net->Intervals().helloTimeoutMs = 300;
  net->StartConnect();
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(1, 4); }));
  EXPECT_TRUE(m_owner.HasStatus(2, 1));  // the owner disconnects without a second box
  EXPECT_FALSE(m_owner.HasStatus(2, 0));
  net->DestroyWindow();
  m_owner.Settle(100);
  EXPECT_FALSE(m_owner.HasStatus(2, 0));
}

// Bytes before the hello answer that are no whole message (a cut header,
// or a header promising a payload that never comes) hold the reads no
// longer than the hello may take.
TEST_F(NetTest, JunkBeforeTheHelloAnswerKeepsTheHelloTimeOut) {
  struct Case {
    const char* name;
    std::vector<uint8_t> junk;
  };
  std::vector<uint8_t> promise(kNetHeaderSize);
  EncodeHeader(MakeHeader(LIVE_DATA, 60000), promise.data());
  const Case cases[] = {
      {"five stray bytes", std::vector<uint8_t>(5, 0x5A)},
      {"a header whose payload never comes", promise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSim();
    m_sim->script().junkBeforeHello = c.junk;
    FakeOwner owner;
    CScreenNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
    net.Intervals().helloTimeoutMs = 500;
    const auto t0 = std::chrono::steady_clock::now();
    net.StartConnect();
    ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(kStatusConnectFailed, kConnectNoHelloAnswer); }, 20000));
    // Far from the three minutes a read may otherwise take.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 15s);
    EXPECT_TRUE(owner.HasStatus(kStatusConnectionLost, kLostQuiet));
    EXPECT_FALSE(net.Session().IsLoggedIn());
    net.DestroyWindow();
    owner.Settle(100);
    EXPECT_FALSE(owner.HasStatus(kStatusConnectionLost, kLostReported)) << "one box, not two";
    EXPECT_FALSE(owner.HasLog(kLogLogout));
    m_sim.reset();
  }
}

// Stray whole messages before the answer are dropped and the login goes on.
TEST_F(NetTest, StrayMessagesBeforeTheHelloAnswerAreDropped) {
  StartSim();
  m_sim->script().unknownBeforeHello = {LIVE_NACK, LIVE_CHANNEL_INFO, 300};
  auto net = Connect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  EXPECT_TRUE(net->Session().IsLoggedIn());
  EXPECT_FALSE(net->Session().IsLiveOn() && net->Session().LiveDropMask() != 0);
  net->DestroyWindow();
  EXPECT_TRUE(m_owner.HasLog(kLogLogout));
}

// However a session that the recorder accepted ends, its logout record is
// written once, by the teardown.
TEST_F(NetTest, EverySessionEndIsLogged) {
  struct Case {
    const char* name;
    uint8_t product;
    int liveNack;
    bool dropByRecorder;
  };
  const Case cases[] = {
      {"disconnect", 8, 0, false},
      {"refused live request", 8, 1, false},
      {"refused model", 11, 0, false},
      {"connection lost", 8, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSim(sim::MakeProfile(c.product, 16));
    m_sim->live().nackReason = c.liveNack;
    m_sim->SetHandler(LIVE_REQ, c.liveNack ? sim::CRecorderSim::Handler{} : [](sim::CRecorderSim&, const sim::Message&) {});
    FakeOwner owner;
    CScreenNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
    net.StartConnect();
    if (c.product == 11) {
      ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(kStatusConnectionLost, kLostReported); }));
    } else {
      ASSERT_TRUE(owner.Pump([&] { return net.Session().IsHelloDone(); }));
    }
    if (c.liveNack) ASSERT_TRUE(owner.Pump([&] { return !net.Session().IsLoggedIn(); }));
    if (c.dropByRecorder) {
      m_sim->CloseClient();
      ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(kStatusConnectionLost, kLostReported); }));
    }
    net.DestroyWindow();
    net.DestroyWindow();
    int logouts = 0;
    for (const LogRecord& r : owner.Logs()) {
      if (r.event != kLogLogout) continue;
      ++logouts;
      EXPECT_EQ(kLogGroupConnection, r.group);
      EXPECT_EQ("admin", std::string(r.text32.c_str()));
      EXPECT_EQ("127.0.0.1", std::string(r.text128.c_str()));
    }
    EXPECT_EQ(1, logouts);
    m_sim.reset();
  }
}

// A recorder that keeps the connection open but sends nothing more: during
// live video the connection counts as lost after the silence limit (the box,
// a dropped-connection record, then the logout with the teardown), and so
// does a recorder that stops in the middle of a message, live video or not.
// Silence between messages while nothing is expected is no loss.
TEST_F(NetTest, ASilentRecorderIsNoticed) {
  struct Case {
    const char* name;
    bool live;
    bool inMessage;
    bool lost;
    bool cutHeader = false;  // ten bytes of a header, then nothing
  };
  const Case cases[] = {
      {"silent between messages during live video", true, false, true},
      {"stalled inside a message", true, true, true},
      {"no live video asked for", false, false, false},
      {"stalled inside a header, no live video", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSim(sim::MakeProfile(8, 4));
    m_sim->live().width = 32;
    m_sim->live().height = 32;
    m_sim->live().loopFrames = 2;
    m_sim->live().audioMask = 0;
    m_sim->live().silentAfterTicks = 5;
    m_sim->live().silentInMessage = c.inMessage;
    if (!c.live) m_sim->SetHandler(LIVE_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
    FakeOwner owner;
    CScreenNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
    net.KeepAlive().SetKeepAliveInterval(100);
    net.Intervals().silenceLimitMs = 1000;
    net.StartConnect();
    ASSERT_TRUE(owner.Pump([&] { return net.Session().IsHelloDone(); }));
    if (c.live) {
      ASSERT_TRUE(owner.Pump([&] { return net.Session().IsLiveOn() && net.Live().Counts().LiveFrames() >= 1; }));
      ASSERT_TRUE(m_sim->WaitFor([&] { return m_sim->LiveFramesSent() >= 5; }));
    }
    if (c.cutHeader) {
      uint8_t raw[kNetHeaderSize];
      EncodeHeader(MakeHeader(DB_CHANGE, 40), raw);
      ASSERT_TRUE(m_sim->SendBytes(std::vector<uint8_t>(raw, raw + 10)));
    }
    if (c.lost) {
      ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(kStatusConnectionLost, kLostReported); }, 20000));
      EXPECT_TRUE(owner.HasLog(kLogConnectionFailed));
      EXPECT_FALSE(net.IsOpen());
    } else {
      owner.Settle(3000);
      EXPECT_FALSE(owner.HasStatus(kStatusConnectionLost, kLostReported));
      EXPECT_FALSE(owner.HasLog(kLogConnectionFailed));
      EXPECT_TRUE(net.IsOpen());
      EXPECT_GE(m_sim->KeepAliveCount(), 2) << "the client went on sending";
    }
    net.DestroyWindow();
    EXPECT_TRUE(owner.HasLog(kLogLogout));
    m_sim.reset();
  }
}

// The silence counts only while something is expected: remote playback
// that starts after a long quiet spell is given the whole limit.
TEST_F(NetTest, SilenceCountsFromTheStartOfPlayback) {
  StartSim();
  m_sim->SetHandler(LIVE_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  auto net = Connect();
  net->Intervals().silenceLimitMs = 800;
  ASSERT_TRUE(WaitLoggedIn(*net));
  m_owner.Settle(1500);  // quiet for longer than the limit while nothing is expected
  EXPECT_FALSE(m_owner.HasStatus(kStatusConnectionLost, kLostReported));
  const auto started = std::chrono::steady_clock::now();
  CScreenNetTestAccess::SetRemotePlay(*net, true);
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(kStatusConnectionLost, kLostReported); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 800ms);
  EXPECT_TRUE(m_owner.HasLog(kLogConnectionFailed));
  net->DestroyWindow();
}

TEST_F(NetTest, KeepAliveCadence) {
  StartSim();
  auto net = std::make_unique<CScreenNet>(&m_owner);
  net->Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
  net->KeepAlive().SetKeepAliveInterval(200);
  net->StartConnect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  ASSERT_TRUE(m_sim->WaitFor([&] { return m_sim->KeepAliveCount() >= 2; }));
  // Counted over a stretch rather than gap by gap: a busy machine may hold
  // the recorder's reads back and bunch two arrivals, but the client never
  // sends more often than its interval allows.
  const int before = m_sim->KeepAliveCount();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(2s);
  const int sent = m_sim->KeepAliveCount() - before;
  const auto spent = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(sent, 1);
  EXPECT_LE(sent, int(spent / 200ms) + 3);
  for (const auto& m : m_sim->MessagesOf(KEEP_ALIVE)) EXPECT_TRUE(m.payload.empty());
}

TEST_F(NetTest, DisconnectOrderSeenByTheRecorder) {
  StartSim();
  auto net = Connect();
  net->KeepAlive().SetKeepAliveInterval(20);
  ASSERT_TRUE(WaitLoggedIn(*net));
  ASSERT_TRUE(m_sim->WaitFor([&] { return m_sim->KeepAliveCount() >= 2; }));
  net->DestroyWindow();
  ASSERT_TRUE(m_sim->WaitFor([&] {
    std::chrono::steady_clock::time_point t;
    return m_sim->ClientClosedAt(t);
  }));
  auto msgs = m_sim->Messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(BYE48, msgs.back().header.Command()) << "keep-alives stop before the goodbye";
  EXPECT_TRUE(msgs.back().payload.empty());
  std::chrono::steady_clock::time_point closed;
  ASSERT_TRUE(m_sim->ClientClosedAt(closed));
  EXPECT_GE(closed, msgs.back().when);
  EXPECT_FALSE(net->IsOpen());
  // The password is gone with the connection and never reached the log.
  EXPECT_FALSE(net->Facts().PasswordMatches("1234"));
  for (const LogRecord& r : m_owner.Logs()) {
    EXPECT_EQ(std::string::npos, r.text32.find("1234"));
    EXPECT_EQ(std::string::npos, r.text128.find("1234"));
  }
}

TEST_F(NetTest, RecorderDropsTheConnection) {
  StartSim();
  auto net = Connect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  m_sim->CloseClient();
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(2, 0); }));
  EXPECT_FALSE(net->IsOpen());
  EXPECT_FALSE(net->Link().Send(KEEP_ALIVE));  // a send on the closed connection fails quietly
  net->DestroyWindow();
}

TEST_F(NetTest, CloseInTheMiddleOfThePayload) {
  StartSim();
  m_sim->script().closeInHelloPayload = true;
  auto net = Connect();
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(2, 0); }));
  EXPECT_FALSE(net->Session().IsLoggedIn());
}

TEST_F(NetTest, MessagesCutAtEveryByteBoundary) {
  StartSim();
  m_sim->script().segmentSize = 1;
  m_sim->script().segmentGapMs = 1;
  m_sim->script().unknownBeforeHello = {103, 300, 0};
  auto net = Connect();
  ASSERT_TRUE(m_owner.Pump([&] { return net->Session().IsHelloDone(); }, 30000));
  EXPECT_EQ(4, net->Session().ModelFamily());
  EXPECT_EQ(16, net->Facts().Hello().channel_num);
  EXPECT_STREQ("rootfs", net->Facts().Hello().FirmName[3]);
  EXPECT_EQ(1700000000u + 3 * 86400u, net->Facts().Hello().FirmVer[3]);
  // Still aligned: a goodbye in pieces is understood.
  ASSERT_TRUE(m_sim->SendReason(BYE48, 34));
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(3, 4); }));
}

TEST_F(NetTest, OversizedHelloIsReadInFullAndRefused) {
  for (int size : {65535, 700}) {
    SCOPED_TRACE(size);
    StartSim();
    m_sim->script().helloPayloadSize = size;
    FakeOwner owner;
    CScreenNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", m_sim->Port(), "admin", "1234", "");
    net.StartConnect();
    ASSERT_TRUE(owner.Pump([&] { return owner.HasMessage(WM_PLAIN_MESSAGE_BOX, kPlainBoxModelRefused); }));
    EXPECT_EQ(0, net.Session().ModelFamily());
    // The stream stays aligned after the long payload.
    ASSERT_TRUE(m_sim->SendReason(BYE48, 37));
    ASSERT_TRUE(owner.Pump([&] { return owner.HasStatus(15, 0); }));
    net.DestroyWindow();
    m_sim.reset();
  }
}

TEST_F(NetTest, ConnectRefusedIsReportedAndLogged) {
  StartSim();
  uint16_t port = m_sim->Port();
  m_sim.reset();  // nothing listens there any more
  CScreenNet net(&m_owner);
  net.Facts().SetLogin("127.0.0.1", port, "ADMIN", "1234", "");
  net.StartConnect();
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(1, 1); }));
  EXPECT_TRUE(m_owner.HasStatus(2, 1));
  ASSERT_TRUE(m_owner.HasLog(kLogConnectionFailed));
  LogRecord r = m_owner.Logs().back();
  EXPECT_EQ(kLogRecordSize, r.size);
  EXPECT_EQ(kLogGroupConnection, r.group);
  EXPECT_EQ(std::string("admin") + std::string(27, '\0'), r.text32);
  EXPECT_EQ(0, r.text128.compare(0, 10, "127.0.0.1\0", 10));
  net.DestroyWindow();
}

TEST_F(NetTest, ConnectErrorCodes) {
  EXPECT_EQ(0, ConnectErrorCode(ETIMEDOUT));
  EXPECT_EQ(1, ConnectErrorCode(ECONNREFUSED));
  EXPECT_EQ(2, ConnectErrorCode(EADDRNOTAVAIL));
  EXPECT_EQ(3, ConnectErrorCode(EHOSTUNREACH));
  EXPECT_EQ(3, ConnectErrorCode(ENETUNREACH));
  EXPECT_EQ(ENETDOWN, ConnectErrorCode(ENETDOWN));
  EXPECT_EQ(10001, ConnectErrorCode(EPERM));  // never one of the codes with their own text
  EXPECT_EQ(10005, ConnectErrorCode(EIO));
}

TEST_F(NetTest, DisconnectWhileConnectingIsQuick) {
  // 192.0.2.1 is reserved for documentation and never answers.
  CScreenNet net(&m_owner);
  net.Facts().SetLogin("192.0.2.1", 2000, "admin", "1234", "");
  net.StartConnect();
  std::this_thread::sleep_for(50ms);
  auto t0 = std::chrono::steady_clock::now();
  net.DestroyWindow();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
}

TEST_F(NetTest, SendersOnManyThreadsNeverInterleave) {
  StartSim();
  auto net = Connect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  const int kThreads = 4, kEach = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::vector<uint8_t> p(1000 + 997 * size_t(t), uint8_t(t + 1));
        PutBE32(p.data(), uint32_t(i));
        net->Link().Send(uint16_t(PTZ_MOVE_REQ + t), p.data(), p.size());
      }
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_TRUE(m_sim->WaitFor([&] {
    for (int t = 0; t < kThreads; ++t)
      if (m_sim->MessagesOf(uint16_t(PTZ_MOVE_REQ + t)).size() < size_t(kEach)) return false;
    return true;
  }));
  for (int t = 0; t < kThreads; ++t) {
    auto msgs = m_sim->MessagesOf(uint16_t(PTZ_MOVE_REQ + t));
    ASSERT_EQ(size_t(kEach), msgs.size());
    for (int i = 0; i < kEach; ++i) {
      ASSERT_EQ(1000 + 997 * size_t(t), msgs[i].payload.size());
      EXPECT_EQ(uint32_t(i), GetBE32(msgs[i].payload.data()));
      EXPECT_EQ(uint8_t(t + 1), msgs[i].payload.back());
    }
  }
}

TEST_F(NetTest, AudioBitFollowsEveryHeader) {
  StartSim();
  // No live stream: its headers, audio bit clear, would race the ones below.
  m_sim->SetHandler(LIVE_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  auto net = Connect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  // While live runs without a backup writer the stream goes on as it was.
  CScreenNetTestAccess::SetLiveOn(*net, true);
  const uint32_t serial = net->Live().StreamSerial();
  // The answers that follow the login carry a clear bit and may still be on
  // their way, so the message goes again until its bit has been seen.
  ASSERT_TRUE(m_owner.Pump([&] {
    if (net->Link().IsAudioOn()) return true;
    m_sim->SendMessage(300, {1, 2, 3}, kHeaderAudioBit);
    return false;
  }));
  EXPECT_EQ(serial, net->Live().StreamSerial());
  // With one, the change of sound starts a new stream; a clear bit also
  // forgets which channels carried sound.
  struct Writer : ILiveBackupWriter {
    size_t QueueCount() const override { return 2; }
    void Append(std::unique_ptr<uint8_t[]>, size_t) override {}
    void Stop() override {}
  };
  net->Live().SetLiveBackupWriter(std::make_unique<Writer>());
  CScreenNetTestAccess::SetAudioMask(*net, 0x5);
  ASSERT_TRUE(m_sim->SendMessage(REBOOT_ACK, {}, 0));
  ASSERT_TRUE(m_owner.Pump([&] { return !net->Link().IsAudioOn(); }));
  EXPECT_EQ(serial + 1, net->Live().StreamSerial());
  EXPECT_EQ(0u, net->Session().AudioMask());
  CScreenNetTestAccess::SetLiveOn(*net, false);
}

TEST_F(NetTest, TeardownStopsEveryRunningActivity) {
  StartSim();
  auto net = Connect();
  ASSERT_TRUE(WaitLoggedIn(*net));
  CScreenNetTestAccess::SetLiveOn(*net, true);
  CScreenNetTestAccess::SetRemotePlay(*net, true);
  CScreenNetTestAccess::SetTransfer(*net, true);
  CScreenNetTestAccess::SetListen(*net, true);
  net->DestroyWindow();
  ASSERT_TRUE(m_sim->WaitFor([&] { return !m_sim->MessagesOf(BYE48).empty(); }));
  std::vector<uint16_t> order;
  for (const auto& m : m_sim->Messages()) {
    uint16_t c = m.header.Command();
    if (c == LIVE_STOP || c == RPLAY_STOP || c == TRANS_OFF_REQ || c == A_LISTEN_STOP_REQ || c == BYE48)
      order.push_back(c);
  }
  // Not only the first activity found: all of them, then the goodbye. The
  // microphone sender goes without a stop request.
  EXPECT_EQ(std::vector<uint16_t>({LIVE_STOP, RPLAY_STOP, TRANS_OFF_REQ, BYE48}), order);
  EXPECT_FALSE(net->Session().IsLiveOn() || net->Session().IsRemotePlayOn() || net->Transfer().IsTransferOn() || net->TwoWayAudio().IsListenOn());
}

// A recorder that stops reading: a message that cannot go out whole ends the
// connection, which says so, instead of leaving the rest of the stream out
// of step with the recorder.
TEST_F(NetTest, ASendThatCannotFinishEndsTheConnection) {
  StartSim();
  m_sim->SetHandler(LIVE_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  auto net = Connect();
  net->Intervals().sendStallMs = 300;
  ASSERT_TRUE(WaitLoggedIn(*net));
  m_sim->StopReading();
  std::vector<uint8_t> big(60000, 0x42);
  int sent = 0;
  while (sent < 2000 && net->Link().Send(PTZ_MOVE_REQ, big.data(), big.size())) ++sent;
  EXPECT_LT(sent, 2000) << "the socket never filled";
  ASSERT_TRUE(m_owner.Pump([&] { return m_owner.HasStatus(kStatusConnectionLost, kLostReported); }));
  EXPECT_FALSE(net->IsOpen());
  // Nothing more goes out on it, not even the goodbye.
  EXPECT_FALSE(net->Link().Send(KEEP_ALIVE));
  net->DestroyWindow();
  EXPECT_TRUE(m_sim->MessagesOf(BYE48).empty());
}
