#pragma once
// The display window's state without the window: the pane model (layouts,
// pages, pane order, channel masks), the pictures handed over by the
// decoding threads, and the on-screen display state. CScreenWnd
// (screenwnd.h) is this plus the widget, so callers reach every member
// through a CScreenWnd pointer; tests use the core alone.
//
// Threads: the layout, page, pane order, captions and everything read from
// the owner and the session belong to the user-interface thread. Decoding
// threads only call Publish (IVideoDisplay): the picture goes into the
// channel's one-slot hand-over (CPictureMailbox) without a copy, the
// channel's masks and frame count change (atomics), and a shown pane is
// marked changed. The user-interface thread takes the newest picture of a
// pane when it repaints it, at most once per screen refresh, and prepares
// it there (the 32-bit image of the RGB painter, the textures of the GPU).
#include <QFont>
#include <QImage>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "media/decode/videohost.h"
#include "media/display/layout.h"
#include "media/display/osd.h"
#include "media/display/screenwndowner.h"
#include "media/picturemailbox.h"

namespace vidarc {

using COLORREF = uint32_t;  // 0x00BBGGRR
using WORD = uint16_t;

constexpr int kCaptionSize = 260;

class CScreenCore : public IVideoDisplay {
 public:
  explicit CScreenCore(IScreenOwner& owner);
  ~CScreenCore() override;
  CScreenCore(const CScreenCore&) = delete;
  CScreenCore& operator=(const CScreenCore&) = delete;

  // The main window (and through it the session and the local player).
  IScreenOwner& Owner() const { return m_owner; }
  const IRecorderSession& Session() const { return m_owner.Session(); }

  // ---------------- panes, layouts and pages ----------------
  void GetLayout(int* code, WORD* pageMask) const;
  int GetLayoutPage() const { return m_nPage; }
  bool SetLayout(int code);
  bool SetLayoutPage(int code, int page);
  bool ShowSingleChannel(int channel);
  void SetHoldPage(bool hold) { m_bHoldPage = hold; }
  int GetPaneChannel(int position) const;
  int FindPanePosition(int channel) const;
  void SetPaneOrder(const int order[16]);
  void ResetPaneOrder();
  // Swaps the channels of two positions (a pane dropped on another).
  void SwapPanes(int a, int b);
  void GetAvailableMask(WORD* mask) const { *mask = m_wAvailableMask; }
  bool SetAvailableMask(WORD mask, bool resetOrder);
  void SetSignalMask(WORD mask) { m_wSignalMask = mask; }
  void MarkFrameShown(int channel);
  void ClearFrameMask() { m_wFrameMask = 0; }
  WORD GetShownMask() const;
  bool IsChannelShown(int channel, WORD mask) const;
  // A covert camera the account may not see, or a channel it may not watch
  // live (the session's fact).
  bool IsChannelHidden(int channel) const;
  void GetPaneSize(int channel, int size[2]) const;
  // Recomputes the page mask from layout, page and channel count, moves the
  // nine-pane layout's shared positions, picks the PTZ channel and repaints.
  void UpdatePageMask();
  // The rectangle of a position in the current layout.
  PaneRect PositionRect(int position) const;
  // Keeps the window rectangle (parent coordinates) and border and computes
  // every pane rectangle from them.
  void PlacePanes(const PaneRect& window, int border);
  PaneRect WindowRect() const;

  // ---------------- pictures ----------------
  // Sets the channel count and page table and decides whether the YUV (GPU)
  // mode is possible.
  void CreateFrameBuffers(int count);
  bool SetDrawMode(bool yuv);
  void IsYuvMode(bool* yuv) const { *yuv = m_bYuvMode; }
  bool IsYuvMode() const { return m_bYuvMode; }
  // IVideoDisplay (decoding threads).
  bool WantsPlanes() const override { return m_bYuvMode; }
  void Publish(VideoPicture& picture) override;
  // The newest picture of a channel, taken from the hand-over first (an
  // empty picture when none came yet). User-interface thread.
  const VideoPicture& Picture(int channel);
  // The channel's picture as a 32-bit image, top row first, for the RGB
  // painter (made once per picture); null when there is none.
  const QImage& RgbImage(int channel);
  // Paints every shown position whose channel is not in mask as "no video".
  void PaintMissingPanes(WORD mask);
  // The time of the newest picture handed over (the live clock shows it).
  uint32_t PictureTime() const { return m_nPictureTime.load(); }

  // ---------------- on-screen display ----------------
  void SetOsdFont(int points, int weight, const char* face);
  void GetOsdFont(int* points, int* weight, char* face) const;  // face: 32 bytes
  void GetCaptionStyle(int* style) const { *style = m_nCaptionStyle; }
  void SetCaptionStyle(int style) { m_nCaptionStyle = style; InvalidateWindow(true); }
  int GetFps(int channel) const;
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

  // ---------------- members read by other parts ----------------
  std::atomic<int> m_nDisplayMode{kDisplayIdle};
  std::atomic<int> m_nChannelCount{16};
  std::atomic<int> m_nLayout{14};
  std::atomic<int> m_nPage{0};
  int m_nPages[kLayoutCount] = {};
  int m_nBorder = 1;
  std::atomic<int> m_nPaneOrder[kMaxChannels];
  std::atomic<WORD> m_wPageMask{0};
  std::atomic<WORD> m_wAvailableMask{0};
  std::atomic<WORD> m_wSignalMask{0};
  std::atomic<WORD> m_wFrameMask{0};
  std::atomic<bool> m_bHoldPage{true};
  std::atomic<bool> m_bZoomed{false};
  bool m_bGpuOk = false;
  std::atomic<bool> m_bYuvMode{false};

  // On-screen display.
  int m_nOsdFontHeight = -17;
  std::atomic<int> m_nCaptionStyle{0};
  std::atomic<int> m_nFps[kMaxChannels];
  std::atomic<int> m_nFrameCount[kMaxChannels];
  std::atomic<uint32_t> m_nOsdTime[kMaxChannels];
  int m_nAudioState[kMaxChannels];  // the audio mark last planned (PlanAudioMark)
  int m_nSpeed = 0;                 // the speed mark last shown
  std::atomic<int> m_nWatermarkState[kMaxChannels];

  // Channels changed by decoding threads and not yet repainted.
  std::atomic<WORD> m_wChangedMask{0};
  // Channels that PaintMissingPanes has put to "no video" until their next
  // picture or the next full repaint.
  std::atomic<WORD> m_wMissingMask{0};

  // Observer of pictures handed over to a shown pane (Publish, on a decoding
  // thread) and of pictures painted (user-interface thread); null by
  // default. Set before pictures arrive; benchmarks time the path with it.
  enum PaneEvent { kPaneHandedOver = 0, kPanePainted = 1 };
  using PaneObserver = void (*)(void* context, int channel, int event, uint64_t serial, uint32_t frameTime);
  PaneObserver m_pPaneObserver = nullptr;
  void* m_pPaneObserverContext = nullptr;

 protected:
  // Repaint requests; the window implements them (no-ops in the bare core).
  virtual void Invalidate(bool /*erase*/) {}
  // Called from any thread when the first pane of a batch was marked changed.
  virtual void RequestRepaint() {}
  // Whether the GPU path can be used (the window probes OpenGL).
  virtual bool ProbeGpu() { return false; }
  // CreateFrameBuffers starts the frame-rate period (timer 21026).
  virtual void StartFrameRateTimer() {}
  // The draw mode changed (the window switches its painter).
  virtual void DrawModeChanged() {}

  void MarkChannelChanged(int channel);
  // Invalidate, forgetting PaintMissingPanes when the whole window is erased.
  void InvalidateWindow(bool erase);

 private:
  bool PageHasAvailable() const;
  void StepPage(int code);
  void SetCode6Rects();
  // The name a pane's caption starts with, shortened for its width (kept
  // per channel until the name or the width changes).
  const std::string& PreparedName(int channel, const std::string& source, int paneWidth);
  int AudioChannelState(int mode, int channel) const;

  IScreenOwner& m_owner;
  CPictureMailbox m_mailbox;
  std::atomic<uint32_t> m_nPictureTime{0};
  mutable std::mutex m_csRects;
  PaneRect m_rcWindow{0, 0, 800, 600};
  PaneRect m_rcPane[kLayoutCount][kMaxChannels];
  mutable std::mutex m_csOsd;
  QFont m_fontOsd;
  mutable std::map<int, QImage> m_marks;  // under m_csOsd
  std::string m_faceOsd;

  // User-interface thread only.
  VideoPicture m_shown[kMaxChannels];   // the newest picture taken of each channel
  QImage m_rgb[kMaxChannels];           // its 32-bit image
  uint64_t m_rgbSerial[kMaxChannels] = {};
  std::string m_nameSource[kMaxChannels];
  std::string m_namePrepared[kMaxChannels];
  int m_nameWidth[kMaxChannels] = {};
};

}  // namespace vidarc
