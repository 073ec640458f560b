// The download's data from the connection, fed through a socket pair, into
// the writer: whole records in the set as read back, and the receive
// thread's pause after each message the writer takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/searchfeed.h"
#include "pump.h"
#include "recordings/recfixture.h"
#include "recordings/recset.h"
#include "recordings/recwriters.h"
#include "util/bytes.h"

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
