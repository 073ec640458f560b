#pragma once
// The decoding thread of one channel: takes the encoded pictures that
// producers queue, decodes them (MPEG-4 for the Kestra recorders, H.264 for
// the others and for local playback) into the channel's frame buffer of the
// display, writes the pane's captions and audio mark and has the pane drawn.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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

class CVideoThread : public ThreadHolder<VideoQueueItem> {
 public:
  // The queue is under pressure when this many items wait (the current one
  // included): non-key pictures are then dropped until a key frame.
  static constexpr size_t kPressureItems = 99;
  static constexpr size_t kDecodeBufferSize = kFrameBufferBytes;
  static constexpr const char* kH264InitError = "H.264 Decoder Init Error !";

  // Makes the decoder for a loop; rgb tells the H.264 decoder the output.
  using DecoderFactory = std::function<std::unique_ptr<IPictureDecoder>(int kind, bool rgb)>;

  // Starts the worker at once. `factory` replaces the real decoders (tests).
  CVideoThread(IVideoHost* owner, int channel, DecoderFactory factory = {});
  ~CVideoThread() override;

  // Stops the worker (live stop: after its queue has drained) and frees what
  // is still queued; bounded in time.
  bool DestroyWindow(bool drainFirst = false) { return StopWorker(drainFirst); }

  // An item for this thread's queue, as VideoQueueItem::Make makes it, but
  // in an item that the thread has finished with when one is spare: a
  // stream of large pictures then neither allocates nor gives back half a
  // megabyte per frame. Any thread.
  std::unique_ptr<VideoQueueItem> MakeItem(const FrameInfo& info, const uint8_t* header16, const uint8_t* bytes,
                                           size_t n);
  static constexpr size_t kSpareItems = 2;

  int Channel() const { return m_nChannel; }
  // Held while a decoder writes the channel's frame buffer and the picture
  // is converted; a still-picture copy takes it too.
  std::mutex& DecodeLock() { return m_csDecode; }
  // Taken by the connection while it changes this channel's bit of its live
  // drop mask; the loop reads the mask without it.
  std::mutex& FlagsLock() { return m_csFlags; }
  bool SkipToKey() const { return m_bSkipToKey.load(); }
  int QueueCount() const { return m_nQueueCount.load(); }

  // What became of the items, for tests and diagnostics.
  struct Counters {
    std::atomic<uint32_t> decoded{0};
    std::atomic<uint32_t> refused{0};      // the decoder refused the picture
    std::atomic<uint32_t> skipped{0};      // dropped by the key-frame gate or type
    std::atomic<uint32_t> liveDropped{0};
    std::atomic<uint32_t> badChannel{0};
    std::atomic<uint32_t> badSize{0};      // width or height outside 16..720 x 16..576
    std::atomic<uint32_t> badLength{0};    // length beyond the bytes present or the buffer
  };
  const Counters& Stats() const { return m_stats; }

  // The decoder init error box is asked for once per run; tests start over.
  static void ResetInitErrorNotice();

  // The two caption lines of the last picture (tests).
  std::string LastCaption(int line) const;

 protected:
  void Run() override;

 private:
  void DecodeLoop(int kind);
  bool DecodePicture(IPictureDecoder& decoder, IVideoDisplay& d, int c, int w, int h, size_t n);
  void Captions(IVideoDisplay& d, int mode, int c, int w, int h, const char* itemName);
  void UpdateAudioMark(IVideoDisplay& d, int mode, int c, const std::string& line2);
  std::unique_ptr<IPictureDecoder> MakeDecoder(int kind, bool rgb);
  // Keeps a finished item for MakeItem (up to kSpareItems), else frees it.
  void Recycle(std::unique_ptr<VideoQueueItem> item);

  IVideoHost* m_pOwner;
  const int m_nChannel;
  DecoderFactory m_factory;
  std::mutex m_csFlags;
  std::mutex m_csDecode;
  std::atomic<bool> m_bSkipToKey{true};
  std::atomic<int> m_nQueueCount{0};
  Counters m_stats;
  std::mutex m_spareLock;
  std::vector<std::unique_ptr<VideoQueueItem>> m_spare;

  // State of the running loop.
  std::vector<uint8_t> m_decodeBuffer;
  int m_charWidth = 0;
  int m_lastPaneWidth = 0;
  std::string m_lastName;      // the source text the prepared name was made from
  std::string m_preparedName;  // as the display shortened it for the pane
  mutable std::mutex m_captionLock;
  std::string m_caption[2];
};

}  // namespace vidarc
