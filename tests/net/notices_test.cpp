// The recorder's notices that the session's facts come from, fed through a
// socket pair message by message: the configuration notice (camera names,
// covert cameras), the rights notices, the live-view rights and the
// recording state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "net/screennet.h"
#include "pump.h"
#include "util/bytes.h"
#include "util/text.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

// Notes the status reports posted to it.
class Owner : public fakes::NetOwner {
 public:
  Owner()
      : m_port([this](UINT m, WPARAM, LPARAM l) -> LRESULT {
          std::lock_guard<std::mutex> g(m_lock);
          if (m == WM_STATUS_BOX) statuses.emplace_back(StatusKind(l), StatusCode(l));
          return 0;
        }) {
    window = m_port.GetSafeHwnd();
  }
  std::vector<std::pair<int, int>> Statuses() {
    std::lock_guard<std::mutex> g(m_lock);
    return statuses;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    statuses.clear();
  }
  std::vector<std::pair<int, int>> statuses;

 private:
  std::mutex m_lock;
  CMsgPort m_port;
};

class FeedNet : public CScreenNet {
 public:
  using CScreenNet::AdoptSocket;
  using CScreenNet::CScreenNet;
  using CScreenNet::ReceiveMessage;
};

Bytes Message(uint16_t command, const Bytes& payload) {
  NetHeader h = MakeHeader(command, uint16_t(payload.size()));
  Bytes out(kNetHeaderSize);
  EncodeHeader(h, out.data());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A hello answer of a newer Morvid recorder with 16 channels.
Bytes Hello() {
  HelloInfo h;
  h.product_number = 8;
  h.product_major_ver = 2;
  h.product_minor_ver = 3;
  h.channel_num = 16;
  Bytes b(kHelloInfoSize);
  BuildHelloInfo(h, b.data());
  return Message(HELLO48_ACK, b);
}

struct Slot {
  const char* name;
  const char* password;
  const char* rights;  // rows 0-8, '1' granted
};

// RIGHT_CHANGE: rows of accounts 0-7, their names and passwords.
Bytes RightChange(const std::vector<Slot>& accounts) {
  Bytes p(584, 0);
  for (size_t s = 0; s < accounts.size(); ++s) {
    for (int r = 0; r < 9; ++r) p[size_t(r) * 8 + s] = accounts[s].rights[r] == '1';
    CopyToField(reinterpret_cast<char*>(p.data() + 72 + 32 * s), 32, accounts[s].name);
    CopyToField(reinterpret_cast<char*>(p.data() + 328 + 32 * s), 32, accounts[s].password);
  }
  return Message(RIGHT_CHANGE, p);
}

// RIGHT_CHANGE2: rows of 50 bytes whose first 21 are accounts 6-26.
Bytes RightChange2(const std::vector<Slot>& accounts) {
  Bytes p(3650, 0);
  for (size_t i = 0; i < accounts.size(); ++i) {
    for (int r = 0; r < 9; ++r) p[size_t(r) * 50 + i] = accounts[i].rights[r] == '1';
    CopyToField(reinterpret_cast<char*>(p.data() + 450 + 32 * i), 32, accounts[i].name);
    CopyToField(reinterpret_cast<char*>(p.data() + 2050 + 32 * i), 32, accounts[i].password);
  }
  return Message(RIGHT_CHANGE2, p);
}

Bytes DbChange(uint16_t covert, const char* name3) {
  Bytes p(596, 0);
  for (int c = 0; c < 16; ++c) p[4 + size_t(c)] = (covert >> c) & 1;
  CopyToField(reinterpret_cast<char*>(p.data() + 20 + 32 * 3), 32, name3);
  return Message(DB_CHANGE, p);
}

class Notices : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sv));
    fcntl(m_sv[0], F_SETFL, fcntl(m_sv[0], F_GETFL) | O_NONBLOCK);
    net = std::make_unique<FeedNet>(&owner);
    net->SetStopPauses(0, 0);
    net->SetLogin("127.0.0.1", 2000, "admin", "1234", "");
    ASSERT_TRUE(net->AdoptSocket(m_sv[0]));
  }
  void TearDown() override {
    net->DestroyWindow();
    net.reset();
    ::close(m_sv[1]);
  }
  void Feed(const Bytes& b) { ASSERT_EQ(ssize_t(b.size()), ::send(m_sv[1], b.data(), b.size(), MSG_NOSIGNAL)); }
  // Reads `n` messages; false when a read failed or the connection ended.
  bool Read(int n) {
    for (int i = 0; i < n; ++i)
      if (!net->ReceiveMessage()) return false;
    return true;
  }

  Owner owner;
  std::unique_ptr<FeedNet> net;

 private:
  int m_sv[2] = {-1, -1};
};

}  // namespace

TEST_F(Notices, CovertCamerasHiddenFromAnAccountWithoutTheRight) {
  Feed(Hello());
  Feed(RightChange({{"guest", "x", "111111111"}, {"ADMIN", "pw12345678", "111110101"}}));
  Feed(DbChange(0x0088, "Door"));
  ASSERT_TRUE(Read(3));
  // The account is found whatever the case of its name, in slot 1; its
  // password is the first eight bytes of the slot's.
  EXPECT_EQ(net->UserSlot(), 1);
  EXPECT_FALSE(net->HasRight(kRightCovert));
  EXPECT_TRUE(net->HasRight(kRightSetup));
  EXPECT_TRUE(net->PasswordMatches("pw123456"));
  EXPECT_EQ(net->CovertMask(), 0x0088);
  EXPECT_EQ(net->HiddenMask(), 0x0088);
  EXPECT_EQ(net->CameraName(3), "Door");
  EXPECT_EQ(net->CameraName(4), "");
  // Their live frames are dropped before they are decoded.
  CScreenNetTestAccess::SetLiveOn(*net, true);
  EXPECT_TRUE(IsLiveFrameDropped(*net, 7));
  EXPECT_FALSE(IsLiveFrameDropped(*net, 6));
  CScreenNetTestAccess::SetLiveOn(*net, false);
  EXPECT_FALSE(IsLiveFrameDropped(*net, 7));
  EXPECT_GT(owner.hiddenChanges.load(), 0);
}

TEST_F(Notices, CovertChangeStartsThePictureOver) {
  Feed(Hello());
  Feed(DbChange(0x0002, ""));
  Feed(RightChange({{"admin", "1234", "111110101"}}));
  ASSERT_TRUE(Read(3));
  const uint32_t serial = net->StreamSerial();
  const int changes = owner.hiddenChanges;
  EXPECT_EQ(net->HiddenMask(), 0x0002);
  // The same rights again: the covert cameras are as they were.
  Feed(RightChange({{"admin", "1234", "111110101"}}));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(net->StreamSerial(), serial);
  // Another covert camera: a new stream, and the display starts over.
  Feed(DbChange(0x0006, ""));
  Feed(RightChange({{"admin", "1234", "111110101"}}));
  ASSERT_TRUE(Read(2));
  EXPECT_EQ(net->StreamSerial(), serial + 1);
  EXPECT_GT(owner.hiddenChanges.load(), changes);
  EXPECT_EQ(net->HiddenMask(), 0x0006);
}

TEST_F(Notices, LiveViewRightsHideChannelsFromEveryAccount) {
  Feed(Hello());
  Bytes live(928, 1);
  live[0 * 16 + 5] = 0;  // slot 0 may not watch channel 6 live
  Feed(Message(NETLIVE_CH_CHANGE, live));
  Feed(DbChange(0x0001, ""));  // covert, but the account may see covert cameras
  ASSERT_TRUE(Read(3));
  EXPECT_EQ(net->HiddenMask(), 0x0020);
  // A notice of another size takes every live-view right away.
  Feed(Message(NETLIVE_CH_CHANGE, Bytes(900, 1)));
  Feed(DbChange(0x0001, ""));
  ASSERT_TRUE(Read(2));
  EXPECT_EQ(net->HiddenMask(), 0xFFFF);
}

TEST_F(Notices, AnAccountThatIsGoneEndsTheConnection) {
  struct Case {
    const char* what;
    std::vector<Slot> accounts;
  };
  const Case cases[] = {
      {"no such name", {{"guest", "x", "111111111"}}},
      {"row 8 cleared", {{"admin", "1234", "111111110"}}},
      {"row 6 cleared", {{"admin", "1234", "111111011"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    owner.Clear();
    Feed(RightChange(c.accounts));
    Feed(Message(KEEP_ALIVE, {}));
    EXPECT_FALSE(Read(2)) << "the receive thread ends after the notice";
    ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
    EXPECT_EQ(owner.Statuses().back(), std::make_pair(int(kStatusNoRight), 0));
  }
}

TEST_F(Notices, SecondRightsNoticeCountsSlotsFromSix) {
  Feed(Hello());
  std::vector<Slot> accounts(5, Slot{"other", "x", "111111111"});
  accounts[4] = {"Admin", "abcdefghij", "011110101"};  // no recording switch, no covert cameras
  Feed(RightChange2(accounts));
  ASSERT_TRUE(Read(2));
  EXPECT_EQ(net->UserSlot(), 10);
  EXPECT_FALSE(net->HasRight(kRightRecord));
  EXPECT_FALSE(net->HasRight(kRightCovert));
  EXPECT_TRUE(net->HasRight(kRightSearch));
  EXPECT_TRUE(net->PasswordMatches("abcdefgh"));
}

TEST_F(Notices, RecordingStateAndNoticesOfTheWrongSize) {
  Bytes status(16, 0);
  PutBE32(status.data() + 4, 5);
  Feed(Message(REC_STATUS, status));
  ASSERT_TRUE(Read(1));
  EXPECT_TRUE(net->IsRecordOn());
  PutBE32(status.data() + 4, 6);
  Feed(Message(REC_STATUS, status));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(net->IsRecordOn());
  // Notices of other sizes are read whole and dropped: the stream stays in
  // step and nothing changes.
  Feed(Message(REC_STATUS, Bytes(12, 0)));
  Feed(Message(DB_CHANGE, Bytes(595, 1)));
  Feed(Message(RIGHT_CHANGE, Bytes(583, 0)));
  Feed(Message(RIGHT_CHANGE2, Bytes(3651, 0)));
  Feed(DbChange(0x0010, "Gate"));
  ASSERT_TRUE(Read(5));
  EXPECT_FALSE(net->IsRecordOn());
  EXPECT_EQ(net->CovertMask(), 0x0010);
  EXPECT_EQ(net->CameraName(3), "Gate");
  for (int row = 0; row < kRightRows; ++row) EXPECT_TRUE(net->HasRight(row));
}
