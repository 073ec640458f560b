// The simulated recorder's live video and audio: after LIVE_REQ it reports
// its channels (LIVE_CHANNEL_INFO) and sends every asked-for channel behind
// 64-byte descriptors, cut into LIVE_DATA fragments, with G.726 audio blocks
// in between. A Morvid recorder sends lossless H.264 frames; a Kestra
// recorder sends MPEG-4 pictures from their picture start code on, without
// the stream headers, which the client supplies itself.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "g726gen.h"
#include "h264camera.h"
#include "h264pcm.h"
#include "mpeg4gen.h"
#include "recorder_sim.h"
#include "util/bytes.h"

namespace vidarc::sim {

namespace {

constexpr uint32_t kAudioMarker = 0x2518F049;
constexpr size_t kFramePrefix = 260;  // bytes in front of the descriptor
// Thirty seconds of tone per channel, encoded in one run: only where the
// loop starts again do the codes jump back to the encoder's first state.
constexpr int kAudioLoopBlocks = 1875;

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

void BuildFrameDescriptor(int channel, int frameType, int width, int height, uint32_t length, uint32_t timeSec,
                          uint32_t subSec, uint8_t out[64], bool flag) {
  std::memset(out, 0, 64);
  out[0] = uint8_t(length);
  out[1] = uint8_t(length >> 8);
  out[2] = uint8_t(((length >> 16) & 0x0F) | ((frameType & 3) << 6));
  out[3] = uint8_t(flag ? 0x40 : 0);
  out[4] = uint8_t(height / 16);
  out[5] = uint8_t(width / 16);
  PutLE32(out + 20, timeSec);
  PutLE32(out + 24, subSec);
  out[36] = uint8_t(channel & 15);
}

std::vector<uint8_t> CRecorderSim::LivePicture(int channel, uint64_t index) const {
  std::vector<uint8_t> pic;
  const int loop = m_live.loopFrames > 0 ? m_live.loopFrames : 1;
  streamgen::DrawTestPicture(channel, int(index % uint64_t(loop)), m_live.width, m_live.height, pic);
  return pic;
}

std::vector<uint8_t> CRecorderSim::LiveFrameData(int channel, uint64_t index) const {
  const auto& frames = m_liveFramesOf[channel & 15];
  if (frames.empty()) return {};
  return frames[size_t(index % frames.size())];
}

bool CRecorderSim::LiveFrameIsKey(int channel, uint64_t index) const {
  const auto& keys = m_liveKeyOf[channel & 15];
  return !keys.empty() && keys[size_t(index % keys.size())];
}

std::vector<uint8_t> CRecorderSim::LiveAudioBlocks(int channel) const { return m_liveAudio[channel & 15]; }

bool CRecorderSim::LiveIsMpeg4() const { return ModelFamilyOf(m_profile.hello.product_number) == kFamilyKestra; }

void CRecorderSim::PrepareLiveStreams() {
  const int w = m_live.width, h = m_live.height;
  const int loop = m_live.loopFrames > 0 ? m_live.loopFrames : 1;
  const int key = m_live.keyInterval > 0 ? m_live.keyInterval : loop;
  const bool mpeg4 = LiveIsMpeg4();
  const bool camera = !mpeg4 && m_live.cameraH264;
  if (w == m_liveW && h == m_liveH && loop == m_liveLoop && key == m_liveKey && mpeg4 == m_liveMpeg4 &&
      camera == m_liveCamera)
    return;
  const int channels = std::min<int>(m_profile.hello.channel_num, 16);
  std::shared_ptr<const streamgen::Mpeg4Stream> streams[16];
  if (mpeg4) {
    // Encoded once per process, channel and size, a few channels at a time.
    std::atomic<int> next{0};
    const int workers = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i)
      pool.emplace_back([&] {
        for (int c; (c = next++) < channels;) streams[c] = streamgen::Mpeg4TestLoop(c, w, h, loop, key);
      });
    for (auto& t : pool) t.join();
  }
  for (int c = 0; c < 16; ++c) {
    m_liveFramesOf[c].clear();
    m_liveKeyOf[c].clear();
    m_liveAudio[c].clear();
    if (c >= channels) continue;
    if (mpeg4) {
      // The recorder sends each picture from its start code on.
      if (streams[c]->packets.empty()) std::fprintf(stderr, "recorder-sim: no MPEG-4 encoder for %dx%d\n", w, h);
      for (const auto& p : streams[c]->packets) m_liveFramesOf[c].push_back(streamgen::CutToPicture(p));
      m_liveKeyOf[c] = streams[c]->key;
    } else if (camera) {
      auto stream = streamgen::CameraH264Loop(c, w, h, loop, key);
      if (stream->packets.empty()) std::fprintf(stderr, "recorder-sim: no libx264 encoder for %dx%d\n", w, h);
      m_liveFramesOf[c] = stream->packets;
      m_liveKeyOf[c] = stream->key;
    } else {
      streamgen::H264PcmWriter writer(w, h);
      std::vector<uint8_t> prev, pic;
      for (int i = 0; i < loop; ++i) {
        streamgen::DrawTestPicture(c, i, w, h, pic);
        const bool isKey = i % key == 0;
        m_liveFramesOf[c].push_back(isKey ? writer.KeyFrame(pic.data()) : writer.PFrame(pic.data(), prev.data()));
        m_liveKeyOf[c].push_back(isKey);
        prev.swap(pic);
      }
    }
    if ((m_live.audioMask >> c) & 1) m_liveAudio[c] = streamgen::MakeG726Tone(c, kAudioLoopBlocks);
  }
  m_liveW = w;
  m_liveH = h;
  m_liveLoop = loop;
  m_liveKey = key;
  m_liveMpeg4 = mpeg4;
  m_liveCamera = camera;
}

void CRecorderSim::AnswerLiveRequest(const Message& m) {
  if (m_live.nackReason != 0) {
    SendReason(LIVE_NACK, m_live.nackReason);
    return;
  }
  uint32_t mask = 0xFFFF;
  if (m.payload.size() >= 4) mask = GetBE32(m.payload.data());
  const int channels = std::min<int>(m_profile.hello.channel_num, 16);
  const uint32_t available = channels >= 16 ? 0xFFFFu : ((1u << channels) - 1);
  std::lock_guard<std::mutex> g(m_liveLock);
  m_liveMask = mask & available;
  std::vector<uint8_t> info(4);
  PutBE32(info.data(), available | (m_live.channelInfoHigh << 16));
  SendMessage(LIVE_CHANNEL_INFO, info);
  if (m_liveRun && !m_liveStopAsked) return;
  // A stop asked just before still ends that stream, with its last
  // fragments, before the new one starts.
  if (m_liveThread.joinable()) m_liveThread.join();
  m_liveStopAsked = false;
  m_liveRun = true;
  m_liveThread = std::thread(&CRecorderSim::LiveLoop, this);
}

void CRecorderSim::AnswerLiveStop(const Message&) {
  m_liveStopAsked = true;
  SendMessage(LIVE_STOP_ACK);
}

void CRecorderSim::StopLiveStream() {
  std::lock_guard<std::mutex> g(m_liveLock);
  m_liveRun = false;
  if (m_liveThread.joinable()) m_liveThread.join();
  m_liveMask = 0;
}

void CRecorderSim::LiveLoop() {
  using clock = std::chrono::steady_clock;
  // Made here, not on the session's thread, which goes on answering.
  PrepareLiveStreams();
  const int fps = m_live.fps > 0 ? m_live.fps : 1;
  const auto period = std::chrono::nanoseconds(1000000000LL / fps);
  const size_t frag = m_live.fragmentSize ? std::min<size_t>(m_live.fragmentSize, kMaxPayload) : kMaxPayload;
  auto next = clock::now();
  uint64_t tick = 0;
  // The recorder keeps local wall-clock time: seconds since 1970 of the
  // local date and time read as if they were UTC.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const uint32_t startTime = uint32_t(now + local.tm_gmtoff);
  m_liveStartTime = startTime;
  double audioOwed = 0;
  uint64_t audioIndex = 0;
  std::vector<uint8_t> bytes;

  // Appends one message cut into fragments to `bytes`; with `limit` only
  // that many fragments and never the last one.
  auto fragments = [&](const std::vector<uint8_t>& payload, uint32_t word3, int limit) {
    size_t done = 0;
    int sent = 0;
    while (done < payload.size() && (limit < 0 || sent < limit)) {
      const size_t n = std::min(frag, payload.size() - done);
      const bool audioOn = m_live.audioOn || m_audioSwitchedOn;
      NetHeader hd = MakeHeader(LIVE_DATA, uint16_t(n), audioOn ? kHeaderAudioBit : 0);
      hd.SetLastFragment(limit < 0 && done + n == payload.size());
      hd.word[3] = word3;
      uint8_t raw[kNetHeaderSize];
      EncodeHeader(hd, raw);
      bytes.insert(bytes.end(), raw, raw + kNetHeaderSize);
      bytes.insert(bytes.end(), payload.begin() + long(done), payload.begin() + long(done + n));
      done += n;
      ++sent;
      ++m_liveFragments;
    }
  };
  auto frameMessage = [&](int c, uint64_t index) {
    const auto& frames = m_liveFramesOf[c];
    const size_t i = size_t(index % frames.size());
    const auto& f = frames[i];
    std::vector<uint8_t> payload(kFramePrefix + 64 + f.size(), 0);
    const uint32_t sec = startTime + uint32_t(index / uint64_t(fps));
    const uint32_t sub = uint32_t(index % uint64_t(fps)) * (1000000u / uint32_t(fps));
    // MPEG-4 pictures carry the flag bit; without it the client does not
    // decode a picture of an interlaced height.
    BuildFrameDescriptor(c, m_liveKeyOf[c][i] ? 0 : 1, m_liveW, m_liveH, uint32_t(f.size()), sec, sub,
                         payload.data() + kFramePrefix, m_liveMpeg4);
    std::memcpy(payload.data() + kFramePrefix + 64, f.data(), f.size());
    return payload;
  };

  while (m_liveRun && !m_stop) {
    bytes.clear();
    // The frame time: the recorder's wall clock as a local time value.
    const uint32_t word3 = startTime + uint32_t(tick / uint64_t(fps));
    if (m_liveStopAsked) {
      // A recorder does not stop mid-stream at once: a few fragments of the
      // next frame still go out.
      for (int c = 0; c < 16; ++c) {
        if (m_liveFramesOf[c].empty()) continue;
        fragments(frameMessage(c, tick), word3, std::max(0, m_live.fragmentsAfterStop));
        break;
      }
      SendBytes(bytes);
      m_liveRun = false;
      break;
    }
    if (m_live.silentAfterTicks > 0 && tick >= uint64_t(m_live.silentAfterTicks)) {
      // A recorder that hangs, with the connection left open.
      for (int c = 0; m_live.silentInMessage && c < 16; ++c) {
        if (!((m_liveMask >> c) & 1) || m_liveFramesOf[c].empty()) continue;
        fragments(frameMessage(c, tick), word3, 1);
        bytes.resize(std::min(bytes.size(), kNetHeaderSize + 8));
        break;
      }
      if (!bytes.empty()) SendBytes(bytes);
      while (m_liveRun && !m_stop && !m_liveStopAsked) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      break;
    }
    const uint32_t mask = m_liveMask;
    for (int c = 0; c < 16; ++c) {
      if (!((mask >> c) & 1) || m_liveFramesOf[c].empty()) continue;
      fragments(frameMessage(c, tick), word3, -1);
    }
    audioOwed += 8000.0 / 128.0 / fps;
    const bool audioFlows = !m_live.audioSwitch || m_live.audioOn || m_audioSwitchedOn;
    const uint16_t amask = audioFlows ? m_live.audioMask : uint16_t(0);
    if (!amask) audioOwed = 0;
    while (amask && audioOwed >= 1.0) {
      audioOwed -= 1.0;
      std::vector<uint8_t> block(64, 0);
      PutBE32(block.data() + 16, kAudioMarker);
      PutBE32(block.data() + 36, amask);
      // The block's own time: 128 samples at 8000 Hz each since the start.
      const uint64_t samples = audioIndex * 128;
      PutBE32(block.data() + 40, startTime + uint32_t(samples / 8000));
      PutBE32(block.data() + 44, uint32_t(samples % 8000) * 125);
      for (int c = 0; c < 16; ++c) {
        if (!((amask >> c) & 1)) continue;
        const auto& a = m_liveAudio[c];
        const size_t blocks = a.size() / 48;
        if (blocks == 0) {
          block.insert(block.end(), 48, 0);
        } else {
          const size_t at = size_t(audioIndex % blocks) * 48;
          block.insert(block.end(), a.begin() + long(at), a.begin() + long(at + 48));
        }
      }
      ++audioIndex;
      fragments(block, word3, -1);
    }
    if (!bytes.empty() && !SendBytes(bytes)) break;
    for (int c = 0; c < 16; ++c)
      if (((mask >> c) & 1) && !m_liveFramesOf[c].empty()) {
        ++m_liveFrames;
        m_liveLast[c] = int64_t(tick);
      }
    ++tick;
    next += period;
    const auto now = clock::now();
    if (now - next > std::chrono::seconds(1)) next = now;  // far behind: no burst to catch up
    std::this_thread::sleep_until(next);
  }
  m_liveRun = false;
}

}  // namespace vidarc::sim
