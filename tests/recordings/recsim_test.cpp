// Live backups of the simulated recorder's stream: the connection builds the
// records, the live backup writer writes the set, and the set read back
// holds exactly what was sent. Frames equal the sent bytes and, behind the
// program's own parameter sets, decode in FFmpeg to the sent pictures;
// audio equals the sent blocks and decodes in FFmpeg's G.726 to each
// channel's tone. Also: the connection's Live Pause and the writer's queue
// overflow start new segments.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <map>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "ffdecode.h"
#include "g726gen.h"
#include "h264pcm.h"
#include "media/decode/h264header.h"
#include "media/decode/mpeg4decoder.h"
#include "mpeg4gen.h"
#include "net/screennet.h"
#include "fakes/owners.h"
#include "pump.h"
#include "recfixture.h"
#include "recorder_sim.h"
#include "recordings/recscan.h"
#include "recordings/recwriters.h"
#include "util/bytes.h"

using namespace vidarc;
using namespace rectest;
using testutil::Pump;

namespace {

// The window the connection posts to and the channels shown.
class NetOwner : public fakes::NetOwner {
 public:
  NetOwner() : m_port([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }) { window = m_port.GetSafeHwnd(); }

 private:
  CMsgPort m_port;
};

class WriterOwner : public IRecWriterOwner {
 public:
  HWND RecWriterWindow() const override { return kNoWindow; }
  void RecWriterFailed(const RecWriteFailure&) override { ++failures; }
  std::atomic<int> failures{0};
};

struct Frame {
  uint64_t index;
  uint32_t time;
  bool key;
  std::vector<uint8_t> data;
};
// The index of a channel's first key frame.
size_t FirstKey(const std::vector<Frame>& frames) {
  size_t first = 0;
  while (first < frames.size() && !frames[first].key) ++first;
  return first;
}

struct AudioBlock {
  uint64_t index;  // the block's number since the stream's start
  std::vector<uint8_t> bytes;
};

// Everything a set holds, by channel, with frame indexes from the
// descriptor's times.
struct Contents {
  std::map<int, std::vector<Frame>> frames;
  std::map<int, std::vector<AudioBlock>> audio;
  std::vector<uint32_t> audioMasks;
  size_t segments = 0;
  RecCodec codec = RecCodec::kNone;
};

Contents ReadSets(const std::string& folder, uint32_t start, int fps) {
  Contents c;
  auto sets = ScanRecordingSets(folder);
  SortRecordingSets(sets, ByLatestEnd);
  for (const auto& e : sets) {
    CRecSet set;
    EXPECT_TRUE(set.Open(e.idxPath));
    EXPECT_TRUE(set.Closed());
    c.codec = set.Codec();
    c.segments += set.Segments().size();
    for (const auto& s : set.Segments()) {
      uint32_t at = s.vidBegin;
      do {
        FrameRecordHeader h;
        std::vector<uint8_t> data;
        if (!set.ReadFrame(at, &h, &data)) {
          ADD_FAILURE() << "frame at " << at;
          break;
        }
        const uint32_t sec = GetLE32(h.descriptor + 20), sub = GetLE32(h.descriptor + 24);
        const uint64_t index = uint64_t(sec - start) * uint64_t(fps) + sub / (1000000u / uint32_t(fps));
        c.frames[FrameChannel(h)].push_back({index, h.time, (h.descriptor[2] >> 6) == 0, std::move(data)});
      } while (set.NextFrame(s, at, &at));
      if (!s.HasAudio()) continue;
      at = s.audBegin;
      do {
        AudioRecordHeader h;
        std::vector<uint8_t> blocks;
        if (!set.ReadAudio(at, &h, &blocks)) break;
        c.audioMasks.push_back(h.mask);
        EXPECT_EQ(h.mask36, h.mask);
        const uint64_t samples = uint64_t(h.timeSec - start) * 8000 + h.timeUsec / 125;
        for (int ch = 0; ch < 16; ++ch)
          if (const uint8_t* b = CRecSet::AudioBlockOf(h, blocks, ch))
            c.audio[ch].push_back({samples / 128, std::vector<uint8_t>(b, b + 48)});
      } while (set.NextAudio(s, at, &at));
    }
  }
  return c;
}

// The tone's frequency by its rising zero crossings.
double ToneHz(const std::vector<int16_t>& s) {
  int crossings = 0;
  for (size_t i = 801; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  return s.size() > 801 ? crossings * 8000.0 / double(s.size() - 801) : 0;
}

class SimBackup : public testing::Test {
 protected:
  // A small stream of 176 x 144 pictures with audio switched on.
  void Stream(uint16_t audioMask, int fps, int keyInterval, int loopFrames) {
    live.width = 176;
    live.height = 144;
    live.fps = fps;
    live.keyInterval = keyInterval;
    live.loopFrames = loopFrames;
    live.audioMask = audioMask;
    live.audioOn = true;
  }
  void Login(uint8_t product) {
    recorder = std::make_unique<sim::CRecorderSim>(sim::MakeProfile(product, 16));
    recorder->live() = live;
    ASSERT_TRUE(recorder->Start());
    net = std::make_unique<CScreenNet>(&owner);
    net->Live().SetStopPauses(0, 0);
    net->Facts().SetLogin("127.0.0.1", recorder->Port(), "admin", "1234", "");
    ASSERT_TRUE(net->StartConnect());
    ASSERT_TRUE(Pump([&] { return net->Session().IsLoggedIn() && net->Session().IsLiveOn(); }));
    ASSERT_TRUE(Pump([&] { return net->Link().IsAudioOn() == live.audioOn && net->Live().Counts().LiveFrames() > 16; }));
  }
  // Starts the live backup, as the display window's action does.
  CLiveBackupThread* StartBackup() {
    RecWriterSetup s;
    s.folder = dir.path();
    s.baseName = "sim";
    s.codec = CodecOfFamily(net->Session().ModelFamily());
    auto w = std::make_unique<CLiveBackupThread>(&writerOwner, s);
    CLiveBackupThread* p = w.get();
    net->Live().SetLiveBackupWriter(std::move(w));
    return p;
  }
  // Waits for `ticks` more rounds of frames from the recorder.
  void Ticks(int ticks) {
    const uint64_t until = recorder->LiveFramesSent() + uint64_t(16 * ticks);
    ASSERT_TRUE(Pump([&] { return recorder->LiveFramesSent() >= until; }, 60000));
  }
  void TearDown() override {
    if (net) net->DestroyWindow();
    net.reset();
    if (recorder) recorder->Stop();
  }

  // Frames of every channel equal what was sent, in order and with the
  // indexes `gaps` allows; returns the frames by channel.
  void CheckFramesAsSent(const Contents& c, int maxGaps) {
    ASSERT_EQ(c.frames.size(), 16u);
    for (const auto& [ch, frames] : c.frames) {
      SCOPED_TRACE("channel " + std::to_string(ch));
      ASSERT_GT(frames.size(), size_t(live.fps));
      int gaps = 0;
      for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        ASSERT_EQ(f.data, recorder->LiveFrameData(ch, f.index)) << "frame " << f.index;
        EXPECT_EQ(f.key, recorder->LiveFrameIsKey(ch, f.index));
        EXPECT_EQ(f.time, recorder->LiveStartTime() + uint32_t(f.index / uint64_t(live.fps)));
        if (i > 0 && f.index != frames[i - 1].index + 1) ++gaps;
        if (i > 0) {
          ASSERT_GT(f.index, frames[i - 1].index);
        }
      }
      EXPECT_LE(gaps, maxGaps);
    }
  }

  // The audio of every channel equals the tone blocks the recorder sent
  // and decodes to the channel's tone.
  void CheckAudioAsSent(const Contents& c, uint16_t channels) {
    for (int ch = 0; ch < 16; ++ch) {
      SCOPED_TRACE("audio channel " + std::to_string(ch));
      const auto it = c.audio.find(ch);
      if (!((channels >> ch) & 1)) {
        EXPECT_TRUE(it == c.audio.end());
        continue;
      }
      ASSERT_TRUE(it != c.audio.end());
      // The recorder repeats its loop of the channel's tone.
      const std::vector<uint8_t> tone = recorder->LiveAudioBlocks(ch);
      ASSERT_FALSE(tone.empty());
      ASSERT_EQ(tone.size() % 48, 0u);
      const size_t loop = tone.size() / 48;
      std::vector<uint8_t> codes;
      for (const AudioBlock& b : it->second) {
        const size_t k = size_t(b.index % loop);
        ASSERT_EQ(b.bytes, std::vector<uint8_t>(tone.begin() + long(48 * k), tone.begin() + long(48 * k + 48)))
            << "block " << b.index;
        codes.insert(codes.end(), b.bytes.begin(), b.bytes.end());
      }
      const auto pcm = streamgen::FfmpegG726Decode(codes);
      ASSERT_GT(pcm.size(), 8000u);
      EXPECT_NEAR(ToneHz(pcm), 300.0 + 100.0 * ch, 10.0);
    }
  }

  TempDir dir;
  NetOwner owner;
  WriterOwner writerOwner;
  sim::LiveConfig live;
  std::unique_ptr<sim::CRecorderSim> recorder;
  std::unique_ptr<CScreenNet> net;
};

TEST_F(SimBackup, MorvidFramesDecodeToTheSentPicturesAndAudioToTheTones) {
  Stream(0x000B, 10, 5, 10);  // channels 0, 1 and 3
  live.fragmentSize = 3000;
  owner.shown = 0x000A;  // channels 1 and 3 shown: their blocks, by rank
  Login(8);
  StartBackup();
  Ticks(30);
  net->Live().StopLiveBackup();
  EXPECT_EQ(writerOwner.failures, 0);
  const Contents c = ReadSets(dir.path(), recorder->LiveStartTime(), live.fps);
  EXPECT_EQ(c.codec, RecCodec::kH264);
  EXPECT_EQ(c.segments, 1u);
  CheckFramesAsSent(c, 0);
  for (uint32_t m : c.audioMasks) EXPECT_EQ(m, 0x000Au);
  CheckAudioAsSent(c, 0x000A);

  // Behind the program's parameter sets FFmpeg decodes each channel's frames
  // from its first key frame to exactly the sent pictures.
  CH264HeaderWriter headers;
  uint8_t sets[CH264HeaderWriter::kMaxHeaderLength];
  size_t n = 0;
  ASSERT_TRUE(headers.MakeHeaders(live.width, live.height, sets, sizeof sets, &n));
  for (const auto& [ch, frames] : c.frames) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    const size_t first = FirstKey(frames);
    ASSERT_LT(first + 5, frames.size());
    std::vector<std::vector<uint8_t>> packets;
    for (size_t i = first; i < frames.size(); ++i) packets.push_back(frames[i].data);
    packets[0].insert(packets[0].begin(), sets, sets + n);
    const auto pictures = streamgen::FfmpegDecode(AV_CODEC_ID_H264, packets, live.width, live.height);
    ASSERT_EQ(pictures.size(), packets.size());
    for (size_t i = 0; i < pictures.size(); ++i)
      ASSERT_EQ(pictures[i], recorder->LivePicture(ch, frames[first + i].index)) << "frame " << frames[first + i].index;
  }
}

TEST_F(SimBackup, KestraSetKeepsItsTagAndDecodesAsTheEncoderMadeIt) {
  Stream(0x0001, 10, 5, 10);
  Login(1);
  ASSERT_EQ(net->Session().ModelFamily(), kFamilyKestra);
  StartBackup();
  Ticks(25);
  net->Live().StopLiveBackup();
  const Contents c = ReadSets(dir.path(), recorder->LiveStartTime(), live.fps);
  EXPECT_EQ(c.codec, RecCodec::kMpeg4);
  const Bytes idx = ReadFile(dir.File("sim.idx"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(idx.data())), "kestra16");
  CheckFramesAsSent(c, 0);
  CheckAudioAsSent(c, 0x0001);

  // Behind the program's video object layer, FFmpeg's MPEG-4 decoder gives
  // what it gives for the encoder's own packets.
  uint8_t vol[kVolHeaderSize];
  MakeVolHeader(live.width, live.height, vol);
  for (int ch : {0, 7, 15}) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    const auto& frames = c.frames.at(ch);
    const size_t first = FirstKey(frames);
    ASSERT_LT(first + 5, frames.size());
    std::vector<std::vector<uint8_t>> packets, original;
    const auto stream = streamgen::Mpeg4TestLoop(ch, live.width, live.height, live.loopFrames, live.keyInterval);
    for (size_t i = first; i < frames.size(); ++i) {
      packets.push_back(frames[i].data);
      original.push_back(stream->packets[size_t(frames[i].index % stream->packets.size())]);
    }
    packets[0].insert(packets[0].begin(), vol, vol + sizeof vol);
    const auto pictures = streamgen::DecodeMpeg4(packets, live.width, live.height);
    const auto expect = streamgen::DecodeMpeg4(original, live.width, live.height);
    ASSERT_EQ(pictures.size(), packets.size());
    ASSERT_EQ(pictures, expect);
  }
}

TEST_F(SimBackup, LivePauseStartsASegmentAndLosesNoFrame) {
  Stream(0x0003, 10, 5, 10);
  Login(8);
  StartBackup();
  Ticks(12);
  // The operator's pause, as the main window makes it: a new serial, the
  // decoders held back; the backup goes on.
  ASSERT_TRUE(net->Live().ToggleLivePause());
  Ticks(12);
  ASSERT_FALSE(net->Live().ToggleLivePause());
  Ticks(5);
  net->Live().StopLiveBackup();
  const Contents c = ReadSets(dir.path(), recorder->LiveStartTime(), live.fps);
  EXPECT_EQ(c.segments, 2u);
  CheckFramesAsSent(c, 0);
  CheckAudioAsSent(c, 0x0003);
}

TEST_F(SimBackup, OverflowPastAThousandRefusesFramesUntilTheQueueHasDrained) {
  Stream(0x0001, 30, 10, 30);
  Login(8);
  CLiveBackupThread* w = StartBackup();
  Ticks(10);
  // A disk that stops taking anything: the queue passes 1000 entries.
  w->SetPaused(true);
  ASSERT_TRUE(Pump([&] { return net->Live().IsBackupOverflowing(); }, 60000));
  const size_t most = w->QueueCount();
  EXPECT_GT(most, 1000u);
  Ticks(10);
  EXPECT_LE(w->QueueCount(), most + 40);  // refused meanwhile (audio too)
  w->SetPaused(false);
  ASSERT_TRUE(Pump([&] { return !net->Live().IsBackupOverflowing(); }, 60000));
  Ticks(20);
  net->Live().StopLiveBackup();
  EXPECT_EQ(writerOwner.failures, 0);
  const Contents c = ReadSets(dir.path(), recorder->LiveStartTime(), live.fps);
  // What was queued is written whole; the refused stretch is one gap, after
  // which a new segment begins.
  EXPECT_EQ(c.segments, 2u);
  CheckFramesAsSent(c, 1);
  for (const auto& [ch, frames] : c.frames) {
    bool gap = false;
    for (size_t i = 1; i < frames.size(); ++i) gap = gap || frames[i].index != frames[i - 1].index + 1;
    EXPECT_TRUE(gap) << ch;
  }
  CheckAudioAsSent(c, 0x0001);
}

}  // namespace
