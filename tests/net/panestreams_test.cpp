// What live video and remote playback share, on its own: the requests for
// the shown channels go to the stream that holds the panes, the panes pass
// from one stream to the other by the shared rules, and an audio block
// reaches the sound only when it holds the records its mask names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "fakes/session.h"
#include "net/panestreams.h"
#include "net/sessionfacts.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

struct Sent {
  uint16_t command;
  std::vector<uint8_t> payload;
};

// A link that keeps what is sent and reads nothing.
class RecordingLink : public INetLink {
 public:
  bool SendHeader(NetHeader, const void*, size_t) override { return true; }
  bool SendRaw(const uint8_t*, size_t) override { return true; }
  bool SendRawUntil(const uint8_t*, size_t, const std::atomic<bool>&) override { return true; }
  bool Send(uint16_t command, const void* payload, size_t length, uint32_t) override {
    const auto* p = static_cast<const uint8_t*>(payload);
    sent.push_back({command, p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>()});
    return true;
  }
  bool ReadPayload(uint8_t*, size_t) override { return false; }
  bool DropPayload(size_t) override { return false; }
  int ReadReason(const NetHeader&, uint8_t*) override { return kReasonReadFailed; }
  CCollector::Result Collect(CCollector&, const NetHeader&) override { return CCollector::kReadFailed; }
  void StopReceiving() override {}
  bool IsReceiveStopping() const override { return false; }
  bool IsAudioOn() const override { return false; }
  void EndLogin() override {}
  void PostStatus(int, int) override {}
  void PostButtonLook(int, ButtonLook) override {}
  CReplySinks& Sinks() override { return sinks; }

  std::vector<Sent> sent;
  CReplySinks sinks;
};

class Live : public ILiveStream {
 public:
  bool IsLiveOn() const override { return on; }
  bool IsLiveRequestPending() const override { return pending; }
  void SendLiveRequest() override { ++requests; }
  void StopLive() override { ++stops; }
  bool on = false, pending = false;
  int requests = 0, stops = 0;
};

class Playback : public IPlaybackStream {
 public:
  bool IsPlaybackOn() const override { return on; }
  bool IsPlayRequestPending() override { return pending; }
  uint32_t PlaybackChannels() const override { return channels; }
  bool on = false, pending = false;
  uint32_t channels = 0;
};

// The sound keeps the records it is handed.
class Sound : public ILiveAudioSink {
 public:
  explicit Sound(std::vector<std::vector<uint8_t>>* records) : m_records(records) {}
  void AppendRecord(const uint8_t* record48) override { m_records->emplace_back(record48, record48 + 48); }
  void Stop(bool) override {}
  void SetPause(bool) override {}
  void ClearOutput() override {}
  void StopBuffer() override {}

 private:
  std::vector<std::vector<uint8_t>>* m_records;
};

class Owner : public fakes::NetOwner {
 public:
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool) override { return std::make_unique<Sound>(&records); }
  std::vector<std::vector<uint8_t>> records;
};

class PaneStreams : public ::testing::Test {
 protected:
  PaneStreams() { streams.Attach(live, play); }

  RecordingLink link;
  fakes::Session session;
  Owner owner;
  CSessionFacts facts{link};
  CPaneStreams streams{link, session, &owner, facts};
  Live live;
  Playback play;
};

// An audio block: the head with its marker and mask, then 48 bytes for each
// channel of the mask, each filled with its channel's number.
std::vector<uint8_t> AudioBlock(uint32_t mask, size_t cut = 0) {
  std::vector<uint8_t> b(64);
  PutBE32(b.data() + 16, 0x2518F049);
  PutBE32(b.data() + 36, mask);
  for (int c = 0; c < 16; ++c)
    if ((mask >> c) & 1) b.insert(b.end(), 48, uint8_t(c));
  b.resize(b.size() - cut);
  return b;
}

TEST_F(PaneStreams, ShownChannelsAreAskedOfTheStreamThatHoldsThePanes) {
  struct Case {
    const char* name;
    bool liveOn, livePending, playOn, viewCh, layout;
    uint16_t command;  // 0: nothing is sent
    uint32_t payload;
  };
  // Shown 0x0F0F; the playback was asked for 0x00FF.
  const Case cases[] = {
      {"live video", true, false, false, false, false, LIVE_REQ, 0x0F0F},
      {"live video, a layout", true, false, false, false, true, LIVE_REQ, 0x0F0F},
      {"live asked for, not yet on", false, true, false, false, false, 0, 0},
      {"live asked for, a layout", false, true, false, false, true, LIVE_REQ, 0x0F0F},
      {"playback that takes the view", false, false, true, true, false, PLAY_VIEW_CH, 0x000F},
      {"playback that takes the view, a layout", false, false, true, true, true, PLAY_VIEW_CH, 0x000F},
      {"playback without the command", false, false, true, false, false, 0, 0},
      {"neither", false, false, false, true, false, 0, 0},
      {"neither, a layout", false, false, false, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    link.sent.clear();
    live.on = c.liveOn;
    live.pending = c.livePending;
    play.on = c.playOn;
    play.channels = 0x00FF;
    CScreenNetTestAccess::SetViewChSupported(facts, c.viewCh);
    if (c.layout)
      streams.AskForLayoutChannels(0x0F0F);
    else
      streams.AskForShownChannels(0x0F0F);
    if (c.command == 0) {
      EXPECT_TRUE(link.sent.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(link.sent.size(), 1u) << c.name;
    EXPECT_EQ(link.sent[0].command, c.command) << c.name;
    ASSERT_EQ(link.sent[0].payload.size(), 4u) << c.name;
    EXPECT_EQ(GetBE32(link.sent[0].payload.data()), c.payload) << c.name;
  }
  EXPECT_EQ(live.stops + live.requests, 0);
}

TEST_F(PaneStreams, ThePanesPassBetweenTheStreams) {
  // Live video waits while a playback request waits for its answer.
  play.pending = true;
  EXPECT_TRUE(streams.IsPlayRequestPending());
  play.pending = false;
  EXPECT_FALSE(streams.IsPlayRequestPending());

  // An accepted playback stops live video that runs or was asked for, and
  // leaves it alone when neither.
  struct Case {
    bool on, pending;
    int stops;
  };
  for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}, Case{false, false, 0}}) {
    live.on = c.on;
    live.pending = c.pending;
    live.stops = 0;
    streams.ClearLiveForPlayback();
    EXPECT_EQ(live.stops, c.stops) << c.on << c.pending;
  }
  EXPECT_EQ(live.requests, 0);

  // A failed playback asks for live video again.
  streams.ReturnToLive();
  EXPECT_EQ(live.requests, 1);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(PaneStreams, AnAudioBlockReachesTheSoundOnlyWhole) {
  owner.sound = true;
  streams.Audio().StartAudioThread(false);
  // Channels 1 and 3 have sound; none is selected yet, so the block's first
  // channel plays.
  const std::vector<uint8_t> whole = AudioBlock(0x000A);
  ASSERT_TRUE(IsAudioBlock(whole.data(), whole.size()));
  EXPECT_EQ(AudioBlockRecords(whole.data(), whole.size()), 2);
  EXPECT_TRUE(streams.TakeAudioBlock(whole.data(), whole.size()));
  EXPECT_EQ(streams.Audio().AudioMask(), 0x000Au);
  EXPECT_EQ(owner.audioMask.load(), 0x000A);
  ASSERT_EQ(owner.records.size(), 1u);
  EXPECT_EQ(owner.records[0], std::vector<uint8_t>(48, 1));

  // The selected channel's record is the one that plays.
  streams.Audio().SelectAudioChannelOf(3);
  EXPECT_TRUE(streams.TakeAudioBlock(whole.data(), whole.size()));
  ASSERT_EQ(owner.records.size(), 2u);
  EXPECT_EQ(owner.records[1], std::vector<uint8_t>(48, 3));

  // A block a byte short of the records its mask names, or of its head, is
  // not taken at all: the mask stays and nothing plays.
  const std::vector<uint8_t> shortBlock = AudioBlock(0x00F0, 1);
  EXPECT_EQ(AudioBlockRecords(shortBlock.data(), shortBlock.size()), -1);
  EXPECT_FALSE(streams.TakeAudioBlock(shortBlock.data(), shortBlock.size()));
  const std::vector<uint8_t> head = AudioBlock(0, 1);
  EXPECT_FALSE(IsAudioBlock(head.data(), head.size()));
  EXPECT_FALSE(streams.TakeAudioBlock(head.data(), head.size()));
  EXPECT_EQ(streams.Audio().AudioMask(), 0x000Au);
  EXPECT_EQ(owner.records.size(), 2u);

  // A frame is no audio block.
  std::vector<uint8_t> frame = AudioBlock(0);
  PutBE32(frame.data() + 16, 0x20061123);
  EXPECT_FALSE(IsAudioBlock(frame.data(), frame.size()));
  streams.Audio().StopAudioThread();
}

}  // namespace
