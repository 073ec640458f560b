#pragma once
// The decoding thread of one channel: takes the encoded pictures that a
// producer queues, decodes them (MPEG-4 for the Kestra recorders, H.264 for
// the others and for local playback) into buffers of its own, or has the
// decoder lend its own picture, and hands each whole picture to the display
// (IVideoDisplay::Publish), which gives a buffer (and a loan it has let go
// of, released here) back for the next one.
//
// A turn has three steps: admission (the checks on untrusted items, the
// drop of a stream its producer has left, the drop of dropped channels,
// new-stream detection, the key-frame gate and the queue-pressure drop), the stream start (the header a decoder needs in
// front of a stream's first key frame) and one decode.
//
// Threads: the producer calls Append and MakeItem; the owner makes, restarts
// and stops the thread (DestroyWindow) before the host or the display goes.
// The worker alone runs the turns, holds the decoder and reads the host and
// the display; the display's thread tells it that a picture it waited on
// was taken (PictureTaken), which only asks for a turn, and is told
// nothing more once the worker has ended. It runs on one of two kinds of threads:
//  - a loop on a thread of its own (OwnThreads(), CParkedThreads) that
//    waits for an item, takes it and decodes it: local playback;
//  - turns on a pool shared by many channels (CTurnThreads): each Append
//    makes the channel ready, and one pool thread at a time runs it, which
//    decodes the items queued when its turn began, back to back, up to the
//    first picture handed over (the rest in a later turn), then goes on
//    with the next ready channel: a connection's live video and remote
//    playback. A channel that fell behind (its pictures queued up while
//    the pool was busy) so catches up one picture a turn, and holds its
//    next picture back while the display has not yet taken the last one
//    for its shown pane (the display's take asks for the turn), a few
//    items at most and never while its owner drains it: every picture is
//    shown, though the display repaints a pane once per screen refresh. The channel's decoder, its picture buffer and its stream
//    and gate state are its own and never used by two threads at once.
// Admission, the stream start, the gate, the queue pressure, Restart and
// the bounded stop (and drain) are the same on both.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/decode/picturedecoder.h"
#include "media/decode/threadholder.h"
#include "media/decode/videohost.h"
#include "media/decode/videoqueue.h"

namespace vidarc {

// wParam of WM_PLAIN_MESSAGE_BOX asked for by the decoding threads.
constexpr WPARAM kPlainBoxH264InitError = 0x801;
// The text of such a box (null when the number is not the decoding threads').
const char* VideoPlainBoxText(WPARAM which);

// The decoder a channel's thread uses for pictures from a source: 0 when
// none is to be made (a recorder's pictures without a connection). The
// codec is chosen once per thread: the items carry no mark of it.
int DecoderKindFor(DisplayMode mode, bool connected, int modelFamily);

class CVideoThread : public ThreadHolder<VideoQueueItem>, private IPictureWaiter {
 public:
  // The queue is under pressure when this many items wait (the current one
  // included): non-key pictures are then dropped until a key frame.
  static constexpr size_t kPressureItems = 99;
  // In turns, the next picture of a channel is held back while the last
  // one waits for the repaint of its pane, as long as fewer than this many
  // items wait: a display that is not painting (a hidden window) holds
  // the channel back by a few pictures only.
  static constexpr size_t kHoldBackItems = 3;
  static constexpr const char* kH264InitError = "H.264 Decoder Init Error !";

  // Makes the decoder for a loop; rgb tells the H.264 decoder the output.
  using DecoderFactory = std::function<std::unique_ptr<IPictureDecoder>(DecoderKind kind, bool rgb)>;

  // Starts the worker at once: pictures of `channel` from a source in `mode`
  // are decoded with `kind` and go to `display`. `factory` replaces the
  // real decoders (tests); the worker runs on `threads` (in turns when they
  // are a CTurnThreads pool). In local playback
  // an item that asks for another decoder (VideoQueueItem::codec) switches
  // the thread to it at that item's key frame.
  CVideoThread(IVideoHost* host, IVideoDisplay* display, int channel, DisplayMode mode, DecoderKind kind,
               DecoderFactory factory = {}, IWorkerThreads& threads = OwnThreads());
  ~CVideoThread() override;

  // Producer side: appends the item as ThreadHolder does. Its stream serial
  // becomes the newest: the items queued before it with another serial
  // belong to a stream that its producer has left (a seek, a new request, a
  // new segment), and the worker drops them untouched, whatever the source.
  bool Append(std::unique_ptr<VideoQueueItem> item);

  // Stops the worker (live stop: after its queue has drained) and frees what
  // is still queued; bounded in time.
  bool DestroyWindow(bool drainFirst = false) { return StopWorker(drainFirst); }

  // An item for this thread's queue, as VideoQueueItem::Make makes it, but
  // in an item that the thread has finished with when one is spare: a
  // stream of large pictures then neither allocates nor gives back half a
  // megabyte per frame. Any thread.
  std::unique_ptr<VideoQueueItem> MakeItem(const FrameInfo& info, uint32_t time, const uint8_t* bytes, size_t n);
  static constexpr size_t kSpareItems = 2;

  // Owner side: once the items queued before it are done, the worker closes
  // its decoder and starts over as a new thread would (the decoder it was
  // made with, opened afresh; the stream and key-frame state forgotten).
  // Returns when it has, bounded by `limitMs`; false when the worker has
  // ended or the limit passed. Counters and spare items are kept.
  bool Restart(int limitMs = kEndLimitMs);

  int Channel() const { return m_nChannel; }
  bool SkipToKey() const { return m_bSkipToKey.load(); }
  int QueueCount() const { return m_nQueueCount.load(); }

  // What became of the items, for tests and diagnostics.
  struct Counters {
    std::atomic<uint32_t> decoded{0};
    std::atomic<uint32_t> refused{0};      // the decoder refused the picture
    std::atomic<uint32_t> skipped{0};      // dropped by the key-frame gate or type
    std::atomic<uint32_t> stale{0};        // of a stream its producer had left
    std::atomic<uint32_t> liveDropped{0};
    std::atomic<uint32_t> badChannel{0};
    std::atomic<uint32_t> badSize{0};      // width or height outside 16..720 x 16..576
    std::atomic<uint32_t> badLength{0};    // length beyond the bytes present or the buffer
  };
  const Counters& Stats() const { return m_stats; }

  // The decoder init error box is asked for once per run; tests start over.
  static void ResetInitErrorNotice();

 protected:
  void Run() override;
  void Turn() override;

 private:
  enum class Verdict { kSkip, kDecode, kStartStream };
  // Admission of one item; *length receives the bytes to decode.
  Verdict Admit(const VideoQueueItem& item, size_t waiting, size_t* length);
  // Puts the stream header in front of the item's bytes; returns its length.
  size_t StartStream(IPictureDecoder* decoder, VideoQueueItem& item, size_t length);
  // Decodes the `n` bytes in front of which `header` header bytes stand,
  // and hands the picture over; false when it was refused.
  bool DecodeOne(IPictureDecoder& decoder, VideoQueueItem& item, size_t header, size_t n, bool streamStart);
  std::unique_ptr<IPictureDecoder> MakeDecoder(bool rgb);
  // The state a worker starts with; the decoder made and opened.
  std::unique_ptr<IPictureDecoder> StartOver();
  // The worker's start (false: nothing to decode for), one item (true when
  // it handed a picture over), and its end.
  bool Begin();
  bool Work(std::unique_ptr<VideoQueueItem> item, size_t waiting);
  void Finish();
  // In turns: whether the next item waits for the display to take the
  // channel's last picture (it then asks for another turn).
  bool HoldBack();
  void PictureTaken() override { TurnAgain(); }
  // Keeps a finished item for MakeItem (up to kSpareItems), else frees it.
  void Recycle(std::unique_ptr<VideoQueueItem> item);

  IVideoHost* m_pHost;
  IVideoDisplay* m_pDisplay;
  const int m_nChannel;
  const DisplayMode m_mode;
  // The decoder in use: the one the thread was made with, then in local
  // playback the one the items ask for (worker only once started).
  DecoderKind m_kind;
  const DecoderKind m_firstKind;
  DecoderFactory m_factory;
  std::atomic<uint64_t> m_restarts{0};  // restarts the worker has made
  std::atomic<uint32_t> m_newestSerial{0};  // of the item appended last
  std::atomic<bool> m_bSkipToKey{true};
  std::atomic<int> m_nQueueCount{0};
  Counters m_stats;
  std::mutex m_spareLock;
  std::vector<std::unique_ptr<VideoQueueItem>> m_spare;

  // State of the running loop (worker only).
  std::unique_ptr<IPictureDecoder> m_decoder;
  bool m_bBegun = false;   // in turns: the first turn has started the worker
  VideoPicture m_picture;  // the buffer the next picture is written into
  uint32_t m_lastSerial = 0;
  int m_lastW = 352, m_lastH = 240;
  bool m_bReady = false;
  uint32_t m_frameTime = 0;
};

}  // namespace vidarc
