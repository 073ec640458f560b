#pragma once
// The display window's state without the window: the pane model (layouts,
// pages, pane order, channel masks), the per-channel frame buffers that the
// decoding threads fill, the pictures prepared for painting, and the
// on-screen display state. CScreenWnd (screenwnd.h) is this plus the widget,
// so callers reach every member through a CScreenWnd pointer; tests use the
// core alone.
//
// Threads: the layout, page and pane order are changed on the user-interface
// thread. Decoding threads call the frame-buffer members with the channel's
// lock (m_csChannel[c]) held, and never paint: DrawChannel from a worker
// copies the finished picture for the pane and marks the pane changed; the
// user-interface thread repaints changed panes at most once per screen
// refresh.
#include <QFont>
#include <QImage>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/display/layout.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

using COLORREF = uint32_t;  // 0x00BBGGRR
using WORD = uint16_t;

constexpr size_t kFrameBufferSize = 720 * 576 * 3;  // 1,244,160 bytes
constexpr int kCaptionSize = 260;

// Display modes (m_nDisplayMode).
constexpr int kDisplayLive = 1;
constexpr int kDisplayRemotePlay = 2;
constexpr int kDisplayLocalPlay = 3;

// Decoder kinds (m_nDecoderKind): the order of the chroma planes.
constexpr int kDecoderMpeg4 = 1;  // V plane first (YV12)
constexpr int kDecoderH264 = 4;   // U plane first

// The picture of one channel as last handed over for painting: a copy taken
// by DrawChannel, so that painting never reads a frame buffer that a decoder
// is writing. Guarded by the channel's lock.
struct ChannelPicture {
  bool yuv = false;           // planar Y, U, V (else rgb holds it)
  int width = 0, height = 0;  // picture size
  std::vector<uint8_t> planes;  // Y (w*h), U (w/2*h/2), V (w/2*h/2)
  QImage rgb;                   // top-down, Format_RGB32
  uint64_t serial = 0;          // counts hand-overs (texture uploads follow it)
  bool valid = false;
};

class CScreenCore {
 public:
  CScreenCore();
  virtual ~CScreenCore();
  CScreenCore(const CScreenCore&) = delete;
  CScreenCore& operator=(const CScreenCore&) = delete;

  // The main window (and through it the connection and the local player).
  // nullptr restores the stand-alone owner that answers "not there".
  void SetOwner(IScreenOwner* owner);
  IScreenOwner* Owner() const { return m_pOwner; }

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
  void GetAvailableMask(WORD* mask) const { *mask = m_wAvailableMask; }
  bool SetAvailableMask(WORD mask, bool resetOrder);
  void SetSignalMask(WORD mask) { m_wSignalMask = mask; }
  void MarkFrameShown(int channel);
  void ClearFrameMask() { m_wFrameMask = 0; }
  WORD GetShownMask() const;
  bool IsChannelShown(int channel, WORD mask) const;
  bool IsChannelHidden(int channel) const;
  void SetChannelHidden(int channel, bool hidden);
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

  // ---------------- frame buffers ----------------
  // Allocates the frame buffers of channels below count and sets the channel
  // count and page table; decides whether the YUV (GPU) mode is possible.
  void CreateFrameBuffers(int count);
  bool SetDrawMode(bool yuv);
  void IsYuvMode(bool* yuv) const { *yuv = m_bYuvMode; }
  bool IsYuvMode() const { return m_bYuvMode; }
  uint8_t* GetFrameBuffer(int channel);
  void ClearFrameBuffer(int channel);
  // Prepares the channel's YUV picture store for w x h; false for a size
  // that the frame buffer cannot hold.
  bool EnsureChannelSurface(int channel, int w, int h);
  // Hands the channel's frame buffer over for painting (see the top of this
  // file). The caller holds m_csChannel[channel].
  void DrawChannel(int channel);
  // Paints every shown position whose channel is not in mask as "no video".
  void PaintMissingPanes(WORD mask);
  bool ConvertToRgb(int channel, int w, int h);
  bool FlipRgb(int channel, int w, int h);
  bool DoubleLines(int channel, int w, int h, bool rgb);
  // Whether w x h fits a frame buffer in the given form.
  static bool FitsFrameBuffer(int w, int h, bool rgb);

  // ---------------- on-screen display ----------------
  void SetOsdFont(int points, int weight, const char* face);
  void GetOsdFont(int* points, int* weight, char* face) const;  // face: 32 bytes
  void GetCaptionStyle(int* style) const { *style = m_nCaptionStyle; }
  void SetCaptionStyle(int style) { m_nCaptionStyle = style; InvalidateWindow(true); }
  void StoreCaption(int channel, const char* line1, const char* line2, int len1, int len2,
                    COLORREF colour1, COLORREF colour2);
  void SetModeLineWidth(int channel, int width);
  void SetAudioMark(int channel, int state, int x, bool top);
  int GetFps(int channel) const;
  void CountFrame(int channel);
  // Shortens a camera name (a 260-byte buffer) for a pane of paneWidth.
  void DrawChannelName(int channel, int paneWidth, char* name);
  // The frame-rate period (timer 21026, every 2 s).
  void OnFrameRateTimer();
  // Copy of a channel's two caption lines and colours (taken under m_csOsd).
  void GetCaption(int channel, std::string* line1, std::string* line2, COLORREF* c1, COLORREF* c2) const;
  QFont OsdFont() const;  // a copy, taken under m_csOsd
  // A mark bitmap pair (mask id, image id = mask id + 1) from the owner's
  // resources, combined into one picture with alpha; null when missing.
  QImage MarkImage(int maskId) const;

  // ---------------- members read by other parts ----------------
  std::atomic<int> m_nDisplayMode{0};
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
  std::atomic<bool> m_bHidden[kMaxChannels];
  std::atomic<bool> m_bZoomed{false};
  std::mutex m_csChannel[kMaxChannels];

  // Frame buffers; width and height are written under the channel's lock.
  std::unique_ptr<uint8_t[]> m_pFrameBuffer[kMaxChannels];
  int m_nWidth[kMaxChannels];
  int m_nHeight[kMaxChannels];
  std::atomic<int> m_nDecoderKind{kDecoderMpeg4};
  bool m_bGpuOk = false;
  std::atomic<bool> m_bYuvMode{false};
  std::atomic<int> m_nUploadMode{256};
  ChannelPicture m_picture[kMaxChannels];  // under m_csChannel

  // On-screen display.
  int m_nOsdFontHeight = -17;
  std::atomic<int> m_nCaptionStyle{0};
  std::atomic<int> m_nFps[kMaxChannels];
  std::atomic<int> m_nFrameCount[kMaxChannels];
  std::atomic<int> m_nOsdTime[kMaxChannels];
  std::atomic<int> m_nAudioState[kMaxChannels];
  std::atomic<int> m_nAudioMarkX{157};
  std::atomic<bool> m_bAudioMarkTop{false};
  std::atomic<int> m_nSpeed{0};
  std::atomic<int> m_nModeLineWidth{0};
  std::atomic<int> m_nWatermarkState[kMaxChannels];
  mutable std::mutex m_csOsd;
  std::mutex m_csDrag;

  // Channels changed by decoding threads and not yet repainted.
  std::atomic<WORD> m_wChangedMask{0};
  // Channels that PaintMissingPanes has put to "no video" until their next
  // picture or the next full repaint.
  std::atomic<WORD> m_wMissingMask{0};

  // Observer of pictures handed over to a shown pane (DrawChannel, on a
  // decoding thread) and of pictures painted (user-interface thread), both
  // with the channel's lock held; null by default. Set before pictures
  // arrive; benchmarks time the path with it.
  enum PaneEvent { kPaneHandedOver = 0, kPanePainted = 1 };
  using PaneObserver = void (*)(void* context, int channel, int event, uint64_t serial);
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

  IScreenOwner m_defaultOwner;
  IScreenOwner* m_pOwner = &m_defaultOwner;
  mutable std::mutex m_csRects;
  PaneRect m_rcWindow{0, 0, 800, 600};
  PaneRect m_rcPane[kLayoutCount][kMaxChannels];
  QFont m_fontOsd;
  mutable std::map<int, QImage> m_marks;  // under m_csOsd
  std::string m_faceOsd;
  std::string m_szCaption1[kMaxChannels];  // under m_csOsd
  std::string m_szCaption2[kMaxChannels];
  COLORREF m_crCaption1[kMaxChannels];
  COLORREF m_crCaption2[kMaxChannels];
};

}  // namespace vidarc
