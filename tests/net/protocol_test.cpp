// Framing: golden bytes written by hand from the header layout and command
// numbers, and the socket helpers over a socket pair.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <thread>
#include <vector>

#include "net/collector.h"
#include "net/helloinfo.h"
#include "net/protocol.h"
#include "ui/statusbox.h"

using namespace vidarc;

namespace {

// Writes a header into its 16-byte wire form so it can be compared with the hand-written golden
// bytes.
std::vector<uint8_t> Encode(const NetHeader& h) {
  std::vector<uint8_t> b(16);
  EncodeHeader(h, b.data());
  return b;
}

// A connected pair of non-blocking Unix stream sockets, closed on destruction. A test that closes
// one side itself sets it to -1 so the destructor skips it.
struct Pair {
  int a = -1, b = -1;
  Pair() {
    int fds[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds));
    a = fds[0];
    b = fds[1];
  }
  ~Pair() {
    if (a >= 0) close(a);
    if (b >= 0) close(b);
  }
};

// Reads exactly n bytes with a 5000 ms limit and fails the test if they do not all arrive.
std::vector<uint8_t> ReadAll(int fd, size_t n) {
  std::vector<uint8_t> out(n);
  EXPECT_TRUE(LoopReceive(fd, out.data(), n, nullptr, 5000));
  return out;
}

}  // namespace

// Bytes 2 and 3 carry the command, and bytes 6 and 7 carry the payload size big-endian: 32 gives
// 0x0020 and 8176 gives 0x1FF0. With params 0x08, byte 3 reads 0x88. All other bytes stay zero for
// these requests.
TEST(NetHeader, GoldenRequestHeaders) {
  struct Case {
    uint16_t command;
    uint16_t size;
    uint32_t params;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {HELLO, 32, 0, {0, 0, 0x00, 0x80, 0, 0, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0, 0}},
      {BYE48, 0, 0, {0, 0, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {KEEP_ALIVE, 0, 0, {0, 0, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {LIVE_REQ, 4, 0, {0, 0, 0x08, 0x00, 0, 0, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}},
      {AUDIO_ONOFF_REQ, 0, 0x08, {0, 0, 0x0B, 0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {TRANS_OFF_REQ, 0, 0, {0, 0, 0x33, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {DB_INFO_REQ, 0, 0, {0, 0, 0x38, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {SET_DB_UPDATABLE, 8176, 0, {0, 0, 0xAE, 0x80, 0, 0, 0x1F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {A_LISTEN_REQ, 0, 0, {0, 0, 0x88, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {REBOOT_REQ, 0, 0, {0, 0, 0xAB, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {LIVE_STOP, 0, 0, {0, 0, 0x0A, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {RPLAY_STOP, 0, 0, {0, 0, 0x1B, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {A_LISTEN_STOP_REQ, 0, 0, {0, 0, 0x8A, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bytes, Encode(MakeHeader(c.command, c.size, c.params))) << CommandName(c.command);
  }
}

// The last-fragment flag puts 0x40 in byte 4, and 8000 is 0x1F40 in bytes 6 and 7.
TEST(NetHeader, LastFragmentAndDecode) {
  NetHeader h = MakeHeader(FW_DATA, 8000);
  h.SetLastFragment(true);
  std::vector<uint8_t> want = {0, 0, 0x49, 0x00, 0x40, 0x00, 0x1F, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(want, Encode(h));

  // Reserved bits and the fragment word play no part in the command number.
  uint8_t in[16] = {0xAB, 0xCD, 0xFF, 0x88, 0x43, 0xC0, 0x01, 0x02, 1, 2, 3, 4, 5, 6, 7, 8};
  // Bytes 0xFF88 give KEEP_ALIVE with the audio bit set. The 0x40 bit of byte 4 gives the last
  // fragment despite the other bits around it. Bytes 6 and 7 give size 0x0102, and bytes 12 to 15
  // form word[3] big-endian.
  NetHeader d = DecodeHeader(in);
  EXPECT_EQ(KEEP_ALIVE, d.Command());
  EXPECT_TRUE(d.AudioBit());
  EXPECT_TRUE(d.IsLastFragment());
  EXPECT_EQ(0x0102, d.PayloadSize());
  EXPECT_EQ(0x05060708u, d.word[3]);
  // 0x3380 decodes to 103, which is 0x3380 shifted right by seven bits.
  EXPECT_EQ(103, DecodeHeader(std::vector<uint8_t>{0, 0, 0x33, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}.data())
                     .Command());
}

// The 32-byte payload holds the id, lower-cased, from byte 0 and the password, lower-cased, from
// byte 16. Each sits in a 16-byte field that keeps room for a terminating zero, so a 20-character
// password keeps only its first 15.
TEST(HelloPayload, LowerCasedAndCut) {
  uint8_t p[32];
  BuildHelloPayload("AdMin", "PaSS1234567890ABCDEF", p);
  std::vector<uint8_t> want(32, 0);
  const char* id = "admin";
  const char* pw = "pass1234567890a";  // 15 characters and the terminating zero
  for (int i = 0; id[i]; ++i) want[i] = uint8_t(id[i]);
  for (int i = 0; pw[i]; ++i) want[16 + i] = uint8_t(pw[i]);
  EXPECT_EQ(want, std::vector<uint8_t>(p, p + 32));
}

// The 768-byte block is laid out as follows. d[2] to d[4] hold the product number and version,
// d[6] the channel count, d[7] the account, d[8] to d[13] the MAC and d[16] the features. Then
// come 20 names of 32 bytes from offset 48, and 20 big-endian versions from 688 = 48 + 20 * 32,
// ending at 688 + 20 * 4 = 768.
TEST(HelloInfo, ParsedFieldByField) {
  std::vector<uint8_t> d(768, 0);
  d[0] = 4; d[1] = 8; d[2] = 5; d[3] = 1; d[4] = 2; d[5] = 3; d[6] = 6; d[7] = 2;
  d[8] = 0xAA; d[13] = 0xBB; d[16] = 0x48;
  d[48] = 'm'; d[48 + 32 * 19 + 31] = 'z';
  d[688] = 0x65; d[689] = 0x43; d[690] = 0x21; d[691] = 0x00;
  d[764] = 0x01; d[767] = 0x02;
  HelloInfo h;
  ParseHelloInfo(d.data(), h);
  EXPECT_EQ(5, h.product_number);
  EXPECT_EQ(1, h.product_major_ver);
  EXPECT_EQ(2, h.product_minor_ver);
  EXPECT_EQ(6, h.channel_num);
  EXPECT_EQ(2, h.account);
  EXPECT_EQ(0xAA, h.mac[0]);
  EXPECT_EQ(0xBB, h.mac[5]);
  EXPECT_EQ(0x48, h.features);
  EXPECT_EQ('m', h.FirmName[0][0]);
  EXPECT_EQ('z', h.FirmName[19][31]);
  EXPECT_EQ(0x65432100u, h.FirmVer[0]);
  EXPECT_EQ(0x01000002u, h.FirmVer[19]);
  // Building the block back from the parsed fields must reproduce every byte, including d[0], d[1]
  // and d[5], which no field check above reads.
  std::vector<uint8_t> back(768);
  BuildHelloInfo(h, back.data());
  EXPECT_EQ(d, back);
}

// Model numbers 0 and 1 give family 1, 5 and 8 give family 4, 11 gives 5 and 20 gives 6. The
// numbers 2, 3, 4, 21 and 255 give 0. Of the families tried, only 1 and 4 are accepted.
TEST(HelloInfo, ModelFamilies) {
  struct {
    int number;
    int family;
  } cases[] = {{0, 1}, {1, 1}, {5, 4}, {8, 4}, {11, 5}, {20, 6}, {2, 0}, {3, 0}, {4, 0}, {21, 0}, {255, 0}};
  for (auto c : cases) EXPECT_EQ(c.family, ModelFamilyOf(uint8_t(c.number))) << c.number;
  EXPECT_TRUE(IsAcceptedFamily(1));
  EXPECT_TRUE(IsAcceptedFamily(4));
  EXPECT_FALSE(IsAcceptedFamily(0));
  EXPECT_FALSE(IsAcceptedFamily(5));
  EXPECT_FALSE(IsAcceptedFamily(6));
}

// The header and the 4-byte payload arrive back to back as one 20-byte stream, with the size 4 in
// byte 7.
TEST(SocketHelpers, SendCommandIsOneWholeMessage) {
  Pair p;
  uint8_t payload[4] = {0, 0, 0xFF, 0xFF};
  ASSERT_TRUE(SendCommand(p.a, MakeHeader(LIVE_REQ, 4), payload, 4));
  std::vector<uint8_t> want = {0, 0, 0x08, 0x00, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_EQ(want, ReadAll(p.b, 20));
}

// With a 4096-byte send buffer on a non-blocking socket, each write takes only part of the 300000
// bytes. The sender must therefore go on from where it stopped while the reader thread drains the
// other end. The fill i * 7 + (i >> 8) differs by offset, so resent or skipped bytes would break
// the equality.
TEST(SocketHelpers, LargeSendIsContinuedNotRestarted) {
  Pair p;
  int small = 4096;
  setsockopt(p.a, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  std::vector<uint8_t> data(300000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 8));
  std::vector<uint8_t> got;
  std::thread reader([&] { got = ReadAll(p.b, data.size()); });
  EXPECT_TRUE(SendAll(p.a, data.data(), data.size()));
  reader.join();
  EXPECT_EQ(data, got);
}

TEST(SocketHelpers, RecvReplyReasons) {
  Pair p;
  // Read as a big-endian signed 32-bit value, FF FF FF FE is -2. The 12-byte payload is this
  // reason followed by the 8 bytes copied into extra.
  uint8_t reason[12] = {0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};
  // Zero payload: nothing read, the next header follows at once.
  EXPECT_EQ(kReasonNoPayload, RecvReply(p.b, MakeHeader(BYE48, 0)));
  ASSERT_EQ(12, write(p.a, reason, 12));
  uint8_t extra[8] = {};
  EXPECT_EQ(-2, RecvReply(p.b, MakeHeader(TRANS_ON_NACK, 12), extra));
  EXPECT_EQ(std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}), std::vector<uint8_t>(extra, extra + 8));
  // A 2-byte reason is read in full and gives no reason.
  ASSERT_EQ(2, write(p.a, reason, 2));
  EXPECT_EQ(kReasonShort, RecvReply(p.b, MakeHeader(BYE48, 2)));
  // The peer closing in the middle of a payload fails at once.
  ASSERT_EQ(2, write(p.a, reason, 2));
  close(p.a);
  p.a = -1;
  EXPECT_EQ(kReasonReadFailed, RecvReply(p.b, MakeHeader(BYE48, 4)));
}

// With 10 of 16 bytes written and a 200 ms limit, the first call returns false. The second call
// has no limit argument and is ended by the stop flag that the other thread sets after 50 ms. A
// length of 0 succeeds with nothing read.
TEST(SocketHelpers, LoopReceiveGivesUpAtItsLimitAndOnStop) {
  Pair p;
  uint8_t buf[16];
  ASSERT_EQ(10, write(p.a, buf, 10));
  EXPECT_FALSE(LoopReceive(p.b, buf, 16, nullptr, 200));  // 10 of 16 bytes, then nothing
  std::atomic<bool> stop{false};
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  EXPECT_FALSE(LoopReceive(p.b, buf, 16, &stop));  // the 180-second limit is not waited out
  t.join();
  EXPECT_TRUE(LoopReceive(p.b, buf, 0));
}

// RefusalStatus maps a refused command and its reason to a status kind and code. st starts at -1,
// -1 so a field left unset would show, and the fields are compared only on reported rows. A reason
// maps per command: 86 gives 6/3 for PLAY_ON_FAIL but nothing for PLAY_INFO_DAY_NACK.
TEST(RefusalTable, EveryRow) {
  struct Case {
    uint16_t cmd;
    int reason;
    bool reported;
    int kind, code;
  } cases[] = {
      {BYE48, 1, true, 3, 0},          {BYE48, 2, true, 3, 1},         {BYE48, 3, true, 3, 2},
      {BYE48, 33, true, 3, 3},         {BYE48, 34, true, 3, 4},        {BYE48, 35, true, 3, 5},
      {BYE48, 36, true, 3, 6},         {BYE48, 37, true, 15, 0},       {BYE48, -2, true, 3, 7},
      {BYE48, 5, false, 0, 0},         {BYE48, -99, false, 0, 0},      {BYE48, -100, false, 0, 0},
      {LIVE_NACK, 1, true, 5, 0},      {LIVE_STOP_NACK, 1, true, 5, 0}, {LIVE_NACK, 2, false, 0, 0},
      {REC_ON_NACK, 65, true, 5, 1},   {REC_OFF_NACK, 66, true, 5, 2},  {PLAY_ON_NACK, 83, true, 4, 0},
      {EVENT_INFO_NACK, 98, true, 6, 6}, {PLAY_INFO_DAY_NACK, 86, false, 0, 0},
      {PLAY_ON_FAIL, 86, true, 6, 3},  {TRANS_ON_FAIL, 53, true, 6, 4}, {TRANS_INFO_DAY_NACK, 83, true, 4, 0},
      {PLAY_INFO_MONTH_NACK, 83, false, 0, 0}, {TRANS_INFO_MONTH_NACK, 86, true, 6, 3},
      {TRANS_ON_NACK, 87, true, 6, 5}, {TRANS_ON_NACK, 98, true, 6, 6},
      {PLAY_OFF_NACK, 2, true, 6, 1},  {TRANS_OFF_NACK, 1, true, 6, 0}, {REBOOT_NACK, 2, true, 6, 1},
      {POWEROFF_NACK, 1, true, 6, 0},  {DB48_INFO_NACK, 86, true, 6, 3}, {DB_UPDATE_NACK, 81, true, 7, 1},
      {DB_UPDATE_NACK, 51, true, 7, 2}, {DB_UPDATE_NACK, 97, true, 7, 3},
      {SET_DB_UPDATABLE_NACK, 1, true, 21, 0}, {SET_DB_UPDATABLE_NACK, 97, true, 21, 3},
      {DB_INIT_NACK, 97, true, 6, 7},  {DB_INIT_NACK, 98, true, 6, 6}, {SEND_TEST_MAIL_NACK, 1, true, 6, 0},
      {SEND_TEST_MAIL_NACK, 2, true, 6, 0}, {SEND_TEST_MAIL_NACK, 7, true, 6, 0},
      {SEND_TEST_MAIL_NACK, -5, true, 6, 0}, {LOG_INFO_NACK, 83, true, 4, 0}, {SYSTEM_INFO_NACK, 86, true, 6, 3},
      {STATUS_INFO_NACK, 1, true, 6, 0}, {A_LISTEN_NACK, 54, true, 12, 0}, {A_LISTEN_NACK, 55, true, 12, 1},
      {A_LISTEN_NACK, 53, true, 6, 4}, {FW_UPDATE_NACK, 1, false, 0, 0}, {FW_UPDATE_FAIL, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    StatusReport st{-1, -1};
    bool r = RefusalStatus(c.cmd, c.reason, st);
    EXPECT_EQ(c.reported, r) << CommandName(c.cmd) << " " << c.reason;
    if (r && c.reported) {
      EXPECT_EQ(c.kind, st.kind) << CommandName(c.cmd) << " " << c.reason;
      EXPECT_EQ(c.code, st.code) << CommandName(c.cmd) << " " << c.reason;
    }
  }
}

// What the operator sees of a refusal: its row's box, or for a reason the
// table has no row for the plain refusal with the reason's number; nothing
// for a failed read, the goodbye, or a command outside the table.
TEST(RefusalTable, AReasonWithoutARowShowsItsNumber) {
  // Without a row, RefusalReport falls back to kStatusRefusedReason with the reason held within a
  // signed 16-bit range and stored as its 16-bit pattern. So -7 gives 0xFFF9, 100000 is clamped to
  // 32767, and -100000 is clamped to -32768, stored as 0x8000. A missing or short reason gives
  // kStatusRequestRefused with code 0.
  struct Case {
    uint16_t cmd;
    int reason;
    bool reported;
    int kind, code;
  } cases[] = {
      {LIVE_NACK, 1, true, 5, 0},                       // a row: as the table says
      {LIVE_NACK, 2, true, kStatusRefusedReason, 2},
      {PLAY_INFO_DAY_NACK, 86, true, kStatusRefusedReason, 86},
      {LOG_INFO_NACK, 5, true, kStatusRefusedReason, 5},
      {DB_UPDATE_NACK, -7, true, kStatusRefusedReason, 0xFFF9},
      {TRANS_ON_NACK, 100000, true, kStatusRefusedReason, 32767},  // at its bound
      {TRANS_ON_NACK, -100000, true, kStatusRefusedReason, 0x8000},
      {A_LISTEN_NACK, 77, true, kStatusRefusedReason, 77},
      {REC_ON_NACK, kReasonNoPayload, true, kStatusRequestRefused, 0},  // no reason given
      {REC_ON_NACK, kReasonShort, true, kStatusRequestRefused, 0},
      {REC_ON_NACK, kReasonReadFailed, false, 0, 0},
      {BYE48, 5, false, 0, 0},
      {FW_UPDATE_NACK, 5, false, 0, 0},                 // the firmware dialog's own
      {LIVE_DATA, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    StatusReport st{-1, -1};
    const bool r = RefusalReport(c.cmd, c.reason, st);
    EXPECT_EQ(c.reported, r) << CommandName(c.cmd) << " " << c.reason;
    if (r && c.reported) {
      EXPECT_EQ(c.kind, st.kind) << CommandName(c.cmd) << " " << c.reason;
      EXPECT_EQ(c.code, st.code) << CommandName(c.cmd) << " " << c.reason;
    }
  }
}

// This collector holds at most 10 bytes, so fragments of 4 and 6 fill it exactly and the flagged
// fragment completes the message. take reads each 16-byte header from the socket, and Take then
// reads that fragment's payload itself.
TEST(Collector, CollectsFragmentsAndDropsAnOverrunKeepingAlignment) {
  Pair p;
  CCollector c(10);
  auto send = [&](uint16_t size, bool last, uint8_t fill) {
    NetHeader h = MakeHeader(LIVE_DATA, size);
    h.SetLastFragment(last);
    std::vector<uint8_t> payload(size, fill);
    EXPECT_TRUE(SendCommand(p.a, h, payload.data(), payload.size()));
  };
  auto take = [&] {
    uint8_t raw[16];
    EXPECT_TRUE(LoopReceive(p.b, raw, 16, nullptr, 5000));
    return c.Take(p.b, DecodeHeader(raw));
  };
  send(4, false, 1);
  send(6, true, 2);
  EXPECT_EQ(CCollector::kMore, take());
  EXPECT_EQ(CCollector::kComplete, take());
  EXPECT_EQ(10u, c.Size());
  EXPECT_EQ(std::vector<uint8_t>({1, 1, 1, 1, 2, 2, 2, 2, 2, 2}), std::vector<uint8_t>(c.Data(), c.Data() + 10));
  c.Reset();
  // 6 + 6 bytes overrun the 10-byte buffer: both are read, the message dropped.
  send(6, false, 3);
  send(6, false, 4);
  send(1, true, 5);
  EXPECT_EQ(CCollector::kMore, take());
  EXPECT_EQ(CCollector::kMore, take());
  // kDropped comes only with the flagged 1-byte fragment, and Size is back to 0. Reading the
  // overrunning payloads keeps the next header read on a header boundary.
  EXPECT_EQ(CCollector::kDropped, take());
  EXPECT_EQ(0u, c.Size());
  // The next message is whole again.
  send(3, true, 6);
  EXPECT_EQ(CCollector::kComplete, take());
  EXPECT_EQ(std::vector<uint8_t>({6, 6, 6}), std::vector<uint8_t>(c.Data(), c.Data() + 3));
}

// The buffer grows as messages need it and keeps what it holds when it
// does; it never goes past the capacity, and a message that would is still
// dropped whole.
TEST(Collector, GrowsAsMessagesNeedItUpToItsCapacity) {
  // Allocated is 0 before any message and is checked after every fragment to lie between Size and
  // this capacity.
  const size_t capacity = 5 * CCollector::kFirstBytes + 7;
  CCollector c(capacity);
  EXPECT_EQ(0u, c.Allocated());
  std::vector<uint8_t> expect;
  std::vector<uint8_t> fragment(40000);
  for (int i = 0; i < 8; ++i) {  // 320000 bytes: over four doublings
    for (size_t k = 0; k < fragment.size(); ++k) fragment[k] = uint8_t(i * 31 + k * 7);
    NetHeader h = MakeHeader(LIVE_DATA, uint16_t(fragment.size()));
    h.SetLastFragment(i == 7);
    // This overload takes the payload from memory together with its header, rather than reading it
    // from a socket.
    EXPECT_EQ(i == 7 ? CCollector::kComplete : CCollector::kMore, c.Take(h, fragment.data()));
    expect.insert(expect.end(), fragment.begin(), fragment.end());
    EXPECT_GE(c.Allocated(), c.Size());
    EXPECT_LE(c.Allocated(), capacity);
  }
  ASSERT_EQ(expect.size(), c.Size());
  // All eight fragments must come out in order, which shows that each growth kept what the buffer
  // already held.
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), c.Data()));
  c.Reset();
  // A message of `total` bytes in fragments of at most 60000: the result of
  // its last fragment.
  auto message = [&](size_t total) {
    std::vector<uint8_t> part(60000, 0x5A);
    CCollector::Result r = CCollector::kMore;
    // The message goes out in parts of 60000 bytes with a shorter last part. Only the final part
    // carries the flag, and the lambda returns that part's result.
    for (size_t done = 0; done < total;) {
      const size_t n = std::min(part.size(), total - done);
      done += n;
      NetHeader h = MakeHeader(LIVE_DATA, uint16_t(n));
      h.SetLastFragment(done == total);
      r = c.Take(h, part.data());
    }
    return r;
  };
  // One byte short of the capacity, then one over it.
  EXPECT_EQ(CCollector::kComplete, message(capacity - 1));
  // A message one byte short of the capacity completes and leaves exactly the capacity allocated.
  // One byte over it is dropped without growing past the capacity.
  EXPECT_EQ(capacity, c.Allocated());
  c.Reset();
  EXPECT_EQ(CCollector::kDropped, message(capacity + 1));
  EXPECT_EQ(capacity, c.Allocated());
}
