#pragma once
// The simulated recorder's archive and its playback. The archive holds every
// channel from `start` for `seconds` (a request for another time moves it to
// that whole day), `fps` pictures a second; the
// picture of a channel at archive frame k is DrawTestPicture(channel,
// k % loop), so it shows the channel and moves with the time. Every picture
// is coded on its own (a key frame), so any frame starts a picture, unless
// `keyInterval` asks for a key frame every n pictures with predicted ones
// between (as a camera codes; the downloads carry the same pictures).
//
// After PLAY_ON_REQ or EVENT_PLAY_REQ it answers PLAY_ON_ACK, reports the
// channels (PLAY_CHANNEL_INFO) and the time (PLAY_ABSTIME_CHANGE), then sends
// PLAY_DATA: a 192-byte record header (camera name with its CRC-32, the
// descriptor) and the picture, lossless H.264 from a Morvid recorder, MPEG-4
// from a Kestra recorder (with the live option of camera-like H.264, the
// live stream's coding: key frames at its interval, predicted pictures
// between); audio blocks at normal forward speed. Never more
// frames go out than the last PLAY_CH_SET allows (a value replaces the
// allowance; PLAY_DATA_FINISH when it is used up). Backward, the archive's
// frames go out at the pace of the speed code (BackwardTickMs); forward as
// the allowances come. Pause, steps, backward and forward (each press the next speed
// code; with a 24-byte body: from that time and for those channels),
// PLAY_CH_CHANGE, RPLAY_STOP and the event jumps are honoured; PLAY_ON_DONE
// at either end of the archive. On cue it refuses, fails, stays silent or
// sends a record shorter than its header.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vidarc::sim {

class CRecorderSim;
struct Message;

// How long one archive frame (all channels) takes backward at speed code
// `code` of an archive of `fps` frames a second; 0 for a forward code.
int BackwardTickMs(int code, int fps);

struct PlayConfig {
  uint32_t start = 1236384000;  // archive start, recorder time (2009-03-07 00:00)
  uint32_t seconds = 3600;
  int fps = 4;
  int loop = 8;                 // distinct pictures per channel, then repeated
  // A key frame every this many pictures from the first (0 and 1: every
  // one), predicted pictures between; a multiple of it for `loop` starts the
  // loop again at a key frame. Lossless H.264 and MPEG-4 alike.
  int keyInterval = 1;
  uint16_t audioMask = 0x0003;  // channels with sound in the archive
  int nackReason = 0;           // refuse every play request with this reason
  bool silent = false;          // never answer a play request
  int failAfterFrames = -1;     // PLAY_ON_FAIL after this many frames
  int failReason = 53;
  bool shortRecordFirst = false;  // a PLAY_DATA of 100 bytes before the first frame
  uint32_t eventSpacing = 60;   // the archive's events start every this many seconds
};

class CPlaybackSim {
 public:
  explicit CPlaybackSim(CRecorderSim& sim);
  ~CPlaybackSim();
  void Attach();
  void Stop();

  PlayConfig& config() { return m_cfg; }
  bool Playing() const { return m_run.load(); }
  // The archive frame the next tick sends; its time.
  int64_t Position() const { return m_pos.load(); }
  uint32_t TimeOf(int64_t frame) const;
  int SpeedCode() const { return m_code.load(); }
  bool Paused() const { return m_paused.load(); }
  uint32_t Mask() const { return m_mask.load(); }
  // Frames sent and the most the allowances granted in total.
  uint64_t FramesSent() const { return m_sent.load(); }
  uint64_t FramesGranted() const { return m_granted.load(); }
  bool CreditExceeded() const { return m_exceeded.load(); }
  // Event jumps that did not name the played event and kind (ignored).
  uint64_t JumpsIgnored() const { return m_jumpsIgnored.load(); }
  // The I420 picture of a channel at archive frame k, and the encoded bytes
  // sent for it.
  std::vector<uint8_t> Picture(int channel, int64_t frame) const;
  std::vector<uint8_t> FrameData(int channel, int64_t frame);
  // Whether that picture is a key frame.
  bool FrameIsKey(int channel, int64_t frame);
  int Width() const;
  int Height() const;

 private:
  void OnRequest(const Message& m);
  void OnCommand(const Message& m);
  void Loop();
  void Prepare();
  bool SendFrame(int channel, int64_t frame);
  void SendAudio(int64_t frame);

  CRecorderSim& m_sim;
  PlayConfig m_cfg;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::thread m_thread;
  std::atomic<bool> m_run{false};
  std::atomic<bool> m_quit{false};
  std::atomic<int64_t> m_pos{0};
  std::atomic<int> m_code{11};
  std::atomic<bool> m_paused{false};
  std::atomic<int> m_stepPending{0};  // +1 / -1: one tick to send while paused
  std::atomic<uint32_t> m_mask{0};
  std::atomic<int64_t> m_credits{0};
  std::atomic<uint64_t> m_sent{0};
  std::atomic<uint64_t> m_granted{0};
  std::atomic<bool> m_exceeded{false};
  std::atomic<bool> m_doneSent{false};
  bool m_eventPlay = false;            // the playback came from EVENT_PLAY_REQ
  uint8_t m_eventTypes = 0;            // its type mask
  std::array<uint8_t, 8> m_eventIds{}; // its two event ids
  std::atomic<uint64_t> m_jumpsIgnored{0};
  int m_tickChannel = 0;  // the next channel of the current tick (loop thread)
  std::chrono::steady_clock::time_point m_tickDue{};  // when the next backward tick may go (under m_lock)
  int64_t m_lastSent = 0; // the archive frame last sent (under m_lock)
  std::mutex m_framesLock;
  std::vector<std::vector<uint8_t>> m_frames[16];  // per channel, `loop` pictures
  std::vector<bool> m_keys[16];                     // whether each is a key frame
  int m_w = 0, m_h = 0;
  bool m_mpeg4 = false;
  bool m_camera = false;
  int m_loop = 0, m_keyInterval = 0;  // as the pictures were made
};

}  // namespace vidarc::sim
