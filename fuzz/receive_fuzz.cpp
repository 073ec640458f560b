// libFuzzer target: bytes as a recorder might send them, through the
// client's receive path. A fresh connection takes one end of a socket pair
// as its socket; the input is written to the other end, which is then
// closed for sending, and the connection reads message after message with the same
// function its receive thread uses (header, audio bit, dispatch by command,
// the handlers with their collecting buffers and hand-overs to the decoding
// threads, the audio decoder and the live backup writer; remote playback's
// replies too, PLAY_ON_ACK turning it on, paced on a clock of its own) until
// the bytes run
// out. The same stream then goes through a small collecting buffer, once
// from memory and once from a socket.
//
// Input: five control bytes, then the stream.
//   byte 0  bit 0: the owner has a display for decoding threads (made at a
//                  live request; their decoders load no library)
//           bit 1: a sound device (an audio thread at a live request)
//           bit 2: a live backup writer is attached before the stream
//           bits 3-4: the writer's queue count: 2, 500, 1001, or one that
//                     grows with every record and falls back after 1003
//           bit 5: live pictures are paused
//           bit 6: the local player runs
//           bit 7: a live request is made before the stream
//   byte 1  bits 0-3: a channel to select for sound (it counts once it has
//           sound); bit 4: none;
//           bits 5-6: the test collector's capacity (256 << n bytes)
//           bit 7: the remote search window and the firmware dialog are
//                  open (a sink takes every reply of theirs whole and
//                  checks it)
//   byte 2-3 channels the display does not show (big-endian mask)
//   byte 4  bit 0: a download runs (its writer attached and the data asked
//                  for before the stream), so that TRANS_DATA records reach
//                  the writer and TRANS_ON_DONE / TRANS_ON_FAIL end it
//           bit 1: the download's writer has ended (it refuses records)
//           bits 2-3: a configuration exchange waits for its answer before
//                  the stream: 1 the record was asked for (DB_INFO_REQ),
//                  2 the relay block was sent, 3 both asked (the second
//                  is refused while the first waits); a record staged by
//                  the stream is then taken as the main window takes it
//           bit 4: a firmware request waits for its answer (the part of
//                  type 3), so that the recorder's answers are taken
// The connection logs in as kLoginUser, the account that the seeds' rights
// notices name; a notice that does not name it ends the stream, as a
// recorder that dropped the account does.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "media/audio/g726codec.h"
#include "media/decode/videohost.h"
#include "media/decode/workerthreads.h"
#include "media/picture.h"
#include "config/configrecord.h"
#include "net/collector.h"
#include "net/screennet.h"
#include "net/recformat.h"
#include "net/transrecord.h"
#include "ui/statusbox.h"
#include "util/bytes.h"
#include "threadstacks.h"
#include "touch.h"

using namespace vidarc;

namespace {

// The account the connection logs in with (receive_seeds.cpp names it too).
constexpr const char* kLoginUser = "admin";

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "receive_fuzz: %s\n", what);
  __builtin_trap();
}

// Decodes every block it gets, as the audio thread does: any codes decode,
// 128 samples a block.
class AudioSink : public ILiveAudioSink {
 public:
  void AppendRecord(const uint8_t* record48) override {
    uint8_t copy[CG726Codec::kBlockBytes];
    std::memcpy(copy, record48, sizeof(copy));
    int16_t samples[CG726Codec::kBlockSamples];
    if (m_codec.Decode(copy, int(sizeof(copy)), samples, CG726Codec::kBlockSamples) != CG726Codec::kBlockSamples)
      Fail("an audio block did not decode to 128 samples");
    for (int16_t s : samples) m_sum ^= uint8_t(s);
  }
  void Stop(bool) override {}
  void SetPause(bool) override {}
  void ClearOutput() override {}
  void StopBuffer() override {}

 private:
  CG726Codec m_codec;
  uint8_t m_sum = 0;
};

// Checks the records a live backup writer would get: a 16-byte header, the
// kind byte and the host-order length of what follows.
class BackupWriter : public ILiveBackupWriter {
 public:
  explicit BackupWriter(int mode) : m_mode(mode) {}
  size_t QueueCount() const override {
    switch (m_mode) {
      case 0: return 2;
      case 1: return 500;
      case 2: return 1001;
      default: return m_growing;
    }
  }
  void Append(std::unique_ptr<uint8_t[]> rec, size_t size) override {
    if (!rec || size < 21) Fail("backup record too short");
    uint32_t w0, length;
    std::memcpy(&w0, rec.get(), 4);
    std::memcpy(&length, rec.get() + 17, 4);
    if (((w0 & 0xFFFF) >> 7) != TRANS_DATA) Fail("backup record not TRANS_DATA");
    if (length != size - 21) Fail("backup record length does not match");
    const uint8_t kind = rec[16];
    if (kind == 1) {
      if (length < 192 || GetBE32(rec.get() + 21 + 28) != length - 192) Fail("backup frame length does not match");
    } else if (kind == 0) {
      if (length < 64 || GetBE32(rec.get() + 21 + 28) != length - 64 || (length - 64) % 48 != 0)
        Fail("backup audio length does not match");
    } else {
      Fail("backup record of unknown kind");
    }
    m_sum ^= Touch(rec.get(), size);
    if (++m_growing > 1003) m_growing = 2;
  }
  void Stop() override {}

 private:
  int m_mode;
  size_t m_growing = 2;
  uint8_t m_sum = 0;
};

// Checks what a download writer gets: whole TRANS_DATA records, their kind
// by the frame record's magic, nothing after its end, one end only.
class DownloadWriter : public IDownloadWriter {
 public:
  explicit DownloadWriter(bool ended) : m_ended(ended) {}
  ~DownloadWriter() override {
    if (!m_stopped) Fail("a download writer went without its end");
  }
  size_t SeenQueueCount() const override { return 2; }
  bool Append(std::unique_ptr<uint8_t[]> rec, size_t size) override {
    if (m_stopped) Fail("a record after the download's end");
    if (!rec || size <= kTransRecordHeadSize) Fail("download record too short");
    uint32_t w0, length;
    std::memcpy(&w0, rec.get(), 4);
    std::memcpy(&length, rec.get() + 17, 4);
    if (((w0 & 0xFFFF) >> 7) != TRANS_DATA) Fail("download record not TRANS_DATA");
    if (length != size - kTransRecordHeadSize) Fail("download record length does not match");
    const uint8_t* data = rec.get() + kTransRecordHeadSize;
    const bool frame = length >= 20 && GetBE32(data + 16) == kFrameRecordMagic;
    if (rec[16] != (frame ? kTransKindFrame : kTransKindAudio)) Fail("download record of the wrong kind");
    m_sum ^= Touch(rec.get(), size);
    return !m_ended;
  }
  void Stop(TransferEnd why) override {
    if (m_stopped) Fail("a download ended twice");
    if (why != TransferEnd::kDone && why != TransferEnd::kRecorderFailed && why != TransferEnd::kConnectionLost &&
        why != TransferEnd::kStopped)
      Fail("a download ended for no reason");
    m_stopped = true;
  }

 private:
  bool m_ended;
  bool m_stopped = false;
  uint8_t m_sum = 0;
};

// The decoding threads' pictures end here: every byte of each is read, so
// that the address sanitizer checks the whole picture.
class Display : public IVideoDisplay {
 public:
  bool WantsPlanes() const override { return true; }
  bool PictureWaiting(int, IPictureWaiter*) override { return false; }
  void ForgetWaiter(int, IPictureWaiter*) override {}
  void Publish(VideoPicture& p) override {
    if (!p.IsValid()) Fail("an invalid picture was handed over");
    m_sum ^= Touch(p.buffer.get(), PictureBytes(p.order, p.width, p.height));
  }

 private:
  std::atomic<uint8_t> m_sum{0};
};

class Owner : public INetOwner {
 public:
  Owner(uint8_t options, uint16_t hidden)
      : m_options(options),
        m_hidden(hidden),
        m_port([](UINT msg, WPARAM, LPARAM l) -> LRESULT {
          if (msg == WM_STATUS_BOX && StatusKind(l) > kLastStatusKind) Fail("status kind out of range");
          return 0;
        }) {}

  HWND NetOwnerWindow() const override { return m_port.GetSafeHwnd(); }
  void WriteLocalLog(unsigned, unsigned, unsigned, unsigned, const char* text32, const char* text128) override {
    if (text32) Touch(reinterpret_cast<const uint8_t*>(text32), 32);
    if (text128) Touch(reinterpret_cast<const uint8_t*>(text128), 128);
  }
  bool HasLocalPlayer() const override { return m_options & 0x40; }
  HWND PasswordPromptWindow() const override { return kNoWindow; }
  void ClosePasswordPrompt() override {}
  void LeaveFullScreen() override {}
  IVideoDisplay* LiveDisplay() override { return (m_options & 0x01) ? &m_display : nullptr; }
  uint16_t ShownChannelMask() const override { return uint16_t(~m_hidden); }
  void LiveStarting(int channels) override {
    if (channels < 1 || channels > 16) Fail("live started with a channel count out of range");
  }
  void LiveChannels(uint16_t) override {}
  void LiveEnded() override {}
  void ApplySavedLayout() override {}
  void HiddenChannelsChanged(bool) override {}
  void AudioMaskChanged(uint16_t) override {}
  void PlaybackStarting(int channels) override {
    if (channels < 1 || channels > 16) Fail("playback started with a channel count out of range");
  }
  void PlaybackEnded() override {}
  void PlaybackCommandDone() override {}
  bool HasSoundDevice() const override { return m_options & 0x02; }
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool) override { return std::make_unique<AudioSink>(); }
  PtzChannelInput PtzPage() const override { return {}; }
  HWND MakePtzPad(PtzPad, int) override { return kNoWindow; }

 private:
  uint8_t m_options;
  uint16_t m_hidden;
  Display m_display;
  CMsgPort m_port;
};

// The search window's side: every whole reply is read to its last byte and
// its whole records counted as the window cuts them.
class SearchSink : public IReplySink {
 public:
  void PostReply(std::unique_ptr<RecorderReply> r) override {
    if (!r) Fail("null reply");
    if (r->payload.size() > 2400000) Fail("reply over the window's buffer");
    m_touch ^= Touch(r->payload.data(), r->payload.size());
    m_records += r->payload.size() / 24;
  }
  void PostClose() override { ++m_closes; }
  void PostNotice(UINT, WPARAM) override {}

 private:
  uint8_t m_touch = 0;
  size_t m_records = 0;
  int m_closes = 0;
};

class FuzzClock : public IRemotePlayClock {
 public:
  int64_t NowMs() override { return m_ms; }
  void SleepOneMs() override { ++m_ms; }

 private:
  int64_t m_ms = 0;
};

class FuzzNet : public CScreenNet {
 public:
  using CScreenNet::AdoptSocket;
  using CScreenNet::CScreenNet;
  using CScreenNet::ReceiveMessage;
};

// The recorder's side of a socket pair. The stream is written at once when
// the socket takes it whole (any input of up to 64 KiB), else by a thread;
// then the peer closes its sending side. What the client sends stays unread
// in the socket (a handful of small requests), or the thread reads it.
class Peer {
 public:
  Peer(const uint8_t* data, size_t size) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sv) != 0) Fail("socketpair");
    // The client's socket is non-blocking, as the connect thread makes it.
    fcntl(m_sv[0], F_SETFL, fcntl(m_sv[0], F_GETFL) | O_NONBLOCK);
    const int s = m_sv[1];
    size_t done = 0;
    if (size <= 65536) {
      while (done < size) {
        ssize_t n = ::send(s, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        done += size_t(n);
      }
    }
    if (done == size) {
      ::shutdown(s, SHUT_WR);
      return;
    }
    m_thread = std::thread([s, data, size, done]() mutable {
      while (done < size) {
        ssize_t n = ::send(s, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += size_t(n);
      }
      ::shutdown(s, SHUT_WR);
      uint8_t scratch[4096];
      while (::recv(s, scratch, sizeof(scratch), 0) > 0) {
      }
    });
  }
  ~Peer() {
    if (m_sv[0] >= 0) ::close(m_sv[0]);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_sv[1]);
  }
  // The client's end; whoever takes it closes it.
  int Take() {
    int s = m_sv[0];
    m_sv[0] = -1;
    return s;
  }
  int Client() const { return m_sv[0]; }

 private:
  int m_sv[2] = {-1, -1};
  std::thread m_thread;
};

// The decoding threads' workers run on threads kept for the whole run:
// starting and ending up to sixteen threads cost more than most inputs take.
CParkedThreads& WorkerThreads() {
  static CParkedThreads threads;
  return threads;
}

void RunConnection(const uint8_t* ctl, const uint8_t* data, size_t size) {
  const uint8_t options = ctl[0];
  Owner owner(options, GetBE16(ctl + 2));
  {
    FuzzNet net(&owner);
    net.Facts().SetLogin("127.0.0.1", 9010, kLoginUser, "1234", "");
    net.Live().SetStopPauses(0, 0);
    net.Streams().Decoders().SetWorkerThreads(WorkerThreads());
    // Remote playback paces on a clock that moves only while it waits, and
    // its commands take no pauses: any frame times run at once.
    FuzzClock clock;
    net.Player().SetClock(&clock);
    net.Player().SetCommandPauses(0, 0, 0);
    if (options & 0x04) net.Live().SetLiveBackupWriter(std::make_unique<BackupWriter>((options >> 3) & 3));
    if (options & 0x20) net.Live().ToggleLivePause();
    // The selected audio channel: none yet, or one that has no sound yet
    // (chosen again with the first block).
    if (!(ctl[1] & 0x10)) net.Streams().Audio().SelectAudioChannelOf(ctl[1] & 0x0F);
    SearchSink search;
    if (ctl[1] & 0x80) {
      net.Sinks().SetReplySink(ReplyWindow::kRemoteSearch, &search);
      net.Sinks().SetReplySink(ReplyWindow::kFirmware, &search);
    }
    Peer peer(data, size);
    const int s = peer.Take();
    if (!net.AdoptSocket(s)) Fail("socket not adopted");
    if (options & 0x80) net.Live().SendLiveRequest();
    if (ctl[4] & 0x01) {
      const uint8_t body[8] = {};
      if (!net.Transfer().StartTransfer(std::make_unique<DownloadWriter>(ctl[4] & 0x02), body, sizeof(body)))
        Fail("the download was not asked for");
    }
    // The answers count only for a request that waits for them.
    if (ctl[4] & 0x04) net.Config().SendDbInfoRequest();
    if (ctl[4] & 0x08) net.Config().SendSetDbUpdatable(2);
    if ((ctl[4] & 0x0C) && !net.Session().IsDbRequestPending()) Fail("the configuration request does not wait");
    if (ctl[4] & 0x10) {
      std::array<uint8_t, kFwRequestSize> body{};
      body[16] = 3;
      if (!net.Firmware().Send(3, body)) Fail("the firmware request was not sent");
    }
    // Every message takes at least its 16 header bytes, so this ends when
    // the stream does.
    while (net.ReceiveMessage()) {
    }
    // A record whose CRC-32 held is staged: the main window takes it whole.
    ConfigRecord record;
    if (net.Config().TakeConfigRecord(record)) {
      if (record.Length() == 0) Fail("an empty record was staged");
      const std::vector<uint8_t> bytes = record.Store();
      if (bytes.size() != record.Length()) Fail("the staged record stores another length");
      Touch(bytes.data(), bytes.size());
    }
    net.DestroyWindow();  // closes the socket: the peer ends
    net.Sinks().SetReplySink(ReplyWindow::kRemoteSearch, nullptr);
    net.Sinks().SetReplySink(ReplyWindow::kFirmware, nullptr);
  }
  QCoreApplication::sendPostedEvents();
}

void CheckCollector(CCollector& c, CCollector::Result r) {
  if (c.Size() > c.Capacity()) Fail("collector over its capacity");
  if (r == CCollector::kComplete || r == CCollector::kDropped) c.Reset();
}

void RunCollector(const uint8_t* ctl, const uint8_t* data, size_t size) {
  const size_t capacity = size_t(256) << ((ctl[1] >> 5) & 3);
  {
    CCollector c(capacity);
    size_t at = 0;
    while (size - at >= kNetHeaderSize) {
      const NetHeader h = DecodeHeader(data + at);
      at += kNetHeaderSize;
      if (h.PayloadSize() > size - at) break;
      // A copy of just the payload, so that any read past it is caught.
      std::vector<uint8_t> payload(data + at, data + at + h.PayloadSize());
      CheckCollector(c, c.Take(h, payload.data()));
      at += h.PayloadSize();
    }
  }
  {
    CCollector c(capacity);
    Peer peer(data, size);
    uint8_t raw[kNetHeaderSize];
    while (LoopReceive(peer.Client(), raw, sizeof(raw))) {
      const CCollector::Result r = c.Take(peer.Client(), DecodeHeader(raw));
      if (r == CCollector::kReadFailed) break;
      CheckCollector(c, r);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  UseSmallThreadStacks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  RunConnection(data, data + 5, size - 5);
  RunCollector(data, data + 5, size - 5);
  return 0;
}
