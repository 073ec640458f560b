// The connection's side of the remote search window, fed through a socket
// pair: replies collected whole and handed to the window's sink, whole
// records in the connection's copies, refusals, the download answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/feednet.h"
#include "fakes/owners.h"
#include "net/screennet.h"
#include "pump.h"
#include "recordings/recfixture.h"
#include "recordings/recset.h"
#include "recordings/recwriters.h"
#include "ui/statusbox.h"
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

TEST_F(SearchReplies, AMonthReplyInThreeFragmentsArrivesWholeAtTheThird) {
  Bytes month(376);
  PutBE32(month.data(), 2025);
  month[4 + 31 * 3 + 6] = 1;  // April 7th
  Bytes s;
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin(), month.begin() + 200), false));
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin() + 200, month.begin() + 300), false));
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin() + 300, month.end()), true));
  EXPECT_EQ(3, Run(s));
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_EQ(PLAY_INFO_MONTH_ACK, sink.replies[0]->header.Command());
  EXPECT_EQ(month, sink.replies[0]->payload);
  EXPECT_EQ(month, net->Search().MonthCopy());
}

TEST_F(SearchReplies, OnlyWholeDayRecordsAreKeptInTheConnectionsCopy) {
  Bytes day(50, 0x11);
  Bytes s;
  Add(s, Message(PLAY_INFO_DAY_ACK, day, true));
  Run(s);
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_EQ(50u, sink.replies[0]->payload.size()) << "the window cuts the records itself";
  EXPECT_EQ(48u, net->Search().DayCopy().size());
}

TEST_F(SearchReplies, AnEmptyReplyStillReachesTheWindowAndEmptiesTheCopy) {
  net->Search().SetDayCopy(Bytes(24, 1));
  Bytes s;
  Add(s, Message(EVENT_INFO_ACK, {}, true));
  Run(s);
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_TRUE(sink.replies[0]->payload.empty());
  EXPECT_TRUE(net->Search().DayCopy().empty());
}

TEST_F(SearchReplies, AReplyOverrunningItsBufferIsDrainedAndDeliveredEmpty) {
  Bytes s;
  const Bytes piece(60000, 0x22);
  for (int i = 0; i < 41; ++i) Add(s, Message(LOG_INFO_ACK, piece, false));  // 2,460,000 bytes
  Add(s, Message(LOG_INFO_ACK, Bytes(10, 0x33), true));
  Add(s, Message(STATUS_INFO_ACK, Bytes(8, 0x44), true));
  EXPECT_EQ(43, Run(s)) << "the stream stays aligned";
  ASSERT_EQ(2u, sink.replies.size());
  EXPECT_TRUE(sink.replies[0]->payload.empty());
  EXPECT_EQ(Bytes(8, 0x44), sink.replies[1]->payload);
}

TEST_F(SearchReplies, WithoutTheWindowRepliesAreReadAndDropped) {
  net->Sinks().SetReplySink(ReplyWindow::kRemoteSearch, nullptr);
  Bytes s;
  Add(s, Message(PLAY_INFO_DAY_ACK, Bytes(24, 5), true));
  Add(s, Message(PLAY_INFO_MONTH_NACK, Reason(1), true));
  EXPECT_EQ(2, Run(s));
  EXPECT_TRUE(sink.replies.empty());
}

TEST_F(SearchReplies, RefusalsReachTheWindowWithTheirReasonAndStatus) {
  struct Case {
    uint16_t command;
    int reason;
    int status;  // -1: none
    bool toWindow;
    bool closes;
  };
  const Case cases[] = {
      {PLAY_INFO_MONTH_NACK, 1, int(MakeStatus(kStatusRequestRefused, 0)), true, false},
      {PLAY_INFO_MONTH_NACK, 83, -1, true, false},  // an empty calendar instead
      {TRANS_INFO_MONTH_NACK, 83, -1, true, false},
      {PLAY_INFO_DAY_NACK, 53, int(MakeStatus(kStatusRequestRefused, 4)), true, false},
      {EVENT_INFO_NACK, 98, int(MakeStatus(kStatusRequestRefused, 6)), true, false},
      // A reason without a text: its number is shown, busy still ends.
      {EVENT_INFO_NACK, 4242, int(MakeStatus(kStatusRefusedReason, 4242)), true, false},
      {LOG_INFO_NACK, 86, int(MakeStatus(kStatusRequestRefused, 3)), false, true},
      {STATUS_INFO_NACK, 5, int(MakeStatus(kStatusRefusedReason, 5)), false, true},
      {SYSTEM_INFO_NACK, 1, int(MakeStatus(kStatusRequestRefused, 0)), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CommandName(c.command) << " " << c.reason);
    TearDown();
    SetUp2();
    Bytes s;
    Add(s, Message(c.command, Reason(c.reason), true));
    Run(s);
    ASSERT_TRUE(testutil::Pump([&] { return c.status < 0 || !status.statuses.empty(); }, 5000));
    if (c.status < 0)
      EXPECT_TRUE(status.statuses.empty());
    else
      EXPECT_EQ(std::vector<int>{c.status}, status.statuses);
    EXPECT_EQ(c.toWindow ? 1u : 0u, sink.replies.size());
    if (c.toWindow) {
      EXPECT_EQ(c.command, sink.replies[0]->header.Command());
      EXPECT_EQ(Reason(c.reason), sink.replies[0]->payload);
    }
    EXPECT_EQ(c.closes ? 1 : 0, sink.closes);
  }
}

TEST_F(SearchReplies, ShortageOfSpaceKeepsBothSizesOnlyFromATwelveByteRefusal) {
  Bytes twelve = Reason(87, 8);
  PutBE32(twelve.data() + 4, 700);
  PutBE32(twelve.data() + 8, 300);
  Bytes s;
  Add(s, Message(TRANS_ON_NACK, Reason(87, 4), true));  // 8 bytes: no sizes
  Run(s);
  SpaceReport r = net->Transfer().TakeSpaceReport();
  EXPECT_EQ(0, r.need);
  EXPECT_EQ(0, r.free);
  ASSERT_EQ(1u, sink.replies.size());
  TearDown();
  SetUp();
  s.clear();
  Add(s, Message(TRANS_ON_NACK, twelve, true));
  Run(s);
  ASSERT_TRUE(testutil::Pump([&] { return !status.statuses.empty(); }, 5000));
  EXPECT_EQ(int(MakeStatus(kStatusRequestRefused, 5)), status.statuses[0]);
  r = net->Transfer().TakeSpaceReport();
  EXPECT_EQ(700, r.need);
  EXPECT_EQ(300, r.free);
}

TEST_F(SearchReplies, TheDownloadSizeNeedsFourBytes) {
  Bytes s;
  Bytes size(6, 0);
  PutBE32(size.data(), 4321);
  Add(s, Message(TRANS_ON_ACK, size, true));
  Add(s, Message(TRANS_ON_ACK, Bytes(3, 9), true));
  Run(s);
  ASSERT_EQ(2u, sink.replies.size());
  EXPECT_EQ(Bytes(size.begin(), size.begin() + 4), sink.replies[0]->payload);
  EXPECT_TRUE(sink.replies[1]->payload.empty()) << "no size";
}

}  // namespace

// ---- The download's data into the writer ----

namespace {

// The owner of a download writer: its progress messages and failures.
class WriterOwner : public IRecWriterOwner {
 public:
  WriterOwner()
      : port([this](UINT msg, WPARAM, LPARAM) -> LRESULT {
          messages.push_back(msg);
          return 0;
        }) {}
  HWND RecWriterWindow() const override { return port.GetSafeHwnd(); }
  void RecWriterFailed(const RecWriteFailure&) override { ++failures; }
  CMsgPort port;
  std::vector<UINT> messages;
  std::atomic<int> failures{0};
};

constexpr char kDlTag[] = "kestra16d";

// A record as the recorder sends it, cut into fragments of at most `piece`
// bytes.
void AddFragmented(Bytes& s, const Bytes& record, size_t piece) {
  for (size_t at = 0; at < record.size(); at += piece) {
    const size_t n = std::min(piece, record.size() - at);
    Add2(s, Message(TRANS_DATA, Bytes(record.begin() + ptrdiff_t(at), record.begin() + ptrdiff_t(at + n)),
                    at + n == record.size()));
  }
}

// Every frame record of a set, in order, as read back.
std::vector<Bytes> FramesOf(const CRecSet& set) {
  std::vector<Bytes> out;
  for (const auto& seg : set.Segments()) {
    uint32_t at = seg.vidBegin;
    while (true) {
      FrameRecordHeader head;
      std::vector<uint8_t> data;
      if (!set.ReadFrame(at, &head, &data)) break;
      out.push_back(data);
      uint32_t next = 0;
      if (!set.NextFrame(seg, at, &next)) break;
      at = next;
    }
  }
  return out;
}

}  // namespace

class TransData : public SearchReplies {
 protected:
  std::unique_ptr<CTransferThread> Writer() {
    RecWriterSetup s;
    s.folder = dir.path();
    s.baseName = "dl";
    return std::make_unique<CTransferThread>(&writerOwner, s, 100, 100, 0);
  }
  static Bytes Body() { return Bytes(24, 0); }
  rectest::TempDir dir;
  WriterOwner writerOwner;
};

TEST_F(TransData, FragmentedRecordsReachTheWriterWholeAndTheSetReadsBack) {
  auto w = Writer();
  CTransferThread* raw = w.get();
  const Bytes body = Body();
  ASSERT_TRUE(net->Transfer().StartTransfer(std::move(w), body.data(), body.size()));
  EXPECT_TRUE(net->Transfer().IsTransferOn());
  std::vector<Bytes> frames;
  Bytes s;
  for (uint32_t i = 0; i < 6; ++i) {
    Bytes f = rectest::FrameRecord(kDlTag, 5000 + i / 2, 7, 0, 3000 + 500 * i, uint8_t(i + 1));
    frames.push_back(Bytes(f.begin() + 192, f.end()));
    AddFragmented(s, f, 1000);
    if (i == 2) AddFragmented(s, rectest::AudioRecord(5001, 0x3, 0x40), 1000);
  }
  Add2(s, Message(TRANS_ON_DONE, {}, true));
  Run(s);
  EXPECT_FALSE(net->Transfer().IsTransferOn());
  EXPECT_FALSE(net->Transfer().HasTransferWriter()) << "TRANS_ON_DONE stops and frees the writer";
  (void)raw;
  ASSERT_TRUE(testutil::Pump([&] {
    return std::find(writerOwner.messages.begin(), writerOwner.messages.end(), UINT(WM_DOWNLOAD_END)) !=
           writerOwner.messages.end();
  }));
  EXPECT_EQ(UINT(WM_DOWNLOAD_BEGIN), writerOwner.messages.front());
  EXPECT_EQ(0, writerOwner.failures.load());
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("dl.idx")));
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ(frames, FramesOf(set));
  ASSERT_FALSE(set.Segments().empty());
  EXPECT_TRUE(set.Segments()[0].HasAudio());
}

TEST_F(TransData, WithoutAWriterTheDataIsDroppedAndTheStreamStaysAligned) {
  Bytes s;
  AddFragmented(s, rectest::FrameRecord(kDlTag, 10, 1, 0, 5000, 9), 1500);
  Add2(s, Message(TRANS_ON_ACK, Reason(4321), true));
  Run(s);
  ASSERT_EQ(1u, sink.replies.size());
  EXPECT_EQ(TRANS_ON_ACK, sink.replies[0]->header.Command());
}

// A message past the connection's buffer, or one never finished, leaves
// the set with the whole records before it.
TEST_F(TransData, AnOversizeMessageIsDroppedAndTheSetKeepsTheRest) {
  ASSERT_TRUE(net->Transfer().StartTransfer(Writer(), Body().data(), 24));
  Bytes s;
  const Bytes first = rectest::FrameRecord(kDlTag, 20, 1, 0, 800, 1);
  const Bytes huge = rectest::FrameRecord(kDlTag, 20, 1, 0, 2500000, 2);
  const Bytes last = rectest::FrameRecord(kDlTag, 21, 1, 0, 900, 3);
  AddFragmented(s, first, 60000);
  AddFragmented(s, huge, 60000);
  AddFragmented(s, last, 60000);
  Add2(s, Message(TRANS_ON_DONE, {}, true));
  Run(s);
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("dl.idx")));
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ((std::vector<Bytes>{Bytes(first.begin() + 192, first.end()), Bytes(last.begin() + 192, last.end())}),
            FramesOf(set));
}

// The operator's Stop (and a lost connection, which stops the same way)
// closes the set with what arrived and asks the recorder to stop sending.
TEST_F(TransData, StopClosesTheSetWithWhatArrivedAndFreesTheWriter) {
  ASSERT_TRUE(net->Transfer().StartTransfer(Writer(), Body().data(), 24));
  Bytes s;
  const Bytes kept = rectest::FrameRecord(kDlTag, 30, 1, 0, 700, 4);
  AddFragmented(s, kept, 60000);
  Run(s);
  net->Transfer().StopTransfer();
  EXPECT_FALSE(net->Transfer().IsTransferOn());
  EXPECT_FALSE(net->Transfer().HasTransferWriter());
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("dl.idx")));
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ((std::vector<Bytes>{Bytes(kept.begin() + 192, kept.end())}), FramesOf(set));
}

// ---- Flow control: the receive thread's pause after each download message ----

namespace {

// A download writer whose queue count the test sets; it keeps what it is
// given and can end.
class CountingWriter : public IDownloadWriter {
 public:
  size_t SeenQueueCount() const override { return count.load(); }
  bool Append(std::unique_ptr<uint8_t[]>, size_t) override {
    if (ended) return false;
    ++appended;
    return true;
  }
  void Stop(TransferEnd) override { ended = true; }
  std::atomic<size_t> count{0};
  std::atomic<bool> ended{false};
  std::atomic<int> appended{0};
};

}  // namespace

TEST(TransferPause, IsTheQueueCountOverEightUpToItsLimit) {
  struct Case {
    size_t count;
    int ms;
  } const cases[] = {
      {0, 0},     {2, 0},     {7, 0},     {8, 1},
      {399, 49},  {400, 50},  {1600, 200}, {1608, 200},
      {size_t(1) << 34, 200},                      // past the int range: still the limit
      {(size_t(1) << 35) + 800, 200},              // would wrap to 100 if narrowed first
      {SIZE_MAX, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ms, CTransfer::TransferPauseMs(c.count)) << c.count;
}

class TransferPacing : public SearchReplies {
 protected:
  void SetUp() override { Restart(true); }
  void TearDown() override {
    if (net) net->Transfer().StopTransfer();
    SearchReplies::TearDown();
  }
  // A fresh connection (each Run ends its stream) with a writer or none.
  void Restart(bool withWriter) {
    if (net) TearDown();
    SetUp2();
    pauses.clear();
    writer = nullptr;
    net->Transfer().SetTransferSleep([this](int ms) { pauses.push_back(ms); });
    if (!withWriter) return;
    auto w = std::make_unique<CountingWriter>();
    writer = w.get();
    const Bytes body(24, 0);
    ASSERT_TRUE(net->Transfer().StartTransfer(std::move(w), body.data(), body.size()));
  }
  // `records` download messages of three fragments each.
  static Bytes Records(int records) {
    Bytes s;
    for (int i = 0; i < records; ++i) AddFragmented(s, rectest::FrameRecord(kDlTag, 40 + i, 1, 0, 2400, 5), 1000);
    return s;
  }
  std::vector<int> pauses;  // receive thread only; read after Run
  CountingWriter* writer = nullptr;
};

// A pause follows each whole message the writer took, never a fragment, and
// it follows the count the writer shows at that message.
TEST_F(TransferPacing, EachMessageTakenPausesByTheQueueCount) {
  struct Case {
    size_t count;
    std::vector<int> pauses;
  } const cases[] = {
      {2, {}},  // the two sentinels alone: no pause
      {7, {}},  // below eight entries: no pause
      {399, {49, 49, 49}},
      {400, {50, 50, 50}},  // the full queue: 50 ms after every message
      {100000, {200, 200, 200}},
  };
  for (const Case& c : cases) {
    Restart(true);
    writer->count = c.count;
    Run(Records(3));
    EXPECT_EQ(3, writer->appended.load()) << c.count;
    EXPECT_EQ(c.pauses, pauses) << c.count;
  }
}

// The receive thread never waits on a message it dropped, a writer that has
// ended or no writer at all; the stream stays in step behind them.
TEST_F(TransferPacing, NoPauseWithoutAWriterThatTookTheMessage) {
  for (const char* what : {"overrun", "ended", "none"}) {
    const std::string w = what;
    Restart(w != "none");
    Bytes s;
    if (w == "overrun") {
      writer->count = 400;
      AddFragmented(s, rectest::FrameRecord(kDlTag, 50, 1, 0, 2500000, 1), 60000);
    } else {
      if (writer) {
        writer->count = 400;
        writer->ended = true;
      }
      Add2(s, Records(2));
    }
    Add2(s, Message(TRANS_ON_ACK, Reason(77), true));
    Run(s);
    EXPECT_TRUE(pauses.empty()) << what;
    ASSERT_EQ(1u, sink.replies.size()) << what;
    EXPECT_EQ(TRANS_ON_ACK, sink.replies[0]->header.Command()) << what;
  }
}

// With the real sleep, a writer stuck at a huge count holds each message at
// most the limit: the stream still reaches its end.
TEST_F(TransferPacing, AStuckWriterHoldsEachMessageNoLongerThanTheLimit) {
  net->Transfer().SetTransferSleep([this](int ms) {
    pauses.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });
  writer->count = SIZE_MAX;
  Bytes s = Records(2);
  Add2(s, Message(TRANS_ON_ACK, Reason(5), true));
  Run(s);
  EXPECT_EQ((std::vector<int>{CTransfer::kTransferPauseLimitMs, CTransfer::kTransferPauseLimitMs}), pauses);
  ASSERT_EQ(1u, sink.replies.size());
}
