#pragma once
// The display's on-screen display: the caption font and style, the frame
// rates counted per channel, the time of each channel's newest picture, the
// audio, speed and watermark marks last shown, the mark bitmaps and the
// camera names shortened for their panes. The display (CScreenCore) owns
// one; it reads the pictures and the panes they are shown in.
//
// Threads: decoding threads only count frames and set the picture time
// (CountFrame, atomics, from CPaneFeed::Publish). The font and the mark
// bitmaps are under m_csOsd; everything else belongs to the user-interface
// thread, where the owner and the session are asked.
#include <QFont>
#include <QImage>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "media/display/layout.h"
#include "media/display/osd.h"
#include "media/display/screensurface.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

class CPaneLayout;
class CScreenPictures;
using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr int kCaptionSize = 260;

class CScreenOsd {
 public:
  // What the captions and marks are made from; all of them outlive it.
  struct Parts {
    const IScreenSession& session;
    const IScreenPtz& ptz;                  // the PTZ mark
    const IScreenLocalPlayer& player;       // the speed and audio marks in local playback
    const IScreenResources& resources;      // camera names, sound device, marks, texts
    IPaneRepaint& repaint;                  // the window painted again
    CScreenPictures& pictures;              // each channel's newest picture
    const CPaneLayout& layout;              // the pane of a channel
    const std::atomic<int>& displayMode;    // kDisplayIdle ... kDisplayLocalPlay
  };
  explicit CScreenOsd(const Parts& parts);
  CScreenOsd(const CScreenOsd&) = delete;
  CScreenOsd& operator=(const CScreenOsd&) = delete;

  void SetOsdFont(int points, int weight, const char* face);
  void GetOsdFont(int* points, int* weight, char* face) const;  // face: 32 bytes
  void GetCaptionStyle(int* style) const { *style = m_nCaptionStyle; }
  void SetCaptionStyle(int style);
  int GetFps(int channel) const;
  // Decoding threads: a picture of the channel, of this time, was handed over.
  void CountFrame(int channel, uint32_t time) {
    m_nOsdTime[channel] = time;
    ++m_nFrameCount[channel];
  }
  // Shortens a camera name (a 260-byte buffer) for a pane of paneWidth.
  void DrawChannelName(int channel, int paneWidth, char* name);
  // The frame-rate period (timer 21026, every 2 s).
  void OnFrameRateTimer();
  // A channel's two caption lines and colours as its pane shows them now.
  void GetCaption(int channel, std::string* line1, std::string* line2, COLORREF* c1, COLORREF* c2);
  // The state a pane's on-screen display is drawn from, at r.
  PaneOsdInput OsdInput(int channel, const QRect& r);
  QFont OsdFont() const;  // a copy, taken under m_csOsd
  // A mark bitmap pair (mask id, image id = mask id + 1) from the owner's
  // resources, combined into one picture with alpha; null when missing.
  QImage MarkImage(int maskId) const;

  int m_nOsdFontHeight = -17;
  std::atomic<int> m_nCaptionStyle{0};
  std::atomic<int> m_nFps[kMaxChannels];
  std::atomic<int> m_nFrameCount[kMaxChannels];
  std::atomic<uint32_t> m_nOsdTime[kMaxChannels];
  int m_nAudioState[kMaxChannels];  // the audio mark last planned (PlanAudioMark)
  int m_nSpeed = 0;                 // the speed mark last shown
  std::atomic<int> m_nWatermarkState[kMaxChannels];

 private:
  // The name a pane's caption starts with, shortened for its width (kept
  // per channel until the name or the width changes).
  const std::string& PreparedName(int channel, const std::string& source, int paneWidth);
  int AudioChannelState(int mode, int channel) const;
  const IRecorderSession& Session() const { return m_parts.session.Session(); }

  Parts m_parts;
  mutable std::mutex m_csOsd;
  QFont m_fontOsd;
  mutable std::map<int, QImage> m_marks;  // under m_csOsd
  std::string m_faceOsd;

  // User-interface thread only.
  std::string m_nameSource[kMaxChannels];
  std::string m_namePrepared[kMaxChannels];
  int m_nameWidth[kMaxChannels] = {};
};

}  // namespace vidarc
