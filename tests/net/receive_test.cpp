// The connection's receive path fed through a socket pair, without a
// recorder: framing, dispatch and the live handlers, message by message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fakes/feednet.h"
#include "fakes/owners.h"
#include "net/screennet.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

using Owner = fakes::NetOwner;

using fakes::FeedNet;

Bytes Message(uint16_t command, const Bytes& payload, bool last = false, uint32_t params = 0) {
  return fakes::WireMessage(command, payload, last, params);
}

Bytes U32(uint32_t v) {
  Bytes b(4);
  PutBE32(b.data(), v);
  return b;
}

class Receive : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sv));
    fcntl(m_sv[0], F_SETFL, fcntl(m_sv[0], F_GETFL) | O_NONBLOCK);
    net = std::make_unique<FeedNet>(&owner);
    net->Live().SetStopPauses(0, 0);
    ASSERT_TRUE(net->AdoptSocket(m_sv[0]));
    EXPECT_FALSE(net->AdoptSocket(m_sv[0])) << "a second socket is refused";
  }
  void TearDown() override {
    net.reset();  // closes the adopted socket
    ::close(m_sv[1]);
  }
  // Writes the bytes as the recorder would (they fit the socket's buffer).
  void Feed(const Bytes& b) { ASSERT_EQ(ssize_t(b.size()), ::send(m_sv[1], b.data(), b.size(), MSG_NOSIGNAL)); }
  // Ends the recorder's stream and reads messages until the reads fail;
  // returns how many messages were handled.
  int ReadToEnd() {
    ::shutdown(m_sv[1], SHUT_WR);
    int n = 0;
    while (net->ReceiveMessage()) ++n;
    return n;
  }

  Owner owner;
  std::unique_ptr<FeedNet> net;

 private:
  int m_sv[2] = {-1, -1};
};

TEST_F(Receive, EveryPayloadIsReadSoTheNextHeaderIsFound) {
  Bytes s;
  auto add = [&](const Bytes& b) { s.insert(s.end(), b.begin(), b.end()); };
  add(Message(LIVE_STOP_ACK, {}));              // no payload: the next 16 bytes are a header
  add(Message(103, Bytes(9, 0x33)));            // unknown: dropped
  add(Message(LIVE_STOP_ACK, Bytes(5, 0x44)));  // an acknowledgement with bytes nobody wants
  Bytes odd = Message(LIVE_CHANNEL_INFO, U32(0x0000000F), false, kHeaderAudioBit);
  odd[0] = 0xAB;  // bits 16-31 of word 0 play no part
  odd[1] = 0xCD;
  add(odd);
  Feed(s);
  EXPECT_EQ(4, ReadToEnd());
  EXPECT_TRUE(net->Session().IsLiveOn());
  EXPECT_TRUE(net->Link().IsAudioOn());
  EXPECT_EQ(owner.available, 0x000F);
}

TEST_F(Receive, StreamEndingInsideAPayloadFailsTheRead) {
  Bytes s = Message(LIVE_CHANNEL_INFO, U32(0x000F));
  Bytes cut = Message(LIVE_DATA, Bytes(500, 0x22), true);
  cut.resize(kNetHeaderSize + 100);
  s.insert(s.end(), cut.begin(), cut.end());
  Feed(s);
  EXPECT_EQ(1, ReadToEnd());
  EXPECT_EQ(0u, net->Live().Counts().LiveFrames());
}

}  // namespace
