#pragma once
// The decoding threads of a connection, one per channel, and their host:
// the table of threads, the decoder settings they take (the libraries and
// deinterlacing per channel) and the threads their workers run on. Live
// video and remote playback both make their threads here and hand their
// whole frames over.
//
// Threads:
//  - the user-interface thread, and the receive thread when live video or
//    playback starts, make, restart and stop the threads; settings are set
//    before connecting or on the user-interface thread, and are atomics;
//  - the receive thread queues frames and asks which channels have one;
//  - decoding threads call the IVideoHost methods.
// The table is guarded by m_csVideo, held for one look-up and hand-over
// only, never across a wait; the receive thread queues to a thread under
// it, so that a stop cannot delete the thread between the look-up and the
// hand-over.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/decode/videohost.h"
#include "media/decode/workerthreads.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

class CVideoThread;

// What the decoding threads take from the owner's settings.
struct DecoderSettings {
  HMODULE mpeg4 = nullptr;
  HMODULE h264 = nullptr;
  uint8_t deinterlace[16] = {};  // per channel, 0: deinterlace interlaced pictures
};

// The message header as a live backup's frame record keeps it: host-order
// words, the frame's channel in bits 6-9 of the fragment word.
void HeaderWithChannel(const NetHeader& h, int channel, uint8_t out[16]);

class CLiveDecoders : public IVideoHost {
 public:
  CLiveDecoders(const IRecorderSession& session, INetOwner* owner);
  ~CLiveDecoders() override;
  CLiveDecoders(const CLiveDecoders&) = delete;
  CLiveDecoders& operator=(const CLiveDecoders&) = delete;

  // Makes the missing decoding threads of channels 0 .. channels - 1 for a
  // display mode (remote playback makes them in its own mode).
  void MakeVideoThreads(int channels, DisplayMode mode);
  // Stops and deletes every decoding thread (outside the table's lock).
  void StopVideoThreads();
  // Every decoding thread starts again (at the next key frame) with fresh
  // live decoders of the form the display wants.
  void RestartDecoders();
  // A whole frame to its channel's decoding thread, if the channel has one;
  // false when it has none (receive thread).
  bool QueueFrame(const FrameInfo& info, const NetHeader& h, const uint8_t* frame, size_t n);
  // The channels of a live channel report's lost half (bits 16-31) that
  // have a decoding thread.
  uint16_t LostWithThreads(uint32_t mask);
  // Whether the channel has a decoding thread now (tests, diagnostics).
  bool HasVideoThread(int channel);
  void SetDecoderSettings(const DecoderSettings& s);
  // The threads the decoding threads' workers run on (by default a few
  // threads of the connection's own that decode the channels in turns).
  // Set before connecting; `threads` outlives the connection.
  void SetWorkerThreads(IWorkerThreads& threads) { m_pWorkerThreads = &threads; }

  // ---- IVideoHost (decoding threads) ----
  bool IsDropped(int channel) override;
  bool PlaybackTime(uint32_t* time) override;
  uint8_t DeinterlaceSetting(int channel) override;
  HMODULE Mpeg4Library() override { return m_mpeg4.load(); }
  HMODULE H264Library() override { return m_h264.load(); }
  void PostPlainMessage(WPARAM which) override;

 private:
  const IRecorderSession& m_session;
  INetOwner* m_owner;

  std::atomic<HMODULE> m_mpeg4{nullptr};
  std::atomic<HMODULE> m_h264{nullptr};
  std::atomic<uint8_t> m_deinterlace[16];
  CTurnThreads m_decodeThreads;  // outlives the decoding threads below
  IWorkerThreads* m_pWorkerThreads = &m_decodeThreads;

  std::mutex m_csVideo;
  std::unique_ptr<CVideoThread> m_pVideoThread[16];
};

}  // namespace vidarc
