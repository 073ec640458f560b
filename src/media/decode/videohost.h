#pragma once
// What a decoding thread needs of the world around it, as two interfaces so
// that the decoding core is tested without windows:
//  - IVideoDisplay: the display window's frame buffers, locks, drawing and
//    on-screen display (implemented over CScreenWnd);
//  - IVideoHost: the owner (the main window), its connection, its local
//    player and its settings.
// Both are called from the decoding thread.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/library.h"
#include "platform/msgids.h"

namespace vidarc {

// Display modes of the display window.
constexpr int kModeLive = 1;
constexpr int kModeRemotePlay = 2;
constexpr int kModeLocalPlay = 3;

class IVideoDisplay {
 public:
  virtual ~IVideoDisplay() = default;

  virtual int DisplayMode() = 0;
  virtual int OsdFontPointSize() = 0;
  virtual void ClearZoom() = 0;
  virtual void SetDecoderKind(int kind) = 0;
  virtual void SetOsdTime(int channel, uint32_t time) = 0;

  // Frame buffers (kFrameBufferBytes bytes each) and their pictures.
  virtual std::mutex& ChannelLock(int channel) = 0;
  virtual void SetPictureSize(int channel, int width, int height) = 0;
  virtual bool EnsureChannelSurface(int channel, int width, int height) = 0;
  virtual bool IsYuvMode() = 0;
  virtual uint8_t* GetFrameBuffer(int channel) = 0;
  virtual void ClearFrameBuffer(int channel) = 0;
  virtual void MarkFrameShown(int channel) = 0;
  virtual void DrawChannel(int channel) = 0;

  // Picture clean-up in the frame buffer.
  virtual void ConvertToRgb(int channel, int width, int height) = 0;
  virtual void FlipRgb(int channel, int width, int height) = 0;
  virtual void DoubleLines(int channel, int width, int height, bool rgb) = 0;
  virtual void DeinterlaceLuma(int width, int height, uint8_t* luma) = 0;

  // On-screen display.
  virtual int GetPaneWidth(int channel) = 0;
  virtual int GetCaptionStyle() = 0;
  // Prefixes and shortens a camera name for the pane; returns the result.
  virtual std::string DrawChannelName(int channel, const std::string& name) = 0;
  virtual int GetFps(int channel) = 0;
  virtual void CountFrame(int channel) = 0;
  virtual void StoreCaption(int channel, const std::string& line1, uint32_t colour1, const std::string& line2,
                            uint32_t colour2) = 0;
  virtual void SetModeLineWidth(int channel, int pixels) = 0;
  // state: -1 no mark, 0 the selected audio channel, 1 audio available.
  virtual void SetAudioMark(int channel, int state, int x) = 0;
};

// What the audio mark depends on in one display mode.
struct AudioFacts {
  uint32_t audioMask = 0;  // channels with audio in the last audio block
  int playMode = 0;        // 3: playing forward
  int speed = 0;           // 1: normal speed
};

class IVideoHost {
 public:
  virtual ~IVideoHost() = default;

  virtual IVideoDisplay* Display() = 0;
  virtual bool HasConnection() = 0;
  virtual int ModelFamily() = 0;  // 1: the MPEG-4 recorders
  // Live video is on and the channel's frames are to be dropped (the live
  // drop mask, or a covert camera the account may not see).
  virtual bool IsLiveDropped(int channel) = 0;
  // The time of the playback clock of a display mode; false when that clock
  // window does not exist.
  virtual bool PlaybackClockTime(int mode, uint32_t* time) = 0;
  virtual void SetMainClockTime(uint32_t time) = 0;
  // The operator's own camera name for the channel; empty when none.
  virtual std::string OwnCameraName(int channel) = 0;
  // The recorder's camera name for the channel (live).
  virtual std::string RecorderCameraName(int channel) = 0;
  // False when the source of the mode (the connection, the local player) is
  // missing.
  virtual bool GetAudioFacts(int mode, AudioFacts* facts) = 0;
  // 2 the selected audio channel, 1 audio available, other values: no change.
  virtual int AudioChannelState(int mode, int channel) = 0;
  // 0: deinterlace the channel's interlaced pictures.
  virtual uint8_t DeinterlaceSetting(int channel) = 0;
  virtual HMODULE Mpeg4Library() = 0;
  virtual HMODULE H264Library() = 0;
  // Asks the user-interface thread to show a plain message box: posts
  // WM_PLAIN_MESSAGE_BOX with `which` to the main window, whose handler takes
  // the text from VideoPlainBoxText (videothread.h).
  virtual void PostPlainMessage(WPARAM which) = 0;
};

}  // namespace vidarc
