// The recorder's notices that the session's facts come from, fed through a
// socket pair message by message: the configuration notice (camera names,
// covert cameras), the rights notices, the live-view rights and the
// recording state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>
#include <zlib.h>

#include "ui/statusbox.h"
#include "fakes/feednet.h"
#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "net/noticerules.h"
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
      : m_port([this](UINT m, WPARAM w, LPARAM l) -> LRESULT {
          std::lock_guard<std::mutex> g(m_lock);
          if (m == WM_STATUS_BOX) statuses.emplace_back(StatusKind(l), StatusCode(l));
          posts.push_back({m, w, l});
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
    posts.clear();
  }
  struct Post {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  // The messages of one number posted so far.
  std::vector<Post> Posts(UINT msg) {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Post> r;
    for (const Post& p : posts)
      if (p.msg == msg) r.push_back(p);
    return r;
  }
  // The last look posted for a button (-1: none).
  int LastLook(int control) {
    std::lock_guard<std::mutex> g(m_lock);
    int look = -1;
    for (const Post& p : posts)
      if (p.msg == WM_SET_BUTTON_LOOK && int(p.w) == control) look = int(p.l);
    return look;
  }
  std::vector<std::pair<int, int>> statuses;
  std::vector<Post> posts;

 private:
  std::mutex m_lock;
  CMsgPort m_port;
};

using fakes::FeedNet;

Bytes Message(uint16_t command, const Bytes& payload) { return fakes::WireMessage(command, payload); }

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
    net->Live().SetStopPauses(0, 0);
    net->Facts().SetLogin("127.0.0.1", 2000, "admin", "1234", "");
    ASSERT_TRUE(net->AdoptSocket(m_sv[0]));
  }
  void TearDown() override {
    net->DestroyWindow();
    net.reset();
    ::close(m_sv[1]);
  }
  void Feed(const Bytes& b) { ASSERT_EQ(ssize_t(b.size()), ::send(m_sv[1], b.data(), b.size(), MSG_NOSIGNAL)); }
  // The next message the connection sent (command 0 when none came).
  RecorderReply Sent() {
    RecorderReply r;
    uint8_t raw[kNetHeaderSize];
    if (!LoopReceive(m_sv[1], raw, sizeof raw, nullptr, 10000)) return r;
    r.header = DecodeHeader(raw);
    r.payload.resize(r.header.PayloadSize());
    if (!LoopReceive(m_sv[1], r.payload.data(), r.payload.size(), nullptr, 10000)) r.header = {};
    return r;
  }
  // Whether the connection sent nothing more (within a short wait).
  bool NothingSent() {
    pollfd p{m_sv[1], POLLIN, 0};
    return ::poll(&p, 1, 100) == 0;
  }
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
  EXPECT_EQ(net->Rights().UserSlot(), 1);
  EXPECT_FALSE(net->Session().HasRight(kRightCovert));
  EXPECT_TRUE(net->Session().HasRight(kRightSetup));
  EXPECT_TRUE(net->Facts().PasswordMatches("pw123456"));
  EXPECT_EQ(net->Session().CovertMask(), 0x0088);
  EXPECT_EQ(net->Session().HiddenMask(), 0x0088);
  EXPECT_EQ(net->Session().CameraName(3), "Door");
  EXPECT_EQ(net->Session().CameraName(4), "");
  // Their live frames are dropped before they are decoded.
  CScreenNetTestAccess::SetLiveOn(*net, true);
  EXPECT_TRUE(IsLiveFrameDropped(net->Session(), 7));
  EXPECT_FALSE(IsLiveFrameDropped(net->Session(), 6));
  CScreenNetTestAccess::SetLiveOn(*net, false);
  EXPECT_FALSE(IsLiveFrameDropped(net->Session(), 7));
  EXPECT_GT(owner.hiddenChanges.load(), 0);
}

TEST_F(Notices, CovertChangeStartsThePictureOver) {
  Feed(Hello());
  Feed(DbChange(0x0002, ""));
  Feed(RightChange({{"admin", "1234", "111110101"}}));
  ASSERT_TRUE(Read(3));
  const uint32_t serial = net->Live().StreamSerial();
  const int changes = owner.hiddenChanges;
  EXPECT_EQ(net->Session().HiddenMask(), 0x0002);
  // The same rights again: the covert cameras are as they were.
  Feed(RightChange({{"admin", "1234", "111110101"}}));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(net->Live().StreamSerial(), serial);
  // Another covert camera: a new stream, and the display starts over.
  Feed(DbChange(0x0006, ""));
  Feed(RightChange({{"admin", "1234", "111110101"}}));
  ASSERT_TRUE(Read(2));
  EXPECT_EQ(net->Live().StreamSerial(), serial + 1);
  EXPECT_GT(owner.hiddenChanges.load(), changes);
  EXPECT_EQ(net->Session().HiddenMask(), 0x0006);
}

TEST_F(Notices, LiveViewRightsHideChannelsFromEveryAccount) {
  Feed(Hello());
  Bytes live(928, 1);
  live[0 * 16 + 5] = 0;  // slot 0 may not watch channel 6 live
  Feed(Message(NETLIVE_CH_CHANGE, live));
  Feed(DbChange(0x0001, ""));  // covert, but the account may see covert cameras
  ASSERT_TRUE(Read(3));
  EXPECT_EQ(net->Session().HiddenMask(), 0x0020);
  // A notice of another size takes every live-view right away.
  Feed(Message(NETLIVE_CH_CHANGE, Bytes(900, 1)));
  Feed(DbChange(0x0001, ""));
  ASSERT_TRUE(Read(2));
  EXPECT_EQ(net->Session().HiddenMask(), 0xFFFF);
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
  EXPECT_EQ(net->Rights().UserSlot(), 10);
  EXPECT_FALSE(net->Session().HasRight(kRightRecord));
  EXPECT_FALSE(net->Session().HasRight(kRightCovert));
  EXPECT_TRUE(net->Session().HasRight(kRightSearch));
  EXPECT_TRUE(net->Facts().PasswordMatches("abcdefgh"));
}

TEST_F(Notices, RecordingStateAndNoticesOfTheWrongSize) {
  Bytes status(16, 0);
  PutBE32(status.data() + 4, 5);
  Feed(Message(REC_STATUS, status));
  ASSERT_TRUE(Read(1));
  EXPECT_TRUE(net->Session().IsRecordOn());
  PutBE32(status.data() + 4, 6);
  Feed(Message(REC_STATUS, status));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(net->Session().IsRecordOn());
  // Notices of other sizes are read whole and dropped: the stream stays in
  // step and nothing changes.
  Feed(Message(REC_STATUS, Bytes(12, 0)));
  Feed(Message(DB_CHANGE, Bytes(595, 1)));
  Feed(Message(RIGHT_CHANGE, Bytes(583, 0)));
  Feed(Message(RIGHT_CHANGE2, Bytes(3651, 0)));
  Feed(DbChange(0x0010, "Gate"));
  ASSERT_TRUE(Read(5));
  EXPECT_FALSE(net->Session().IsRecordOn());
  EXPECT_EQ(net->Session().CovertMask(), 0x0010);
  EXPECT_EQ(net->Session().CameraName(3), "Gate");
  for (int row = 0; row < kRightRows; ++row) EXPECT_TRUE(net->Session().HasRight(row));
}

// ---- Recording, alarms and the recorder's blocks ----------------------------

TEST(NoticeRules, RecordingAfterTheRecordersAnswer) {
  struct Case {
    uint16_t command;
    uint32_t value;
    bool on;
  };
  const Case cases[] = {
      {REC_ON_ACK, 49, true},  {REC_ON_ACK, 51, true},  {REC_ON_ACK, 50, false}, {REC_ON_ACK, 0, false},
      {REC_OFF_ACK, 50, false}, {REC_OFF_ACK, 52, false}, {REC_OFF_ACK, 51, true}, {REC_OFF_ACK, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.on, RecordingAfterAnswer(c.command, c.value)) << c.command << " " << c.value;
}

// What a rights notice closes or stops when the search (row 2) or download
// (row 3) right is gone, by recorder version.
TEST(NoticeRules, WithdrawnSearchAndDownloadRights) {
  struct Case {
    const char* what;
    SearchRightsFacts f;
    SearchRightsActions a;
  };
  auto facts = [](bool older, bool newer, bool search, bool download) {
    SearchRightsFacts f;
    f.olderRecorder = older;
    f.newerFirmware = newer;
    f.search = search;
    f.download = download;
    f.playbackRuns = true;
    f.downloadRuns = true;
    return f;
  };
  auto acts = [](bool close, bool prompt, bool password, bool play, bool transfer, int tabs, bool clear) {
    SearchRightsActions a;
    a.closeSearch = close;
    a.closeSearchPrompt = prompt;
    a.closePasswordPrompt = password;
    a.stopPlayback = play;
    a.stopTransfer = transfer;
    a.rightTabs = tabs;
    a.clearPlayState = clear;
    return a;
  };
  const Case cases[] = {
      {"1.0: no search", facts(true, false, false, true), acts(true, false, false, true, true, -1, false)},
      {"1.0: no download only", facts(true, false, true, false), acts(false, false, false, false, false, -1, false)},
      {"newer: neither, newer firmware", facts(false, true, false, false), acts(true, true, false, true, true, -1, true)},
      {"newer: neither, older firmware", facts(false, false, false, false), acts(true, false, true, true, true, -1, true)},
      {"newer: download only", facts(false, true, false, true), acts(false, true, false, true, false, 1, true)},
      {"newer: download only, older firmware", facts(false, false, false, true),
       acts(false, false, false, true, false, 1, true)},
      {"newer: search only", facts(false, true, true, false), acts(false, false, false, false, true, 2, false)},
      {"newer: both", facts(false, true, true, true), acts(false, false, false, false, false, 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SearchRightsActions a = PlanSearchRights(c.f);
    EXPECT_EQ(c.a.closeSearch, a.closeSearch);
    EXPECT_EQ(c.a.closeSearchPrompt, a.closeSearchPrompt);
    EXPECT_EQ(c.a.closePasswordPrompt, a.closePasswordPrompt);
    EXPECT_EQ(c.a.stopPlayback, a.stopPlayback);
    EXPECT_EQ(c.a.stopTransfer, a.stopTransfer);
    EXPECT_EQ(c.a.rightTabs, a.rightTabs);
    EXPECT_EQ(c.a.clearPlayState, a.clearPlayState);
  }
  // Nothing runs: nothing to stop.
  SearchRightsFacts idle = facts(false, true, false, false);
  idle.playbackRuns = idle.downloadRuns = false;
  const SearchRightsActions a = PlanSearchRights(idle);
  EXPECT_FALSE(a.stopPlayback);
  EXPECT_FALSE(a.stopTransfer);
}

Bytes Word(uint32_t v) {
  Bytes b(4);
  PutBE32(b.data(), v);
  return b;
}

TEST_F(Notices, RecordingAnswersSetTheRecordButton) {
  Feed(Message(REC_ON_ACK, Word(51)));
  ASSERT_TRUE(Read(1));
  EXPECT_TRUE(net->Session().IsRecordOn());
  ASSERT_TRUE(testutil::Pump([&] { return owner.LastLook(IDC_PLAY_RECORD) == int(ButtonLook::kLit); }));
  Feed(Message(REC_ON_ACK, Word(50)));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(net->Session().IsRecordOn());
  ASSERT_TRUE(testutil::Pump([&] { return owner.LastLook(IDC_PLAY_RECORD) == int(ButtonLook::kNormal); }));
  Feed(Message(REC_OFF_ACK, Word(49)));
  ASSERT_TRUE(Read(1));
  EXPECT_TRUE(net->Session().IsRecordOn());
  // A short answer says nothing; a refusal is reported.
  Feed(Message(REC_OFF_ACK, Bytes(2, 0)));
  Feed(Message(REC_ON_NACK, Word(1)));
  ASSERT_TRUE(Read(2));
  EXPECT_TRUE(net->Session().IsRecordOn());
  ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
}

TEST_F(Notices, AlarmNoticeWhateverItsSize) {
  Feed(Message(ALARM_NOTICE, {}));
  Feed(Message(ALARM_NOTICE, Bytes(12, 7)));
  Feed(Message(ALARM_NOTICE, Bytes(5, 7)));
  Feed(Message(KEEP_ALIVE, {}));
  ASSERT_TRUE(Read(4));
  ASSERT_TRUE(testutil::Pump([&] { return owner.Posts(WM_ALARM_NOTICE).size() == 3; }));
}

TEST_F(Notices, BlocksAreTakenOnlyAtTheirSize) {
  // Allowed until the recorder says otherwise.
  EXPECT_EQ(1, net->Rights().PresetRights()[57]);
  Bytes ex(3200, 0);
  for (size_t at : {size_t(0), size_t(3), size_t(4)}) ex[1024 + at * 16] = 'C';
  ex[2112 + 2 * 16] = 'S';
  Bytes info(320, 9), preset(58, 0);
  preset[5] = 1;
  Feed(Message(SYS_ETC_INFO_EX, ex));
  Feed(Message(SYS_ETC_INFO, info));
  Feed(Message(RIGHT_PRESET_CHANGE, preset));
  ASSERT_TRUE(Read(3));
  EtcInfo e = net->Facts().SysEtcInfoEx();
  EXPECT_TRUE(e.valid);
  EXPECT_EQ('C', e.block[1024 + 3 * 16]);
  EXPECT_EQ('S', e.block[2112 + 2 * 16]);
  EXPECT_EQ(9, net->Facts().SysEtcInfo()[319]);
  EXPECT_EQ(1, net->Rights().PresetRights()[5]);
  EXPECT_EQ(0, net->Rights().PresetRights()[6]);
  // Another size empties each block; the stream stays in step.
  Feed(Message(SYS_ETC_INFO, Bytes(321, 9)));
  Feed(Message(RIGHT_PRESET_CHANGE, Bytes(57, 1)));
  Feed(Message(SYS_ETC_INFO_EX, Bytes(3199, 1)));
  ASSERT_TRUE(Read(3));
  EXPECT_EQ(0, net->Facts().SysEtcInfo()[319]);
  EXPECT_EQ(0, net->Rights().PresetRights()[5]);
  EXPECT_EQ(0, net->Facts().SysEtcInfoEx().block[1024]);
  EXPECT_FALSE(net->Facts().SysEtcInfoEx().valid);
}

TEST_F(Notices, AnUncoveredCameraIsRepaintedToo) {
  Feed(Hello());
  Feed(RightChange({{"admin", "1234", "111110101"}}));  // may not see covert cameras
  ASSERT_TRUE(Read(2));
  Feed(DbChange(0x0004, ""));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(net->Session().HiddenMask(), 0x0004);
  const int changes = owner.hiddenChanges;
  Feed(DbChange(0x0000, ""));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(net->Session().HiddenMask(), 0x0000);
  EXPECT_EQ(owner.hiddenChanges.load(), changes + 1) << "the camera shown again is repainted";
  // The same notice again changes nothing on the screen.
  Feed(DbChange(0x0000, ""));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(owner.hiddenChanges.load(), changes + 1);
}

// Counts what the connection posts to a window.
class CountingSink : public IReplySink {
 public:
  void PostReply(std::unique_ptr<RecorderReply> r) override {
    std::lock_guard<std::mutex> g(m_lock);
    replies.push_back(*r);
  }
  void PostClose() override { ++closes; }
  void PostNotice(UINT msg, WPARAM w) override {
    std::lock_guard<std::mutex> g(m_lock);
    notices.emplace_back(msg, w);
  }
  std::vector<RecorderReply> Replies() {
    std::lock_guard<std::mutex> g(m_lock);
    return replies;
  }
  std::vector<std::pair<UINT, WPARAM>> Notices() {
    std::lock_guard<std::mutex> g(m_lock);
    return notices;
  }
  std::atomic<int> closes{0};

 private:
  std::mutex m_lock;
  std::vector<RecorderReply> replies;
  std::vector<std::pair<UINT, WPARAM>> notices;
};

TEST_F(Notices, WithdrawnRightsCloseWhatTheyCover) {
  CountingSink search, prompt, setup, panel;
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, &search);
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSearchPrompt, &prompt);
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSetup, &setup);
  net->Sinks().SetReplySink(ReplyWindow::kPtzPanel, &panel);
  Feed(Hello());  // a newer recorder
  ASSERT_TRUE(Read(1));
  CScreenNetTestAccess::SetTransfer(*net, true);
  CScreenNetTestAccess::SetRemotePlay(*net, true);
  // No setup, search, download or PTZ right.
  Feed(RightChange({{"admin", "1234", "100001101"}}));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(1, setup.closes.load());
  EXPECT_EQ(1, search.closes.load());
  EXPECT_EQ(1, prompt.closes.load());
  EXPECT_EQ(0, owner.promptCloses.load()) << "newer firmware: the window's own prompt only";
  EXPECT_FALSE(net->Transfer().IsTransferOn());
  uint16_t sent = 0;
  for (int i = 0; i < 10 && sent != TRANS_OFF_REQ; ++i) sent = Sent().header.Command();  // after the login's
  EXPECT_EQ(TRANS_OFF_REQ, sent);
  ASSERT_TRUE(testutil::Pump([&] { return owner.Posts(WM_RIGHT_CLOSE_PLAY).size() == 1; }));
  // Every right back: nothing more closes.
  Feed(RightChange({{"admin", "1234", "111111111"}}));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(1, search.closes.load());
  EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{WM_RIGHT_TABS, 0}}), search.Notices());
  for (ReplyWindow w : {ReplyWindow::kRemoteSearch, ReplyWindow::kRemoteSearchPrompt, ReplyWindow::kRemoteSetup,
                        ReplyWindow::kPtzPanel})
    net->Sinks().SetReplySink(w, nullptr);
}

// The search window hears which tabs the rights leave it; without the
// search right nothing of a playback is kept for reopening it.
TEST_F(Notices, TheSearchWindowKeepsTheTabsOfTheRightsLeft) {
  CountingSink search;
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, &search);
  Feed(Hello());  // a newer recorder
  ASSERT_TRUE(Read(1));
  auto played = [&] {
    RemotePlayState st;
    st.active = 1;
    st.kind = kPlayFromEvent;
    net->Search().SetPlayState(st);
    net->Search().SetMonthCopy(Bytes(24, 1));
    net->Search().SaveTables();
  };
  struct Case {
    const char* rights;
    WPARAM tabs;
    bool stateKept;
  };
  const Case cases[] = {
      {"111011111", 2, true},   // search only
      {"110111111", 1, false},  // download only
      {"111111111", 0, true},   // both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    played();
    const size_t before = search.Notices().size();
    Feed(RightChange({{"admin", "1234", c.rights}}));
    ASSERT_TRUE(Read(1));
    const auto notices = search.Notices();
    ASSERT_EQ(before + 1, notices.size());
    EXPECT_EQ(UINT(WM_RIGHT_TABS), notices.back().first);
    EXPECT_EQ(c.tabs, notices.back().second);
    EXPECT_EQ(c.stateKept, net->Search().PlayState().Active());
    EXPECT_EQ(c.stateKept, !net->Search().SavedMonths().empty());
  }
  // Neither right: the window is closed, not told about tabs.
  const size_t before = search.Notices().size();
  Feed(RightChange({{"admin", "1234", "110011111"}}));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(before, search.Notices().size());
  EXPECT_EQ(1, search.closes.load());
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, nullptr);
}

// ---- The configuration record exchange ---------------------------------------

// A DB_INFO_ACK payload: the CRC-32 (zlib's) of the record, then the record.
Bytes ConfigPayload(const Bytes& record, bool goodCrc = true) {
  Bytes p(4);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, record.data(), uInt(record.size()));
  PutBE32(p.data(), uint32_t(crc) ^ (goodCrc ? 0u : 0x100u));
  p.insert(p.end(), record.begin(), record.end());
  return p;
}

// The payload cut into DB_INFO_ACK messages of `fragment` bytes.
Bytes InfoFragments(const Bytes& payload, size_t fragment) {
  Bytes out;
  size_t done = 0;
  do {
    const size_t n = std::min(fragment, payload.size() - done);
    Bytes piece(payload.begin() + long(done), payload.begin() + long(done + n));
    done += n;
    NetHeader h = MakeHeader(DB_INFO_ACK, uint16_t(n));
    h.SetLastFragment(done == payload.size());
    Bytes m(kNetHeaderSize);
    EncodeHeader(h, m.data());
    m.insert(m.end(), piece.begin(), piece.end());
    out.insert(out.end(), m.begin(), m.end());
  } while (done < payload.size());
  return out;
}

Bytes PatternRecord(size_t n) {
  Bytes r(n);
  for (size_t i = 0; i < n; ++i) r[i] = uint8_t(i * 31 + i / 251);
  return r;
}

// Byte `at` of the record inverted, as an edit on a page changes it.
void Flip(ConfigRecord& record, size_t at) {
  Bytes bytes = record.Store();
  bytes[at] ^= 0xFF;
  record.Load(bytes.data(), bytes.size());
}

TEST_F(Notices, ARecordInFragmentsGoesBackEditedWithANewCrc) {
  const Bytes record = PatternRecord(29996);  // 30,000 bytes with the CRC
  net->Config().SendDbInfoRequest();
  net->Config().SendDbInfoRequest();  // pending: nothing more goes out
  EXPECT_EQ(DB_INFO_REQ, Sent().header.Command());
  EXPECT_TRUE(NothingSent());
  Feed(InfoFragments(ConfigPayload(record), 1000));
  ASSERT_TRUE(Read(29));
  EXPECT_TRUE(owner.Posts(WM_DB_INFO_ACK).empty());
  ASSERT_TRUE(Read(1));
  ASSERT_TRUE(testutil::Pump([&] { return owner.Posts(WM_DB_INFO_ACK).size() == 1; }));
  EXPECT_TRUE(net->Session().IsDbRequestPending()) << "the record is with the main window";

  ConfigRecord taken, again;
  ASSERT_TRUE(net->Config().TakeConfigRecord(taken));
  EXPECT_FALSE(net->Config().TakeConfigRecord(again)) << "taken once";
  EXPECT_EQ(record, taken.Store()) << "the record as it came, and nothing past it";
  Flip(taken, 100);
  ASSERT_TRUE(net->Config().SendDbUpdate(std::move(taken)));
  const RecorderReply up = Sent();
  ASSERT_EQ(DB_UPDATE_REQ, up.header.Command());
  ASSERT_EQ(30000u, up.payload.size());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), up.payload.data() + 4, 29996);
  EXPECT_EQ(uint32_t(crc), GetBE32(up.payload.data()));
  EXPECT_EQ(uint8_t(record[100] ^ 0xFF), up.payload[104]);
  EXPECT_EQ(record[101], up.payload[105]);
  EXPECT_TRUE(net->Session().IsDbRequestPending());
  Feed(Message(DB_UPDATE_ACK, {}));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(net->Session().IsDbRequestPending());
  EXPECT_EQ(0u, net->Config().EditedRecordLength()) << "the accepted record is not kept";
  ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
  EXPECT_EQ(owner.Statuses().back(), std::make_pair(int(kStatusSetupSaved), 0));
}

TEST_F(Notices, ARecordTooLongForOneMessageIsNotSentBack) {
  const Bytes record = PatternRecord(69996);  // 70,000 bytes with the CRC
  net->Config().SendDbInfoRequest();
  ASSERT_EQ(DB_INFO_REQ, Sent().header.Command());
  Feed(InfoFragments(ConfigPayload(record), 35000));
  ASSERT_TRUE(Read(2));
  ConfigRecord taken;
  ASSERT_TRUE(net->Config().TakeConfigRecord(taken));
  EXPECT_EQ(record, taken.Store()) << "the whole record is handed over, the bytes past 64,512 too";
  EXPECT_EQ(69996u, net->Config().EditedRecordLength());
  EXPECT_FALSE(net->Config().SendDbUpdate(std::move(taken)));
  EXPECT_TRUE(NothingSent());
  EXPECT_FALSE(net->Session().IsDbRequestPending());
  ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
  EXPECT_EQ(owner.Statuses().back(), std::make_pair(int(kStatusSetupNotSent), int(kSetupTooLarge)));
}

TEST_F(Notices, DamagedOrRefusedRecordsEndTheExchange) {
  struct Case {
    const char* what;
    Bytes messages;
    int reads;
    std::pair<int, int> status;
  };
  const Case cases[] = {
      {"wrong CRC", InfoFragments(ConfigPayload(PatternRecord(500), false), 200), 3, {kStatusSetupDamaged, 0}},
      {"no room for a CRC", InfoFragments(Bytes(3, 1), 200), 1, {kStatusSetupDamaged, 0}},
      {"refused", Message(DB48_INFO_NACK, Word(2)), 1, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner.Clear();
    net->Config().SendDbInfoRequest();
    ASSERT_EQ(DB_INFO_REQ, Sent().header.Command());
    Feed(c.messages);
    ASSERT_TRUE(Read(c.reads));
    EXPECT_FALSE(net->Session().IsDbRequestPending());
    ConfigRecord taken;
    EXPECT_FALSE(net->Config().TakeConfigRecord(taken));
    if (c.status.first >= 0) {
      ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
      EXPECT_EQ(owner.Statuses().back(), c.status);
    }
    EXPECT_TRUE(owner.Posts(WM_DB_INFO_ACK).empty());
  }
  // A good record after all that is taken whole.
  net->Config().SendDbInfoRequest();
  ASSERT_EQ(DB_INFO_REQ, Sent().header.Command());
  Feed(InfoFragments(ConfigPayload(PatternRecord(800)), 300));
  ASSERT_TRUE(Read(3));
  ConfigRecord taken;
  EXPECT_TRUE(net->Config().TakeConfigRecord(taken));
  EXPECT_EQ(800u, net->Config().EditedRecordLength());
}

TEST_F(Notices, ARefusedRecordIsSentAgainOnlyWhenNothingElseWaits) {
  net->Config().SendDbInfoRequest();
  ASSERT_EQ(DB_INFO_REQ, Sent().header.Command());
  Feed(InfoFragments(ConfigPayload(PatternRecord(1000)), 2000));
  ASSERT_TRUE(Read(1));
  ConfigRecord taken;
  ASSERT_TRUE(net->Config().TakeConfigRecord(taken));
  Flip(taken, 7);
  ASSERT_TRUE(net->Config().SendDbUpdate(std::move(taken)));
  const RecorderReply first = Sent();
  ASSERT_EQ(DB_UPDATE_REQ, first.header.Command());
  EXPECT_FALSE(net->Config().ResendDbUpdate()) << "still waiting for the answer";
  Feed(Message(DB_UPDATE_NACK, Word(81)));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(net->Session().IsDbRequestPending());
  ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
  EXPECT_EQ(owner.Statuses().back(), std::make_pair(int(kStatusSetupNotSaved), 1));
  ASSERT_TRUE(net->Config().ResendDbUpdate());
  EXPECT_TRUE(net->Session().IsDbRequestPending());
  const RecorderReply again = Sent();
  ASSERT_EQ(DB_UPDATE_REQ, again.header.Command());
  EXPECT_EQ(1004u, again.payload.size());
  EXPECT_EQ(first.payload, again.payload) << "the edited record goes again";
  // Refused again, and the operator does not send it: nothing is kept.
  Feed(Message(DB_UPDATE_NACK, Word(81)));
  ASSERT_TRUE(Read(1));
  net->Config().DropEditedRecord();
  EXPECT_EQ(0u, net->Config().EditedRecordLength());
  EXPECT_FALSE(net->Config().ResendDbUpdate());
  EXPECT_TRUE(NothingSent());
}

// An answer that comes after its request gave up is taken for no other
// request: it does not end the newer one, says nothing (no "saved" after
// "did not answer"), and leaves the record a newer frame edits. The update
// that gave up has had its record wiped.
TEST_F(Notices, ALateAnswerIsTakenForNoNewerRequest) {
  ConfigRecord taken;
  // A record asked for, answered and taken, as the frame takes it.
  auto askRecord = [&](size_t n) {
    net->Config().SendDbInfoRequest();
    ASSERT_EQ(DB_INFO_REQ, Sent().header.Command());
    Feed(InfoFragments(ConfigPayload(PatternRecord(n)), 60000));
    ASSERT_TRUE(Read(1));
    ASSERT_TRUE(net->Config().TakeConfigRecord(taken));
  };
  // 'U' an update, 'R' the relay block, 'I' a record request still waiting,
  // 'F' a record taken by a frame that is still open.
  auto start = [&](char request) {
    switch (request) {
      case 'U':
        askRecord(5000);
        ASSERT_TRUE(net->Config().SendDbUpdate(std::move(taken)));
        ASSERT_EQ(DB_UPDATE_REQ, Sent().header.Command());
        break;
      case 'R':
        net->Config().SendSetDbUpdatable(2);
        ASSERT_EQ(SET_DB_UPDATABLE, Sent().header.Command());
        break;
      case 'I':
        net->Config().SendDbInfoRequest();
        ASSERT_EQ(DB_INFO_REQ, Sent().header.Command());
        break;
      case 'F':
        askRecord(6000);
        break;
    }
    ASSERT_TRUE(net->Session().IsDbRequestPending());
  };
  struct Case {
    const char* what;
    char expired;
    Bytes late;
    char newer;
  };
  const Case cases[] = {
      {"acceptance while a frame edits a newer record", 'U', Message(DB_UPDATE_ACK, {}), 'F'},
      {"refusal while a record is asked for", 'U', Message(DB_UPDATE_NACK, Word(81)), 'I'},
      {"relay acceptance while a record is asked for", 'R', Message(SET_DB_UPDATABLE_ACK, {}), 'I'},
      {"relay refusal while an update waits", 'R', Message(SET_DB_UPDATABLE_NACK, Word(1)), 'U'},
      {"record while the relay block waits", 'I', InfoFragments(ConfigPayload(PatternRecord(7000)), 60000), 'R'},
      {"record refusal while an update waits", 'I', Message(DB48_INFO_NACK, Word(2)), 'U'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner.Clear();
    start(c.expired);
    net->Config().SetDbAnswerLimit(0);
    net->Config().ExpireRequest();
    net->Config().SetDbAnswerLimit(60000);
    ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
    EXPECT_EQ(owner.Statuses().back(), std::make_pair(int(kStatusNoAnswer), int(kNoAnswerSetup)));
    EXPECT_FALSE(net->Session().IsDbRequestPending());
    EXPECT_EQ(0u, net->Config().EditedRecordLength()) << "nothing of a request that gave up is kept";

    start(c.newer);
    const size_t edited = net->Config().EditedRecordLength();
    owner.Clear();
    Feed(c.late);
    ASSERT_TRUE(Read(1));
    EXPECT_TRUE(net->Session().IsDbRequestPending()) << "the newer request still waits";
    EXPECT_EQ(edited, net->Config().EditedRecordLength()) << "the newer record stays";
    ConfigRecord late;
    EXPECT_FALSE(net->Config().TakeConfigRecord(late)) << "no late record is handed over";

    // The newer request's own answer is taken, and is all that is said.
    std::vector<std::pair<int, int>> said;
    switch (c.newer) {
      case 'F':
        ASSERT_TRUE(net->Config().SendDbUpdate(std::move(taken)));
        ASSERT_EQ(DB_UPDATE_REQ, Sent().header.Command());
        [[fallthrough]];
      case 'U':
        Feed(Message(DB_UPDATE_ACK, {}));
        said = {{kStatusSetupSaved, 0}};
        break;
      case 'I':
        Feed(InfoFragments(ConfigPayload(PatternRecord(900)), 60000));
        break;
      case 'R':
        Feed(Message(SET_DB_UPDATABLE_ACK, {}));
        break;
    }
    ASSERT_TRUE(Read(1));
    EXPECT_FALSE(c.newer != 'I' && net->Session().IsDbRequestPending()) << "the newer answer ends its request";
    if (c.newer == 'I') {
      ASSERT_TRUE(testutil::Pump([&] { return owner.Posts(WM_DB_INFO_ACK).size() == 1; }));
      EXPECT_TRUE(net->Config().TakeConfigRecord(taken));
      EXPECT_EQ(900u, net->Config().EditedRecordLength());
      net->Config().DropEditedRecord();
      net->Config().ClearDbRequest();
    }
    // A barrier: the relay block's look comes after every status posted so far.
    Feed(Message(DB_UPDATABLE, Bytes(8176, 1)));
    ASSERT_TRUE(Read(1));
    ASSERT_TRUE(testutil::Pump([&] { return owner.LastLook(IDC_RELAYCTRL) >= 0; }));
    EXPECT_EQ(said, owner.Statuses());
  }
}

// The wait for a configuration answer: it runs out once, only while armed,
// and an answer after that is too late; a new request starts it over.
TEST(AnswerWatch, RunsOutOnceAndAnAnswerAfterThatIsLate) {
  using namespace std::chrono_literals;
  const auto t0 = CAnswerWatch::Clock::now();
  CAnswerWatch w(500);
  EXPECT_FALSE(w.Expire(t0 + 10000ms)) << "nothing asked";
  EXPECT_TRUE(w.Answered()) << "an answer nobody waited for is not late";
  struct Step {
    char what;  // 'A' arm, 'E' expire?, 'D' the answer came
    std::chrono::milliseconds at;
    bool result;
  };
  for (Step s : {Step{'A', 0ms, true}, Step{'E', 499ms, false}, Step{'E', 500ms, true}, Step{'E', 900ms, false},
                 Step{'D', 950ms, false}, Step{'D', 960ms, true}, Step{'A', 1000ms, true}, Step{'D', 1200ms, true},
                 Step{'E', 5000ms, false}, Step{'A', 6000ms, true}, Step{'E', 6400ms, false}}) {
    bool r = true;
    if (s.what == 'A') w.Arm(t0 + s.at);
    if (s.what == 'E') r = w.Expire(t0 + s.at);
    if (s.what == 'D') r = w.Answered();
    EXPECT_EQ(s.result, r) << s.what << " at " << s.at.count();
  }
  w.SetLimit(100);
  EXPECT_TRUE(w.Expire(t0 + 6400ms)) << "a shorter limit takes effect at once";
}

TEST_F(Notices, RelayBlockOfTheRightSizeOnly) {
  Bytes block(8176, 0);
  block[0] = 2;
  block[8175] = 0x5A;
  Feed(Message(DB_UPDATABLE, Bytes(8000, 1)));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(0, net->Config().RelayState());
  Feed(Message(DB_UPDATABLE, block));
  ASSERT_TRUE(Read(1));
  EXPECT_EQ(2, net->Config().RelayState());
  ASSERT_TRUE(testutil::Pump([&] { return owner.LastLook(IDC_RELAYCTRL) == int(ButtonLook::kLit); }));
  // Switching sends the block back with its first byte changed, and waits.
  net->Config().ToggleRelay();
  EXPECT_TRUE(net->Session().IsDbRequestPending());
  net->Config().ToggleRelay();
  const RecorderReply set = Sent();
  ASSERT_EQ(SET_DB_UPDATABLE, set.header.Command());
  ASSERT_EQ(8176u, set.payload.size());
  EXPECT_EQ(1, set.payload[0]);
  EXPECT_EQ(0x5A, set.payload[8175]) << "the rest of the block goes back as it came";
  EXPECT_TRUE(NothingSent()) << "one switch at a time";
  net->Config().SendDbInfoRequest();
  EXPECT_TRUE(NothingSent()) << "no configuration request meanwhile";
  Feed(Message(SET_DB_UPDATABLE_NACK, Word(51)));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(net->Session().IsDbRequestPending());
  ASSERT_TRUE(testutil::Pump([&] { return !owner.Statuses().empty(); }));
  EXPECT_EQ(owner.Statuses().back(), std::make_pair(int(kStatusRelayRefused), 2));
}

// Which of the recorder's firmware answers counts for the waiting request,
// at which step, and what it leads to; a word on the writing that comes with
// no dialog open is told in a box, and an acceptance that no image will
// follow ends the connection with a box.
TEST(FirmwareAnswers, EachCountsOnlyAtItsStep) {
  using S = FwStage;
  struct Case {
    S stage;
    bool withdrawn, sentWhole;
    uint16_t command;
    bool taken;
    S next;
    int boxKind, boxCode;
    bool endsConnection = false;
  };
  const Case cases[] = {
      // Nothing waits: every answer is dropped.
      {S::kNone, false, false, FW_UPDATE_ACK, false, S::kNone, 0, 0},
      {S::kNone, false, false, FW_UPDATE_DONE, false, S::kNone, 0, 0},
      {S::kNone, false, false, FW_UPDATE_FAIL, false, S::kNone, 0, 0},
      // The request: accepted, refused; a result before the image is dropped.
      {S::kAccept, false, false, FW_UPDATE_ACK, true, S::kImage, 0, 0},
      {S::kAccept, true, false, FW_UPDATE_ACK, true, S::kAbandoned, kStatusFirmwareResult, kFirmwareLateAcceptance,
       true},
      {S::kAccept, false, false, FW_UPDATE_NACK, true, S::kNone, 0, 0},
      {S::kAccept, false, false, FW_DATA_RX_DONE, false, S::kNone, 0, 0},
      {S::kAccept, false, false, FW_UPDATE_DONE, false, S::kNone, 0, 0},
      // The image: a second acceptance is dropped; written only once whole.
      {S::kImage, false, false, FW_UPDATE_ACK, false, S::kNone, 0, 0},
      {S::kImage, false, false, FW_DATA_RX_DONE, true, S::kWriting, 0, 0},
      {S::kImage, false, false, FW_UPDATE_DONE, false, S::kNone, 0, 0},
      {S::kImage, false, true, FW_UPDATE_DONE, true, S::kNone, kStatusFirmwareResult, 5},
      {S::kImage, false, false, FW_DATA_RX_FAIL, true, S::kNone, kStatusFirmwareResult, 4},
      // The writing.
      {S::kWriting, false, true, FW_UPDATE_DONE, true, S::kNone, kStatusFirmwareResult, 5},
      {S::kWriting, false, true, FW_UPDATE_FAIL, true, S::kNone, kStatusFirmwareResult, 3},
      {S::kWriting, false, true, FW_DATA_RX_DONE, false, S::kNone, 0, 0},
      {S::kWriting, false, true, FW_UPDATE_NACK, false, S::kNone, 0, 0},
      // Given up: only the recorder's failure ends it.
      {S::kAbandoned, true, false, FW_UPDATE_DONE, false, S::kNone, 0, 0},
      {S::kAbandoned, true, false, FW_UPDATE_FAIL, true, S::kNone, kStatusFirmwareResult, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.stage) << " " << c.command);
    FwRequestState st;
    st.stage = c.stage;
    st.withdrawn = c.withdrawn;
    st.sentWhole = c.sentWhole;
    const FwAnswerAction a = FirmwareAnswerRule(st, c.command);
    EXPECT_EQ(c.taken, a.taken);
    if (!a.taken) continue;
    EXPECT_EQ(c.next, a.next);
    EXPECT_EQ(c.boxKind, a.boxKind);
    EXPECT_EQ(c.boxCode, a.boxCode);
    EXPECT_EQ(c.endsConnection, a.endConnection);
  }
}

// What a wait that ran out does at each step, and who hears of it: the
// open dialog, or a box; a request given up before its acceptance is told
// in a box whether a dialog is open or not (none waits for it, yet it holds
// every other part back). Which requests hold the others back.
TEST(FirmwareAnswers, AWaitThatRanOutIsToldByItsStep) {
  using S = FwStage;
  struct Case {
    S stage;
    bool withdrawn;
    int waitMs;
    S next;
    bool toDialog;
    int boxKind, boxCode;
    bool held;
  };
  const Case cases[] = {
      {S::kAccept, false, 60000, S::kAccept, true, 0, 0, false},
      {S::kAccept, true, 60000, S::kAccept, false, kStatusFirmwareResult, kFirmwareCancelledUnanswered, true},
      {S::kImage, false, 60000, S::kAbandoned, true, 0, 0, false},
      {S::kWriting, false, 900000, S::kWriting, true, kStatusFirmwareWriteWait, 900, false},
      {S::kWriting, false, 1500, S::kWriting, true, kStatusFirmwareWriteWait, 2, false},
      {S::kAbandoned, false, 0, S::kAbandoned, false, 0, 0, true},
      {S::kNone, false, 0, S::kNone, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.stage) << (c.withdrawn ? " withdrawn" : ""));
    FwRequestState st;
    st.stage = c.stage;
    st.withdrawn = c.withdrawn;
    st.waitMs = c.waitMs;
    const FwExpiryAction a = FirmwareExpiryRule(st);
    EXPECT_EQ(c.next, a.next);
    EXPECT_EQ(c.toDialog, a.toDialog);
    EXPECT_EQ(c.boxKind, a.boxKind);
    EXPECT_EQ(c.boxCode, a.boxCode);
    EXPECT_EQ(c.held, FirmwareRequestHeld(st));
  }
}

// The request belongs to the connection: a second one is refused while it
// waits, whether a dialog is open or not; the answers it takes reach the
// open dialog, or, with none open, the box; a wait that runs out is told
// once.
TEST_F(Notices, TheFirmwareRequestOutlivesItsDialog) {
  CFirmwareRequest& fw = net->Firmware();
  // No request: the answers are read and dropped.
  CountingSink first;
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, &first);
  Feed(Message(FW_UPDATE_ACK, {}));
  Feed(Message(FW_UPDATE_DONE, Bytes(5, 1)));
  ASSERT_TRUE(Read(2));
  EXPECT_TRUE(first.Replies().empty());

  std::array<uint8_t, kFwRequestSize> body{};
  body[16] = 3;
  PutBE32(body.data() + 4, 0x01020304);
  ASSERT_TRUE(fw.Send(3, body));
  const RecorderReply req = Sent();
  ASSERT_EQ(FW_UPDATE_REQ, req.header.Command());
  EXPECT_EQ(Bytes(body.begin(), body.end()), req.payload);
  EXPECT_FALSE(fw.Send(4, body)) << "one request at a time";
  EXPECT_TRUE(NothingSent());
  Feed(Message(FW_UPDATE_ACK, {}));
  ASSERT_TRUE(Read(1));
  fw.ImageSent();
  Feed(Message(FW_DATA_RX_DONE, {}));
  ASSERT_TRUE(Read(1));
  ASSERT_EQ(2u, first.Replies().size());
  EXPECT_EQ(FW_UPDATE_ACK, first.Replies()[0].header.Command());
  EXPECT_EQ(FW_DATA_RX_DONE, first.Replies()[1].header.Command());
  EXPECT_EQ(FwStage::kWriting, fw.State().stage);
  EXPECT_EQ(3, fw.State().type);

  // The dialog goes while the recorder writes: the request stays.
  fw.Withdraw();
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
  EXPECT_FALSE(fw.Send(3, body)) << "nothing while the recorder writes";
  EXPECT_TRUE(NothingSent());
  // The writing wait runs out with no dialog: a box, once.
  fw.ExpireWait(CFirmwareRequest::Clock::now() + std::chrono::hours(1));
  fw.ExpireWait(CFirmwareRequest::Clock::now() + std::chrono::hours(2));
  EXPECT_TRUE(fw.State().overdue);
  // The late answer lands in a box, and the next request may go; the
  // connection remembers that the part was written, and which image.
  EXPECT_EQ(0, fw.Result(3).answer);
  Feed(Message(FW_UPDATE_DONE, {}));
  ASSERT_TRUE(Read(1));
  EXPECT_FALSE(fw.Waiting());
  EXPECT_EQ(FW_UPDATE_DONE, fw.Result(3).answer);
  EXPECT_EQ(0x01020304u, fw.Result(3).version);
  EXPECT_EQ(0, fw.Result(4).answer);
  ASSERT_TRUE(testutil::Pump([&] { return owner.Statuses().size() >= 2; }));
  const auto statuses = owner.Statuses();
  ASSERT_EQ(2u, statuses.size());
  EXPECT_EQ(std::make_pair(int(kStatusFirmwareWriteWait), 900), statuses[0]) << "the wait as it stood then";
  EXPECT_EQ(std::make_pair(int(kStatusFirmwareResult), 5), statuses[1]);

  // A dialog opened again hears of a wait that runs out, not the box.
  CountingSink second;
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, &second);
  ASSERT_TRUE(fw.Send(3, body));
  ASSERT_EQ(FW_UPDATE_REQ, Sent().header.Command());
  fw.ExpireWait(CFirmwareRequest::Clock::now() + std::chrono::hours(1));
  ASSERT_EQ(1u, second.Notices().size());
  EXPECT_EQ(std::make_pair(WM_FW_ANSWER_OVERDUE, WPARAM(FwStage::kAccept)), second.Notices()[0]);
  // Stop: a late acceptance starts nothing, and nothing more may go while
  // the recorder waits for an image that will not come: the connection
  // ends, and the box says why.
  fw.Withdraw();
  owner.Clear();
  Feed(Message(FW_UPDATE_ACK, {}));
  ASSERT_TRUE(Read(1));
  EXPECT_TRUE(second.Replies().empty());
  EXPECT_EQ(FwStage::kAbandoned, fw.State().stage);
  EXPECT_FALSE(fw.Send(3, body));
  EXPECT_TRUE(NothingSent());
  ASSERT_TRUE(testutil::Pump([&] { return owner.Statuses().size() >= 2; }));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{kStatusConnectionLost, kLostQuiet},
                                              {kStatusFirmwareResult, kFirmwareLateAcceptance}}),
            owner.Statuses());
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
}

// The request that waits ends with the connection and says so: to the open
// dialog how it stood, or, with none open, a box when the recorder had the
// whole image (its result will not be known); an acceptance with no dialog
// to send the image ends the connection.
namespace {
struct FirmwareEndCase {
  const char* name;
  int answers;      // -1: nothing asked; 0: asked, no answer; 1: accepted; 2: the image sent and confirmed whole
  bool withdrawn;   // the dialog gave the request up before the acceptance
  bool dialogOpen;  // when the connection ends (a dialog sent the image and went, else)
  int notice;       // FwConnectionEnd the dialog hears (-1: none)
  std::vector<std::pair<int, int>> boxes;
};
void PrintTo(const FirmwareEndCase& c, std::ostream* os) { *os << c.name; }
class FirmwareEnd : public Notices, public testing::WithParamInterface<FirmwareEndCase> {};
}  // namespace

TEST_P(FirmwareEnd, TheRequestEndsWithTheConnection) {
  const FirmwareEndCase& c = GetParam();
  CFirmwareRequest& fw = net->Firmware();
  CountingSink dialog;
  // The image is sent by a dialog, which may go while the recorder writes.
  if (c.dialogOpen || c.answers >= 2) net->Sinks().SetReplySink(ReplyWindow::kFirmware, &dialog);
  std::array<uint8_t, kFwRequestSize> body{};
  if (c.answers >= 0) {
    ASSERT_TRUE(fw.Send(2, body));
    ASSERT_EQ(FW_UPDATE_REQ, Sent().header.Command());
  }
  if (c.withdrawn) fw.Withdraw();
  if (c.answers >= 1) {
    Feed(Message(FW_UPDATE_ACK, {}));
    ASSERT_TRUE(Read(1));
  }
  if (c.answers >= 2) {
    fw.ImageSent();
    Feed(Message(FW_DATA_RX_DONE, {}));
    ASSERT_TRUE(Read(1));
    ASSERT_EQ(FwStage::kWriting, fw.State().stage);
  }
  if (!c.dialogOpen) {
    fw.Withdraw();
    net->Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
  }
  net->DestroyWindow();
  EXPECT_FALSE(fw.Waiting());
  std::vector<std::pair<UINT, WPARAM>> notices = dialog.Notices();
  if (c.notice < 0) {
    EXPECT_TRUE(notices.empty());
  } else {
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(std::make_pair(WM_FW_CONNECTION_ENDED, WPARAM(c.notice)), notices[0]);
  }
  testutil::Pump([] { return false; }, 200);
  std::vector<std::pair<int, int>> boxes;
  for (const auto& st : owner.Statuses())
    if (st.first == kStatusFirmwareResult || st.first == kStatusConnectionLost) boxes.push_back(st);
  EXPECT_EQ(c.boxes, boxes);
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareEnd,
    testing::Values(
        FirmwareEndCase{"WritingNoDialog", 2, false, false, -1, {{kStatusFirmwareResult, kFirmwareResultUnknown}}},
        FirmwareEndCase{"WritingDialog", 2, false, true, kFwEndedResultUnknown, {}},
        FirmwareEndCase{"AcceptingDialog", 0, false, true, kFwEndedNotSent, {}},
        FirmwareEndCase{"AcceptingNoDialog", 0, false, false, -1, {}},
        FirmwareEndCase{"NothingWaitsDialog", -1, false, true, kFwEndedIdle, {}},
        // Accepted with no dialog to send the image: the connection ends.
        FirmwareEndCase{"AcceptedNoDialog",
                        1,
                        false,
                        false,
                        -1,
                        {{kStatusConnectionLost, kLostQuiet}, {kStatusFirmwareResult, kFirmwareLateAcceptance}}},
        FirmwareEndCase{"AcceptedAfterStop",
                        1,
                        true,
                        true,
                        kFwEndedNotSent,
                        {{kStatusConnectionLost, kLostQuiet}, {kStatusFirmwareResult, kFirmwareLateAcceptance}}}),
    [](const testing::TestParamInfo<FirmwareEndCase>& i) { return std::string(i.param.name); });

// A wait that runs out, through the connection's request: the open dialog
// hears of it, or a box says it, once. A request given up before the
// recorder accepted it keeps its wait; when that runs out, a box says that
// the recorder has not answered a cancelled upgrade and that nothing else
// goes until it does, and the request still holds the others back; the
// recorder's late word then counts as ever (a refusal frees the next
// request, an acceptance ends the connection).
namespace {
struct FirmwareExpiryCase {
  const char* name;
  bool accepted;     // the recorder accepted the request before it was given up
  bool withdrawn;    // the dialog gave the request up
  bool dialogOpen;   // when the wait runs out
  int notice;        // the FwStage the dialog hears of (-1: none)
  uint16_t late;     // the recorder's word after the wait ran out (0: none)
  bool freed;        // another request may go after it
  std::vector<std::pair<int, int>> boxes;
};
void PrintTo(const FirmwareExpiryCase& c, std::ostream* os) { *os << c.name; }
class FirmwareExpiry : public Notices, public testing::WithParamInterface<FirmwareExpiryCase> {};
}  // namespace

TEST_P(FirmwareExpiry, AWaitThatRunsOutIsToldOnce) {
  const FirmwareExpiryCase& c = GetParam();
  CFirmwareRequest& fw = net->Firmware();
  CountingSink dialog;
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, &dialog);
  std::array<uint8_t, kFwRequestSize> body{};
  ASSERT_TRUE(fw.Send(2, body));
  ASSERT_EQ(FW_UPDATE_REQ, Sent().header.Command());
  if (c.accepted) {
    Feed(Message(FW_UPDATE_ACK, {}));
    ASSERT_TRUE(Read(1));
  }
  if (c.withdrawn) fw.Withdraw();
  if (!c.dialogOpen) net->Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
  fw.ExpireWait(CFirmwareRequest::Clock::now() + std::chrono::hours(1));
  fw.ExpireWait(CFirmwareRequest::Clock::now() + std::chrono::hours(2));
  std::vector<std::pair<UINT, WPARAM>> heard;
  if (c.notice >= 0) heard.emplace_back(WM_FW_ANSWER_OVERDUE, WPARAM(c.notice));
  EXPECT_EQ(heard, dialog.Notices());
  // Still waiting: nothing else goes.
  EXPECT_TRUE(fw.Waiting());
  EXPECT_FALSE(fw.Send(3, body));
  EXPECT_TRUE(NothingSent());
  if (c.late != 0) {
    Feed(Message(c.late, c.late == FW_UPDATE_NACK ? Word(1) : Bytes{}));
    ASSERT_TRUE(Read(1));
  }
  EXPECT_EQ(c.freed, !fw.Waiting());
  testutil::Pump([] { return false; }, 200);
  std::vector<std::pair<int, int>> boxes;
  for (const auto& st : owner.Statuses())
    if (st.first == kStatusFirmwareResult || st.first == kStatusFirmwareWriteWait ||
        st.first == kStatusConnectionLost)
      boxes.push_back(st);
  EXPECT_EQ(c.boxes, boxes);
  net->Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareExpiry,
    testing::Values(
        FirmwareExpiryCase{"WithdrawnAcceptanceNoDialogThenRefused", false, true, false, -1, FW_UPDATE_NACK, true,
                           {{kStatusFirmwareResult, kFirmwareCancelledUnanswered}}},
        FirmwareExpiryCase{"WithdrawnAcceptanceDialogThenAccepted",
                           false,
                           true,
                           true,
                           -1,
                           FW_UPDATE_ACK,
                           false,
                           {{kStatusFirmwareResult, kFirmwareCancelledUnanswered},
                            {kStatusConnectionLost, kLostQuiet},
                            {kStatusFirmwareResult, kFirmwareLateAcceptance}}},
        FirmwareExpiryCase{"AcceptanceDialog", false, false, true, int(FwStage::kAccept), 0, false, {}},
        // Accepted, its image given up: no wait runs for it.
        FirmwareExpiryCase{"AbandonedNoDialog", true, true, false, -1, 0, false, {}}),
    [](const testing::TestParamInfo<FirmwareExpiryCase>& i) { return std::string(i.param.name); });
