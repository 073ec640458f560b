// libFuzzer target: frames as a recorder or a local recording might carry
// them, through one channel's decoding thread: its admission (channel, size
// and length checks, the drop, new-stream and key-frame rules), the stream
// header it writes in front of a stream's first key frame, and the real
// decoder bindings (the H.264 decoder library built beside this program,
// xvidcore for MPEG-4), into picture buffers that an in-process display
// takes through the one-slot hand-over and reads whole.
//
// Input: one option byte, then frames until the bytes run out.
//   option bit 0: MPEG-4 (else H.264)
//          bit 1: the display draws from planes (else 24-bit pictures)
//          bit 2: local playback (else live)
//          bit 3: the channel is dropped by the host
//          bit 4: deinterlacing is off for the channel
//          bits 5-7: unused
//   frame: control byte (bit 0: the frame starts a new stream serial;
//          bit 1: stretch: the data is zero-filled up to its length when
//          the input holds less), a 3-byte big-endian data length (clipped
//          at kFrameBufferBytes + 4096, so that lengths at and past the
//          frame buffer are tried), the 64-byte descriptor (zero-filled when
//          the input ends inside it), then the data.
// The thread's channel is the first frame's descriptor channel (low four
// bits), so that most frames are admitted and some are not.
//
// Starting a thread for every input would cost more than most inputs take,
// so one H.264 thread per draw mode and source is kept for the whole run
// and restarted after each input (CVideoThread::Restart: decoder reopened,
// stream state forgotten), so that every input starts from a clean thread;
// a lane that lives for one input runs its worker on a thread kept parked
// for the run (CParkedThreads). Every lane's display, with the picture
// buffers it holds, is kept for the run too. The threads work on channel 0:
// each frame's channel is XORed with the first frame's, which admits and
// refuses the same frames as a thread of that channel would.
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "media/decode/videohost.h"
#include "media/decode/videothread.h"
#include "media/decode/workerthreads.h"
#include "media/picture.h"
#include "media/picturemailbox.h"
#include "platform/library.h"
#include "util/frameinfo.h"
#include "threadstacks.h"
#include "touch.h"

using namespace vidarc;

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "decode_fuzz: %s\n", what);
  __builtin_trap();
}

HMODULE g_h264 = nullptr;
HMODULE g_mpeg4 = nullptr;

class Host : public IVideoHost {
 public:
  // Set while the thread is idle (before an input's frames are queued).
  void SetOptions(uint8_t options) { m_options = options; }
  bool IsDropped(int) override { return m_options & 0x08; }
  bool PlaybackTime(uint32_t* time) override {
    *time = 0x20061123;
    return true;
  }
  uint8_t DeinterlaceSetting(int) override { return (m_options & 0x10) ? 1 : 0; }
  HMODULE Mpeg4Library() override { return g_mpeg4; }
  HMODULE H264Library() override { return g_h264; }
  void PostPlainMessage(WPARAM which) override {
    if (!VideoPlainBoxText(which)) Fail("a message box of no text");
  }

 private:
  std::atomic<uint8_t> m_options{0};
};

// The display's side: each picture is posted to the hand-over and taken
// back out as the display window takes it, then read whole.
class Display : public IVideoDisplay {
 public:
  explicit Display(bool planes) : m_planes(planes) {}
  bool WantsPlanes() const override { return m_planes; }
  bool PictureWaiting(int, IPictureWaiter*) override { return false; }
  void ForgetWaiter(int, IPictureWaiter*) override {}
  void Publish(VideoPicture& p) override {
    if (!p.IsValid()) Fail("an invalid picture was handed over");
    if (p.channel < 0 || p.channel > 15) Fail("a picture of no channel");
    const int channel = p.channel;
    if (m_mailbox.Post(p) == 0) Fail("a picture was not posted");
    if (p.channel != channel) Fail("the hand-over changed the producer's picture description");
    if (!m_mailbox.Take(channel, m_shown)) Fail("a posted picture could not be taken");
    if (!m_shown.IsValid()) Fail("the shown picture is invalid");
    m_sum ^= Touch(m_shown.buffer.get(), PictureBytes(m_shown.order, m_shown.width, m_shown.height));
  }

 private:
  bool m_planes;
  CPictureMailbox m_mailbox;
  VideoPicture m_shown;
  std::atomic<uint8_t> m_sum{0};
};

constexpr size_t kLengthCap = kFrameBufferBytes + 4096;
constexpr size_t kDescriptorBytes = 64;

// The workers' threads, kept for the run: a lane made for one input takes a
// parked one instead of starting its own.
CParkedThreads& WorkerThreads() {
  static CParkedThreads threads;
  return threads;
}

// The display of each lane (option bits 0-2), kept for the run even where
// its lane is not: a fresh display would take fresh picture buffers, whose
// pages the kernel has to fault in again with every input, and at D1 that
// cost more than the decoding. What it keeps between inputs is the
// pictures' buffers and a count of posts; every picture is taken as soon as
// it is posted, so no input sees another's picture.
Display& DisplayFor(uint8_t lane) {
  static std::unique_ptr<Display> displays[8];
  std::unique_ptr<Display>& d = displays[lane & 7];
  if (!d) d = std::make_unique<Display>(lane & 0x02);
  return *d;
}

// A decoding thread with its host, drawing into its lane's display.
struct Lane {
  explicit Lane(uint8_t options)
      : display(DisplayFor(options)),
        thread(&host, &display, 0, (options & 0x04) ? kDisplayLocalPlay : kDisplayLive,
               (options & 0x01) ? kDecoderMpeg4 : kDecoderH264, CVideoThread::DecoderFactory{}, WorkerThreads()) {}
  Host host;
  Display& display;
  CVideoThread thread;
};

// By option bits 0-2: decoder, draw mode, source. xvidcore keeps some of
// its memory where the leak checker cannot see it, so an MPEG-4 lane's
// thread lives for one input only (its worker ends with the input); the
// H.264 lanes are kept.
Lane& LaneFor(uint8_t options, std::unique_ptr<Lane>& once) {
  if (options & 0x01) return *(once = std::make_unique<Lane>(options & 7));
  static std::unique_ptr<Lane> lanes[8];
  std::unique_ptr<Lane>& lane = lanes[options & 7];
  if (!lane) lane = std::make_unique<Lane>(options & 7);
  return *lane;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  UseSmallThreadStacks();
  WorkerThreads();  // made before the kept lanes, so that it goes after them
  for (uint8_t lane = 0; lane < 8; ++lane) DisplayFor(lane);  // likewise the displays
  g_h264 = LoadLibrary("H264_D1.dll");
  g_mpeg4 = LoadLibrary("mp4core.dll");
  // Without the decoders the target would only reach the admission.
  if (!g_h264) Fail("the H.264 decoder library is not beside the program");
  if (!g_mpeg4) Fail("xvidcore is not installed");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + 4 + kDescriptorBytes) return 0;
  const uint8_t options = data[0];
  // The first frame's descriptor channel (byte 36 of the descriptor behind
  // the option byte and the frame's four leading bytes).
  const int channel = data[1 + 4 + 36] & 15;
  std::unique_ptr<Lane> once;
  Lane& lane = LaneFor(options, once);
  lane.host.SetOptions(options);
  CVideoThread& thread = lane.thread;
  const uint32_t decodedBefore = thread.Stats().decoded.load();
  {
    // One frame buffer for the run: only what a frame brings is written.
    static std::vector<uint8_t> frame(kLengthCap);
    uint32_t serial = 1;
    uint32_t time = 0x4E000000;
    size_t at = 1;
    while (size - at >= 4) {
      const uint8_t control = data[at];
      size_t length = (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8) | data[at + 3];
      length = std::min(length, kLengthCap);
      at += 4;
      uint8_t descriptor[kDescriptorBytes] = {};
      const size_t d = std::min(kDescriptorBytes, size - at);
      std::memcpy(descriptor, data + at, d);
      at += d;
      const size_t present = std::min(length, size - at);
      const size_t n = (control & 0x02) ? length : present;
      if (present) std::memcpy(frame.data(), data + at, present);
      if (n > present) std::memset(frame.data() + present, 0, n - present);
      at += present;

      // What a producer does: the descriptor parsed, the data length set to
      // the bytes that follow and the frame length clipped to it.
      FrameInfo info{};
      ParseFrameDescriptor(descriptor, &info);
      info.channel ^= channel;  // the lane's thread is channel 0's
      info.dataLength = uint32_t(n);
      ClipFrameLength(&info);
      if (control & 0x01) ++serial;
      info.streamSerial = serial;
      thread.Append(thread.MakeItem(info, time, frame.data(), n));
      time += 1;
      if (size - at < 4) break;
    }
    // Every queued frame is decoded before the thread starts over.
    if (!thread.Restart()) Fail("the decoding thread did not start over");
    if (thread.Stats().decoded.load() != decodedBefore && (options & 0x08))
      Fail("a dropped channel's frame was decoded");
  }
  QCoreApplication::sendPostedEvents();
  return 0;
}
