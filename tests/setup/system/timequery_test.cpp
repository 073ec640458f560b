// The city clock's time query: the reply's parse, the protocol over a fake
// link, and the POSIX link against a time server on the loopback that
// answers, sends three bytes, dribbles, keeps silent or refuses.
#include "setup/system/timequery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "platform/registry.h"
#include "setup/system/systemsettings.h"
#include "util/text.h"

namespace vidarc {
namespace {

using namespace std::chrono_literals;

// The parse must accept exactly four bytes whose value is not before the Unix epoch, and set the
// time only then. The cases probe the boundary a second below, too few bytes, too many and none.
TEST(TimeQuery, ParseOfTheFourBytes) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool ok;
    int64_t time;
  };
  const Case cases[] = {
      {{0x83, 0xAA, 0x7E, 0x80}, true, 0},                       // 2208988800: 1970-01-01
      {{0xE9, 0xCD, 0x84, 0x00}, true, 1713571200},              // 2024-04-20 00:00 UTC
      {{0xFF, 0xFF, 0xFF, 0xFF}, true, 4294967295LL - 2208988800LL},
      {{0x83, 0xAA, 0x7E, 0x7F}, false, 0},                      // a second before 1970
      {{0x00, 0x00, 0x00, 0x00}, false, 0},
      {{0x83, 0xAA, 0x7E}, false, 0},
      {{0x83, 0xAA, 0x7E, 0x80, 0x00}, false, 0},
      {{}, false, 0},
  };
  for (const Case& c : cases) {
    // -1 is not any case's expected time, so a successful parse must have written the result.
    int64_t t = -1;
    // The size is streamed so that a failing case can be told apart in the output.
    EXPECT_EQ(ParseTimeReply(c.bytes, t), c.ok) << c.bytes.size();
    if (c.ok) EXPECT_EQ(t, c.time);
  }
}

// A link that plays a script: what Open answers per host, and the reads.
class ScriptLink final : public ITcpLink {
 public:
  // The answer Open gives per host; a host not listed answers kNoHost, as if it did not resolve.
  std::map<std::string, TcpOpenResult> open;
  std::vector<std::vector<uint8_t>> reads;  // each read's bytes; an empty one reads as the end
  // Every host Open was asked for, in order, so a test can check which hosts the query tried and
  // in what order.
  std::vector<std::string> asked;
  bool closed = false;
  uint16_t port = 0;

  TcpOpenResult Open(const std::string& host, uint16_t p, LinkDeadline) override {
    asked.push_back(host);
    port = p;
    const auto it = open.find(host);
    return it == open.end() ? TcpOpenResult::kNoHost : it->second;
  }
  int Read(uint8_t* buffer, size_t n, LinkDeadline) override {
    // Once every scripted read has been served, -1 stands for a deadline that passed, so a script
    // can end a query without an end-of-stream.
    if (m_next >= reads.size()) return -1;  // the deadline passed
    std::vector<uint8_t>& r = reads[m_next];
    // At most n bytes are copied and cut from the front of the current chunk. The script advances
    // only once that chunk is drained, so a chunk larger than the buffer spans several reads. An
    // empty chunk gives 0 and advances at once.
    const size_t k = std::min(n, r.size());
    std::copy_n(r.begin(), k, buffer);
    r.erase(r.begin(), r.begin() + long(k));
    if (r.empty()) ++m_next;
    return int(k);
  }
  void Close() override { closed = true; }

 private:
  // Index of the scripted chunk the next Read serves.
  size_t m_next = 0;
};

// Settings with two hosts; port 37 unless given.
TimeServerSettings Hosts(std::string a, std::string b, uint16_t port = 37) {
  TimeServerSettings s;
  s.hosts[0] = std::move(a);
  s.hosts[1] = std::move(b);
  s.port = port;
  return s;
}

TEST(TimeQuery, TheProtocolOverAScriptedLink) {
  const std::vector<uint8_t> noon = {0xE9, 0xCE, 0x2C, 0xC0};  // 2024-04-20 12:00 UTC
  {
    ScriptLink link;
    link.open = {{"b", TcpOpenResult::kOk}};
    link.reads = {noon};
    // "a" is not in the script, so it answers kNoHost and the query must go on to "b" on port
    // 3737.
    const TimeQueryResult r = GetNetworkTime(link, Hosts("a", "b", 3737));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.unixTime, 1713614400);
    EXPECT_EQ(link.asked, (std::vector<std::string>{"a", "b"}));  // the second when the first does not resolve
    EXPECT_EQ(link.port, 3737);
    EXPECT_TRUE(link.closed);
  }
  {
    ScriptLink link;  // dribbled a byte at a time
    link.open = {{"a", TcpOpenResult::kOk}};
    // Four one-byte reads: the query has to keep reading until it holds four bytes.
    link.reads = {{noon[0]}, {noon[1]}, {noon[2]}, {noon[3]}};
    EXPECT_EQ(GetNetworkTime(link, Hosts("a", "b")).unixTime, 1713614400);
    EXPECT_EQ(link.asked, (std::vector<std::string>{"a"}));
  }
  struct Case {
    std::map<std::string, TcpOpenResult> open;
    std::vector<std::vector<uint8_t>> reads;
    TimeServerSettings hosts;
    TimeQueryStatus status;
  };
  // Each case must fail with its status, report not Ok and leave unixTime at 0. The kConnectFailed
  // case has "b" ready, so only a host that does not resolve makes the query try the next one. A
  // lone 3-byte chunk ends in -1; with an empty chunk after it, the stream ends instead, and both
  // count as short.
  const Case cases[] = {
      {{}, {}, Hosts("a", "b"), TimeQueryStatus::kNoHost},
      {{{"a", TcpOpenResult::kOk}}, {}, Hosts("", ""), TimeQueryStatus::kNoHost},  // empty settings: no query
      {{{"a", TcpOpenResult::kNoSocket}}, {}, Hosts("a", "b"), TimeQueryStatus::kNoSocket},
      {{{"a", TcpOpenResult::kConnectFailed}, {"b", TcpOpenResult::kOk}}, {noon}, Hosts("a", "b"),
       TimeQueryStatus::kConnectFailed},
      {{{"a", TcpOpenResult::kOk}}, {{1, 2, 3}}, Hosts("a", "b"), TimeQueryStatus::kShortReply},
      {{{"a", TcpOpenResult::kOk}}, {{1, 2, 3}, {}}, Hosts("a", "b"), TimeQueryStatus::kShortReply},
      {{{"a", TcpOpenResult::kOk}}, {{0, 0, 0, 1}}, Hosts("a", "b"), TimeQueryStatus::kBeforeEpoch},
  };
  for (const Case& c : cases) {
    ScriptLink link;
    link.open = c.open;
    link.reads = c.reads;
    const TimeQueryResult r = GetNetworkTime(link, c.hosts);
    EXPECT_EQ(r.status, c.status) << int(c.status);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.unixTime, 0);
  }
}

// Only the ticket from the latest Begin can be taken, and just once. Cancel voids it, and 0 is
// never taken.
TEST(TimeQuery, LateAnswersAreDropped) {
  TimeQueryTickets t;
  const uint32_t first = t.Begin();
  const uint32_t second = t.Begin();
  EXPECT_FALSE(t.Take(first));
  EXPECT_TRUE(t.Take(second));
  EXPECT_FALSE(t.Take(second));
  const uint32_t third = t.Begin();
  t.Cancel();  // the page closed
  EXPECT_FALSE(t.Take(third));
  EXPECT_FALSE(t.Take(0));
}

// A time server on the loopback for one connection at a time.
class LoopbackTimeServer {
 public:
  enum class Mode { kAnswer, kThreeBytes, kDribble, kSilent };

  // The address keeps port 0, so bind picks a free port, which getsockname reads back. The thread
  // starts after listen, so a client that connects right away queues instead of being refused.
  explicit LoopbackTimeServer(Mode mode) : m_mode(mode) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    EXPECT_EQ(listen(m_listen, 4), 0);
    m_thread = std::thread([this] { Serve(); });
  }
  // The thread is joined before the listening socket closes, so Serve never polls a closed
  // descriptor.
  ~LoopbackTimeServer() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  uint16_t Port() const { return m_port; }

 private:
  // Polls in 20 ms slices so that m_stop is seen soon; false when the server is stopping before
  // anyone connects.
  bool WaitReadable(int fd) {
    while (!m_stop) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  // Serves a single connection, then the thread ends.
  void Serve() {
    if (!WaitReadable(m_listen)) return;
    const int c = accept(m_listen, nullptr, nullptr);
    if (c < 0) return;
    const uint8_t reply[4] = {0xE9, 0xCE, 0x2C, 0xC0};  // 2024-04-20 12:00 UTC
    switch (m_mode) {
      case Mode::kAnswer:
        send(c, reply, 4, MSG_NOSIGNAL);
        break;
      case Mode::kThreeBytes:
        send(c, reply, 3, MSG_NOSIGNAL);
        break;
      case Mode::kDribble:
        for (uint8_t b : reply) {
          send(c, &b, 1, MSG_NOSIGNAL);
          std::this_thread::sleep_for(20ms);
        }
        break;
      // Holds the connection open without a byte until the destructor sets m_stop.
      case Mode::kSilent:
        while (!m_stop) std::this_thread::sleep_for(10ms);
        break;
    }
    // Closing right after the sends makes kThreeBytes end its stream after three bytes.
    close(c);
  }

  Mode m_mode;
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(TimeQuery, PosixLinkAgainstALoopbackServer) {
  using Mode = LoopbackTimeServer::Mode;
  struct Case {
    Mode mode;
    TimeQueryStatus status;
  };
  // The dribble takes about 80 ms, far inside the 10 s budget, so it must still succeed.
  for (const Case c : {Case{Mode::kAnswer, TimeQueryStatus::kOk}, Case{Mode::kThreeBytes, TimeQueryStatus::kShortReply},
                       Case{Mode::kDribble, TimeQueryStatus::kOk}}) {
    LoopbackTimeServer server(c.mode);
    const std::unique_ptr<ITcpLink> link = MakeTcpLink();
    // The second host is empty, so only the loopback server can answer.
    const TimeQueryResult r = GetNetworkTime(*link, Hosts("127.0.0.1", "", server.Port()), 10s);
    EXPECT_EQ(r.status, c.status) << int(c.mode);
    if (r.Ok()) EXPECT_EQ(r.unixTime, 1713614400);
  }
}

TEST(TimeQuery, ASilentServerEndsAtTheBudget) {
  LoopbackTimeServer server(LoopbackTimeServer::Mode::kSilent);
  const std::unique_ptr<ITcpLink> link = MakeTcpLink();
  const auto start = std::chrono::steady_clock::now();
  // The silent server sends nothing. The query must wait out the whole 300 ms and then report a
  // short reply.
  const TimeQueryResult r = GetNetworkTime(*link, Hosts("127.0.0.1", "", server.Port()), 300ms);
  EXPECT_EQ(r.status, TimeQueryStatus::kShortReply);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(TimeQuery, ARefusedConnectionFails) {
  // A port that was just free: nobody listens there.
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  const std::unique_ptr<ITcpLink> link = MakeTcpLink();
  const TimeQueryResult r = GetNetworkTime(*link, Hosts("127.0.0.1", "", ntohs(a.sin_port)), 10s);
  EXPECT_EQ(r.status, TimeQueryStatus::kConnectFailed);
}

class TimeServerSetting : public ::testing::Test {
 protected:
  // Each test points the registry at a file in its own temporary directory, so the settings start
  // from their defaults.
  void SetUp() override { SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf"); }
  QTemporaryDir m_dir;
};

// An empty Host2 is kept as empty rather than replaced by a default.
TEST_F(TimeServerSetting, DefaultsAndTheLocalSettings) {
  TimeServerSettings s = LoadTimeServerSettings();
  EXPECT_EQ(s.hosts[0], DefaultTimeServerSettings().hosts[0]);
  EXPECT_FALSE(s.hosts[0].empty());
  EXPECT_EQ(s.port, 37);
  ASSERT_TRUE(RegSetString(kTimeServerKey, "Host1", "127.0.0.1"));
  ASSERT_TRUE(RegSetString(kTimeServerKey, "Host2", ""));
  ASSERT_TRUE(RegSetDword(kTimeServerKey, "Port", 3737));
  s = LoadTimeServerSettings();
  EXPECT_EQ(s.hosts[0], "127.0.0.1");
  EXPECT_EQ(s.hosts[1], "");
  EXPECT_EQ(s.port, 3737);
  ASSERT_TRUE(RegSetDword(kTimeServerKey, "Port", 70000));  // not a port: the default
  EXPECT_EQ(LoadTimeServerSettings().port, 37);
}

}  // namespace
}  // namespace vidarc
